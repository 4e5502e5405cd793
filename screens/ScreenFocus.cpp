/*
 * Moves a keyboard focus over the pressable buttons of one screen, presses them and draws a frame
 * around the focused one. Configure reads the template's order and keys; Take then acts on each
 * key, and Buttons works out the candidates afresh each time, so hidden or closing buttons drop
 * out by themselves. Focused repairs a lost focus when asked. Refresh, run after each key and each
 * Update, is where the frame is made or moved. All screens share one note of the last key press,
 * which a pointer use outdates.
 */
#include "screens/ScreenFocus.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Widgets.h"
#include "screens/UIManagerBase.h"

namespace {

bool IsBack(fw::Key k) { return k == fw::Key::Escape || k == fw::Key::Backspace || k == fw::Key::Back; }

// A button a player could press now: shown, enabled, with something to do (a dimmed
// backdrop that only swallows taps has no handler).
bool Pressable(const fw::Button* b) {
    return b && !b->handler.empty() && b->IsActiveAndEnabled() && !b->gameObject()->Closing();
}

fw::Button* ButtonOn(const fw::SceneObject* o) {
    if (!o) return nullptr;
    for (fw::Button* b : o->GetComponents<fw::Button>())
        if (Pressable(b)) return b;
    return nullptr;
}

// Goes parent first, then children in order. A hidden object ends the walk for its whole subtree.
void CollectButtons(fw::SceneObject* o, std::vector<fw::Button*>& out) {
    if (!o->ActiveSelf()) return;
    if (fw::Button* b = ButtonOn(o)) out.push_back(b);
    for (auto& ch : o->children()) CollectButtons(ch.get(), out);
}

// Unlike CollectButtons this looks at hidden and disabled buttons too, which lets PressKey tell a
// button that can't be pressed now from one that doesn't exist.
bool CarriesHandler(const fw::SceneObject* o, const std::string& handler) {
    for (const fw::Button* b : o->GetComponents<fw::Button>())
        if (b->handler == handler) return true;
    for (auto& ch : o->children())
        if (CarriesHandler(ch.get(), handler)) return true;
    return false;
}

// Who pressed a key last: the UI root of that run and its pointer count then. A new run has
// a new root, so nothing of an old one carries over.
fw::Ref<fw::SceneObject> keyRoot;
uint64_t keyPointerUses = 0;

}  // namespace

ScreenFocus* ScreenFocus::Of(const UIManagerBase* screen) {
    return screen ? screen->gameObject()->GetComponent<ScreenFocus>() : nullptr;
}

// Storing the pointer count saves having to reset anything later: if it is 7 at the key press, the
// next tap makes it 8, and AtKeyboard turns false until another key is noted.
void ScreenFocus::NoteKey(fw::Scene& scene) {
    keyRoot = GameManager::UIRoot;
    keyPointerUses = scene.PointerUses();
}

bool ScreenFocus::AtKeyboard(const fw::Scene& scene) {
    fw::SceneObject* root = GameManager::UIRoot.get();
    return root && keyRoot.is(root) && keyPointerUses == scene.PointerUses();
}

void ScreenFocus::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "ScreenFocus");
    if (f.Has("order")) {
        const nlohmann::json& order = f.Raw("order");
        if (!order.is_array()) ctx.Fail("ScreenFocus: order must be a list of node paths");
        for (const auto& path : order) {
            if (!path.is_string()) ctx.Fail("ScreenFocus: order must be a list of node paths");
            fw::SceneObject* node = ctx.Node(path.get<std::string>());
            bool hasButton = false;
            for (const fw::Button* b : node->GetComponents<fw::Button>()) hasButton = hasButton || !b->handler.empty();
            // Only the handler is checked, not whether the button shows, because an ordered button
            // may be hidden now and appear later.
            if (!hasButton) ctx.Fail("ScreenFocus: " + path.get<std::string>() + " is no button");
            order_.push_back(node->ref());
        }
    }
    if (f.Has("keys")) {
        const nlohmann::json& keys = f.Raw("keys");
        if (!keys.is_object()) ctx.Fail("ScreenFocus: keys must map a key's name to handlers");
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            const auto key = fw::KeyOfName(it.key());
            if (!key) ctx.Fail("ScreenFocus: unknown key " + it.key());
            std::vector<std::string> handlers;
            // A single name and a list are both accepted. Entries of a list that aren't strings
            // are skipped, and the key fails only if no name is left.
            if (it->is_string()) handlers.push_back(it->get<std::string>());
            else if (it->is_array())
                for (const auto& h : *it)
                    if (h.is_string()) handlers.push_back(h.get<std::string>());
            if (handlers.empty()) ctx.Fail("ScreenFocus: key " + it.key() + " names no handler");
            keys_[*key] = std::move(handlers);
        }
    }
    f.Done();
}

