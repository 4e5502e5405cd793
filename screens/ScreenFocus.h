// The keyboard's focus on the buttons of a screen or popup: which shown button Enter and Space
// press, moved by the arrows (to the nearest button that way) and Tab (the next in order, round
// the end), drawn as a frame around the button while the screen is on top and the player is at
// the keyboard. Generic over whatever buttons the screen shows; a template that wants another
// order or keys of its own says so in its fields:
//   {"type": "ScreenFocus", "order": ["panel/yes", "panel/no"], "keys": {"back": ["Close"], "p": ["Close"]}}
// "order" lists buttons first (the rest follow in tree order) and its first shown one has the
// focus when the screen opens, or when the focused button goes away. "keys" names, per key,
// handlers tried in turn: the first shown button with one is pressed; a handler no button of
// the screen carries is the screen's own action and is called as it stands. The back key presses
// "Close" unless the template says otherwise. Lives on the screen's root object, beside its
// UIManagerBase; the frame is a child object of the focused button, made and destroyed here.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Keys.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace fw {
class Button;
}
class UIManagerBase;

class ScreenFocus : public fw::Component {
public:
    // Above anything a button holds (its icon, label and price tag).
    static constexpr int kFrameDepth = 50;
    // The frame stands this far outside the button's hit box.
    static constexpr float kMargin = 20;

    // The screen's focus, if its template gives it one.
    static ScreenFocus* Of(const UIManagerBase* screen);
    // Every key the player presses passes here first: from then until a finger or the mouse
    // is used, the screen on top shows its focus.
    static void NoteKey(fw::Scene& scene);
    // Whether the player is at the keyboard now (a key since the last use of a pointer).
    static bool AtKeyboard(const fw::Scene& scene);

    // Whether the screen takes the key (the others are left to the page or the browser).
    bool Wants(fw::Key key) const;
    // Acts on a key: moves the focus, presses the focused button, or a key of the template's.
    void Take(fw::Key key);

    // The button that has the focus (the one Enter would press), or null when none is shown.
    fw::Button* Focused();
    // Whether its frame shows (from the next frame at the latest): the screen is on top, the
    // player is at the keyboard and a button has the focus.
    bool Showing();
    // The shown buttons that can take the focus, in focus order.
    std::vector<fw::Button*> Buttons() const;

    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;

protected:
    void Update() override {
        changed_ = false;
        Refresh();
    }
    void OnDestroy() override;
    bool Animating() const override { return changed_; }

private:
    void Step(int dx, int dy);
    void Next();
    bool PressKey(const std::vector<std::string>& handlers);
    void Refresh();
    void DropFrame();

    std::vector<fw::Ref<fw::SceneObject>> order_;
    std::map<fw::Key, std::vector<std::string>> keys_;
    fw::Ref<fw::SceneObject> focused_;
    fw::Ref<fw::SceneObject> frame_, frameFor_;
    bool changed_ = false;
};
