// The pause popup: sound and music switches, how to play, and back to the menu with the game saved.
#pragma once
#include "platform/core/Ref.h"
#include "screens/UIManagerBase.h"

class CubeManager;

class PausePopup : public UIManagerBase {
public:
    PausePopup();
    static fw::SceneObject* ShowPausePopup();
    void ChangeSetting(const std::string& type);
    void ChangeLanguage();  // to the next language the game speaks
    void BackToMenu();
    void ShowHelp();
    void Close() override;

protected:
    void Init() override;
    void OnDestroy() override;

private:
    void InitUI();
    fw::Ref<CubeManager> heldHint_;  // the hint kept still while the game is paused
    fw::Ref<fw::SceneObject> help_;   // the how-to-play pages opened from here
};