std::vector<fw::Button*> ScreenFocus::Buttons() const {
    std::vector<fw::Button*> all, out;
    CollectButtons(gameObject(), all);
    // Ordered buttons come first, the rest keep tree order: with "no" ordered and a tree of yes,
    // no, help, the result is no, yes, help. The search below keeps an ordered button from being
    // added twice.
    for (const auto& r : order_)
        if (fw::Button* b = ButtonOn(r.get())) out.push_back(b);
    for (fw::Button* b : all)
        if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
    return out;
}

fw::Button* ScreenFocus::Focused() {
    // The focus stays put as long as its object has a pressable button, even when others appear
    // ahead of it in order.
    if (fw::Button* b = ButtonOn(focused_.get())) return b;
    // Gone or hidden (a page turned, a view changed): the first in order has it.
    const auto buttons = Buttons();
    if (buttons.empty()) {
        focused_ = nullptr;
        return nullptr;
    }
    focused_ = buttons.front()->gameObject()->ref();
    return buttons.front();
}

bool ScreenFocus::Wants(fw::Key k) const {
    if (IsBack(k) || keys_.count(k)) return true;
    switch (k) {
        case fw::Key::Up:
        case fw::Key::Down:
        case fw::Key::Left:
        case fw::Key::Right:
        case fw::Key::Tab:
        case fw::Key::Enter:
        case fw::Key::Space: return true;
        default: return false;
    }
}

void ScreenFocus::Take(fw::Key k) {
    if (gameObject()->Closing()) return;
    // Escape, Backspace and Back all look up the entry stored under Back, so one template entry
    // covers the three. The template's keys are tried before the built-in ones and can replace
    // even Enter or an arrow.
    const auto own = keys_.find(IsBack(k) ? fw::Key::Back : k);
    if (own != keys_.end()) {
        PressKey(own->second);
    } else if (IsBack(k)) {
        PressKey({"Close"});
    } else {
        switch (k) {
            // World y grows upwards, so up is +1.
            case fw::Key::Up: Step(0, 1); break;
            case fw::Key::Down: Step(0, -1); break;
            case fw::Key::Left: Step(-1, 0); break;
            case fw::Key::Right: Step(1, 0); break;
            case fw::Key::Tab: Next(); break;
            case fw::Key::Enter:
            case fw::Key::Space:
                if (fw::Button* b = Focused()) b->Click();
                break;
            default: break;
        }
    }
    // Updates the frame in the same call, as the key may have moved the focus or closed the
    // screen.
    Refresh();
}

// To the nearest button whose centre lies that way; a button straight ahead beats a nearer
// one off to the side. Nothing that way: the focus stays.
void ScreenFocus::Step(int dx, int dy) {
    fw::Button* from = Focused();
    if (!from) return;
    const fw::Vec3 at = from->gameObject()->WorldPosition();
    fw::Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (fw::Button* b : Buttons()) {
        if (b == from) continue;
        const fw::Vec3 p = b->gameObject()->WorldPosition();
        // The offset is split into distance along the direction and distance across it. Going
        // right, a button 100 across and 30 up has ahead 100 and aside 30, scoring 160; one 150
        // straight across scores 150 and wins.
        const float ahead = (p.x - at.x) * float(dx) + (p.y - at.y) * float(dy);
        const float aside = std::fabs((p.x - at.x) * float(dy) - (p.y - at.y) * float(dx));
        if (ahead < 1 || aside > ahead) continue;  // within 45 degrees of that way
        const float score = ahead + 2 * aside;
        // The strict comparison gives a tie to the button that comes earlier in focus order.
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best) focused_ = best->gameObject()->ref();
}

