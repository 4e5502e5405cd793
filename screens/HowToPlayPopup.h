// How to play: a few illustrated pages (clearing a group, the level's target and end, the
// level-end bonus, the three items), turned with next/back or the dots. Shown by itself once,
// over the first menu of a new player, and from the pause popup's "?" button.
#pragma once
#include <string>

#include "platform/core/Ref.h"
#include "screens/UIManagerBase.h"

namespace fw {
class Settings;
}
struct GameData;

class HowToPlayPopup : public UIManagerBase {
public:
    static constexpr int kPages = 4;
    // Stored setting that says the pages have been seen; any other value shows them again.
    static inline const std::string seenKey = "howtoplay";
    static inline const std::string seenValue = "seen";

    HowToPlayPopup();
    // Opens the pages over `owner` (the menu or the pause popup, may be null); they close
    // when the owner does, so they never outlive the screen they explain.
    static fw::SceneObject* ShowHowToPlayPopup(fw::SceneObject* owner);
    // Start-up: opens them over the first menu when they are due, else does nothing.
    static fw::SceneObject* ShowOnFirstRun(fw::SceneObject* menu);
    // Due for a player with no saved game who has not seen them.
    static bool FirstRunDue(const GameData& data, const fw::Settings* settings);

    int page() const { return page_; }
    // Shows page `n` (1 to kPages); any other number is ignored.
    void ShowPage(int n);
    void NextPage() { ShowPage(page_ + 1); }
    void PrevPage() { ShowPage(page_ - 1); }
    void Close() override;

protected:
    void Init() override;
    void Update() override;

private:
    void Finish();

    int page_ = 1;
    bool owned_ = false;
    fw::Ref<fw::SceneObject> owner_;
};
