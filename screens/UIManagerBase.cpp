/*
 * Finds, opens, presses and closes screens in the tree of scene objects under the UI root.
 * InstantiateBase adds a screen there, Top picks the one in front, and Close hands its object to
 * the scene for destruction. An object that is closing can still be met in the tree, so the
 * searches test Closing() first. Key look-ups go through the KeyedList component on the screen's
 * own object.
 */
#include "screens/UIManagerBase.h"

#include "game/GameManager.h"
#include "platform/core/DrawOrder.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Tween.h"
#include "platform/core/Widgets.h"

namespace {
const std::vector<UIManagerBase::MyDictionay> kNoEntries;

// Depth first; an inactive object rules out its whole subtree, so buttons under a hidden panel do
// not count.
bool HoldsButton(const fw::SceneObject* o) {
    if (!o->ActiveSelf()) return false;
    for (fw::Button* b : o->GetComponents<fw::Button>())
        if (b->enabled()) return true;
    for (auto& ch : o->children())
        if (HoldsButton(ch.get())) return true;
    return false;
}

// Parents are tried before their children, and the first match wins. An empty `arg` accepts a
// button with any argument.
fw::Button* FindButton(fw::SceneObject* o, const std::string& handler, const std::string& arg) {
    if (!o->ActiveSelf()) return nullptr;
    for (fw::Button* b : o->GetComponents<fw::Button>())
        if (b->handler == handler && (arg.empty() || b->arg == arg) && b->IsActiveAndEnabled()) return b;
    for (auto& ch : o->children())
        if (fw::Button* b = FindButton(ch.get(), handler, arg)) return b;
    return nullptr;
}
}  // namespace

UIManagerBase* UIManagerBase::Top() {
    fw::SceneObject* root = GameManager::UIRoot.get();
    if (!root) return nullptr;
    std::vector<const fw::SceneObject*> order;
    fw::ChildrenInDrawOrder(root, order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const fw::SceneObject* o = *it;
        // Skipped before its buttons are looked at, so a popup on its way out does not hide the
        // screen beneath it.
        if (o->Closing()) continue;
        if (auto* screen = o->GetComponent<UIManagerBase>()) return screen;
        if (HoldsButton(o)) return nullptr;  // not a screen of ours, yet it takes the taps
    }
    return nullptr;
}

bool UIManagerBase::PressButton(const std::string& handler, const std::string& arg) {
    if (gameObject()->Closing()) return false;
    fw::Button* b = FindButton(gameObject(), handler, arg);
    if (!b) return false;
    b->Click();
    return true;
}

// The reference points into the list component, or to the shared empty list when there is none, so
// it must not be kept beyond the screen's life.
const std::vector<UIManagerBase::MyDictionay>& UIManagerBase::onSceneItems() const {
    auto* list = gameObject()->GetComponent<fw::KeyedList>();
    return list ? list->entries : kNoEntries;
}

fw::BoundProperty& UIManagerBase::GetPropertyFromList(const std::string& key) {
    // No cache: every look-up walks the list, first entry wins.
    if (auto* list = gameObject()->GetComponent<fw::KeyedList>())
        if (fw::BoundProperty* p = list->Find(key)) return *p;
    throw MissingKeyError("Dont contain this key : " + key);
}

void UIManagerBase::SetShown(const std::string& key, bool shown) {
    // A missing key throws, while an entry without a node is passed over.
    if (fw::SceneObject* n = GetPropertyFromList(key).node()) n->SetActive(shown);
}

void UIManagerBase::Init() {
    if (extraInit) {
        auto hook = std::move(extraInit);
        // Cleared before the call, as a moved-from function has no defined content; a hook that
        // sets extraInit again leaves it for the next Init.
        extraInit = nullptr;
        hook();
    }
}

void UIManagerBase::Close() {
    if (gameObject()->Closing()) return;  // closed once: its hook and sound do not run twice
    if (onClose) {
        auto hook = std::move(onClose);
        onClose = nullptr;
        hook();
    }
    scene().Destroy(gameObject());  // at the end of the frame: the caller's handler still runs
}

void UIManagerBase::RemoveTween(fw::SceneObject* target) {
    if (!target) return;
    if (auto* t = target->GetComponent<fw::Tweener>()) target->RemoveComponent(t);
}

UIManagerBase* UIManagerBase::InstantiateBase(const std::string& path, const std::string& name) {
    fw::Scene* scene = fw::Scene::Current();
    fw::SceneObject* root = GameManager::UIRoot.get();
    if (!scene || !root || path.empty()) return nullptr;
    // Opened over another screen: its first moments take no taps (see kTapGuard).
    bool over = false;
    // Looked up before the new object exists, which would otherwise count itself as the screen
    // below.
    for (auto& ch : root->children())
        if (ch->ActiveInHierarchy() && !ch->Closing() && ch->GetComponent<UIManagerBase>()) over = true;
    fw::SceneObject* obj = scene->resources().LoadTemplate(path, scene->sprites())->Instantiate(*scene, root);
    obj->localPosition = {};
    obj->localRotation = {};
    obj->localScale = fw::Vec3::One();
    obj->name = name;
    if (over) obj->IgnoreTapsFor(kTapGuard);
    // Null when the template's root object carries no screen component.
    return obj->GetComponent<UIManagerBase>();
}

// The function holds a ref, not a pointer, so it may outlive the popup. For a null popup it is
// empty, and calling an empty std::function throws: test it first.
std::function<void()> Closer(UIManagerBase* popup) {
    if (!popup) return {};
    return [ref = popup->ref<UIManagerBase>()] {
        if (UIManagerBase* p = ref.get(); p && !p->gameObject()->Closing()) p->Close();
    };
}