void ScreenFocus::Next() {
    fw::Button* from = Focused();
    if (!from) return;
    const auto buttons = Buttons();
    auto it = std::find(buttons.begin(), buttons.end(), from);
    // The remainder wraps round the end: with three buttons, index 2 gives 3 % 3 = 0. A focused
    // button missing from the list also leads to the first.
    const size_t next = it == buttons.end() ? 0 : size_t(it - buttons.begin() + 1) % buttons.size();
    focused_ = buttons[next]->gameObject()->ref();
}

// Handler order outranks button order: every shown button is checked for the first name before the
// second name is tried. Only when none matches are handlers called without a button. Returns
// whether something was pressed or called.
bool ScreenFocus::PressKey(const std::vector<std::string>& handlers) {
    for (const std::string& h : handlers)
        for (fw::Button* b : Buttons())
            if (b->handler == h) {
                b->Click();
                return true;
            }
    for (const std::string& h : handlers) {
        // Calling the handler here would let a key do what the screen has hidden or disabled.
        if (CarriesHandler(gameObject(), h)) continue;  // its button is hidden now: not now
        if (fw::Handler handler = gameObject()->FindHandler(h)) {
            handler("");
            return true;
        }
    }
    return false;
}

bool ScreenFocus::Showing() {
    if (gameObject()->Closing() || !AtKeyboard(scene())) return false;
    auto* screen = gameObject()->GetComponent<UIManagerBase>();
    // Focused comes last because it may move the focus, which should happen only for the top
    // screen with the player at the keyboard.
    return screen && UIManagerBase::Top() == screen && Focused();
}

// The frame follows the focus while the screen is on top and the player is at the keyboard.
void ScreenFocus::Refresh() {
    fw::Button* b = Showing() ? Focused() : nullptr;
    fw::SceneObject* target = b ? b->gameObject() : nullptr;
    // Nothing to do if the frame already belongs to this button and still exists, or if none is
    // wanted and none is recorded. A frame that has gone while its button stays is made again.
    if (frameFor_.is(target) && (target == nullptr || frame_.get())) return;
    DropFrame();
    // Animating reports this flag until the next Update clears it, so removing a frame counts as a
    // change as much as adding one.
    changed_ = true;
    if (!target) return;
    fw::SceneObject* frame = scene().CreateObject("focus", target);
    frame->depth = kFrameDepth;
    auto* sprite = frame->AddComponent<fw::Sprite>();
    // The margin counts on both sides: a 200 by 80 button gets a 240 by 120 frame, and 240 > 180
    // picks the wide one. An 80 by 80 button gets 120 by 120 and the cursor.
    const float w = b->width + 2 * kMargin, h = b->height + 2 * kMargin;
    // Wide buttons have a frame of their shape; a round one takes the board cursor's.
    sprite->spriteName = w > 1.5f * h ? "focus_wide" : "cursor";
    sprite->width = w;
    sprite->height = h;
    frame_ = frame->ref();
    frameFor_ = target->ref();
}

void ScreenFocus::DropFrame() {
    if (fw::SceneObject* f = frame_.get()) {
        if (!f->Closing()) {
            // Hiding it first takes it off the screen whether or not Destroy removes the object at
            // once.
            f->SetActive(false);
            scene().Destroy(f);
        }
    }
    frame_ = nullptr;
    frameFor_ = nullptr;
}

// The frame hangs under the button, not under this component, so it has to be removed here
// explicitly.
void ScreenFocus::OnDestroy() { DropFrame(); }
