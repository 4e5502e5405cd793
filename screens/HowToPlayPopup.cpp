/*
 * Shows the how-to-play pages one at a time and closes itself when the screen under it goes.
 * Buttons reach it through named handlers, and every page change ends in ShowPage, which sets
 * pages, dots and buttons together. Closing by button or because the owner has gone both pass
 * through Finish, which records the pages as seen.
 */
#include "screens/HowToPlayPopup.h"

#include <charconv>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "platform/core/Settings.h"
#include "platform/core/Tween.h"
#include "screens/PathTools.h"

HowToPlayPopup::HowToPlayPopup() {
    RegisterHandler("NextPage", [this](const std::string&) { NextPage(); });
    RegisterHandler("PrevPage", [this](const std::string&) { PrevPage(); });
    RegisterHandler("ShowPage", [this](const std::string& arg) {
        int n = 0;
        // The whole text must be a number: "2x" parses 2 but stops early, and an empty text gives
        // an error, so neither turns the page.
        const auto [end, err] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
        if (err == std::errc() && end == arg.data() + arg.size()) ShowPage(n);
    });
    RegisterHandler("Close", [this](const std::string&) { Close(); });
}

fw::SceneObject* HowToPlayPopup::ShowHowToPlayPopup(fw::SceneObject* owner) {
    auto* popup = Instantiate<HowToPlayPopup>(
        PathTools::GetPathByPopupType(Popup_Prefab_Type_Enum::Popup_Prefab_Type_HowToPlayPopup), "HowToPlayPopup");
    if (!popup) return nullptr;
    // An empty owner_ could mean no owner or one that has gone. Without owned_, Update would close
    // a popup opened with a null owner straight away.
    if (owner) {
        popup->owned_ = true;
        popup->owner_ = owner->ref();
    }
    fw::SceneObject* obj = popup->gameObject();
    popup->Init();
    return obj;
}

bool HowToPlayPopup::FirstRunDue(const GameData& data, const fw::Settings* settings) {
    // Either a reached level or a stored board counts as a saved game. Null settings count as not
    // seen.
    const bool savedGame = data.lastLevel != 0 || !data.lastData.empty();
    return !savedGame && !(settings && settings->GetString(seenKey, "") == seenValue);
}

fw::SceneObject* HowToPlayPopup::ShowOnFirstRun(fw::SceneObject* menu) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !FirstRunDue(gm->gameData, gm->scene().settings)) return nullptr;
    return ShowHowToPlayPopup(menu);
}

void HowToPlayPopup::Init() {
    ShowPage(1);
    UIManagerBase::Init();
}

void HowToPlayPopup::ShowPage(int n) {
    if (n < 1 || n > kPages) return;
    // Init asks for page 1 while page_ is already 1, so opening sets everything up without a click
    // sound or a slide.
    const bool turned = n != page_;
    page_ = n;
    for (int i = 1; i <= kPages; ++i) {
        const std::string k = std::to_string(i);
        SetShown("page" + k, i == n);
        (*this)["dot" + k].Set(i == n ? "help_dot_on" : "help_dot_off");
    }
    SetShown("back", n > 1);
    SetShown("next", n < kPages);
    SetShown("done", n == kPages);
    if (!turned) return;
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    // The new page slides in a little, so a turn reads as one.
    if (fw::SceneObject* shown = (*this)["page" + std::to_string(n)].node())
        for (fw::Tweener* t : shown->GetComponents<fw::Tweener>()) {
            t->ResetToBeginning();
            t->PlayForward();
        }
}

void HowToPlayPopup::Update() {
    // The screen it explains has gone (the menu started a game, the pause popup closed).
    if (!owned_ || gameObject()->Closing()) return;
    fw::SceneObject* owner = owner_.get();
    if (!owner || owner->Closing()) Finish();
}

void HowToPlayPopup::Close() {
    if (gameObject()->Closing()) return;
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    Finish();
}

void HowToPlayPopup::Finish() {
    // Called from Update as well as Close, so pages that go with their owner also count as seen.
    // It calls the base Close because this class's own would play the click.
    if (gameObject()->Closing()) return;
    // Seen once is enough; a write only when the stored value says otherwise.
    if (fw::Settings* settings = scene().settings; settings && settings->GetString(seenKey, "") != seenValue)
        settings->SetString(seenKey, seenValue);
    UIManagerBase::Close();
}
