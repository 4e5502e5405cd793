#include "screens/PausePopup.h"

#include "audio/AudioManager.h"
#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "screens/HowToPlayPopup.h"
#include "screens/MainMenuUIManager.h"
#include "screens/PathTools.h"
#include "support/Texts.h"

PausePopup::PausePopup() {
    RegisterHandler("ChangeSetting", [this](const std::string& type) { ChangeSetting(type); });
    RegisterHandler("BackToMenu", [this](const std::string&) { BackToMenu(); });
    RegisterHandler("ChangeLanguage", [this](const std::string&) { ChangeLanguage(); });
    RegisterHandler("Close", [this](const std::string&) { Close(); });
    RegisterHandler("ShowHelp", [this](const std::string&) { ShowHelp(); });
}

fw::SceneObject* PausePopup::ShowPausePopup() {
    auto* popup =
        Instantiate<PausePopup>(PathTools::GetPathByPopupType(Popup_Prefab_Type_Enum::Popup_Prefab_Type_PausePopup), "PausePopup");
    if (!popup) return nullptr;
    fw::SceneObject* obj = popup->gameObject();
    popup->Init();
    return obj;
}

void PausePopup::Init() {
    InitUI();
    // Nothing on the board moves while the game is paused: the hint waits for the game.
    if (CubeManager* cm = GameManager::Instance()->cubeManager) {
        cm->HoldPrompt();
        heldHint_ = cm->ref<CubeManager>();
    }
    UIManagerBase::Init();
}

void PausePopup::OnDestroy() {
    if (CubeManager* cm = heldHint_.get()) cm->ReleasePrompt();
}

void PausePopup::InitUI() {
    const GameData& data = GameManager::Instance()->gameData;
    (*this)["sound"].Set(data.sound ? "fxon" : "fxoff");
    (*this)["music"].Set(data.music ? "musicon" : "musicoff");
}

void PausePopup::ChangeSetting(const std::string& type) {
    GameManager* gm = GameManager::Instance();
    gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    if (type == "sound") {
        gm->gameData.sound = !gm->gameData.sound;
        (*this)["sound"].Set(gm->gameData.sound ? "fxon" : "fxoff");
        gm->audioManager->UpdateAudiosVolume();
    } else if (type == "music") {
        gm->gameData.music = !gm->gameData.music;
        (*this)["music"].Set(gm->gameData.music ? "musicon" : "musicoff");
        gm->audioManager->UpdateBGMVolume();
    }
}

void PausePopup::ChangeLanguage() {
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    // Every label that names its text follows at once; the choice is kept for the next start.
    ShowLanguage(scene(), NextLanguage(scene()), true);
}

void PausePopup::BackToMenu() {
    GameManager* gm = GameManager::Instance();
    gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    // Leaving ends the level at once: whatever runs is finished in the record, points in flight
    // included, and nothing of it goes on behind the menu.
    gm->SaveCurrentState();
    gm->Save();
    Close();
    gm->BackToMenu();
    MainMenuUIManager::ShowMainMenuUI();
}

// The pages open over this popup and close with it; closing them comes back here.
void PausePopup::ShowHelp() {
    // Two fingers on "?" in one frame open them once.
    if (fw::SceneObject* open = help_.get(); open && !open->Closing()) return;
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    if (fw::SceneObject* pages = HowToPlayPopup::ShowHowToPlayPopup(gameObject())) help_ = pages->ref();
}

void PausePopup::Close() {
    if (gameObject()->Closing()) return;
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    UIManagerBase::Close();
}
