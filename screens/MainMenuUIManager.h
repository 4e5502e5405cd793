// The main menu: diamonds and last level, new game, continue (10 diamonds without a saved
// board), the gift and the advert offers, and the welcome bonus of the first opening.
#pragma once
#include <string>

#include "platform/core/Event.h"
#include "screens/UIManagerBase.h"

class MainMenuUIManager : public UIManagerBase {
public:
    MainMenuUIManager();
    static fw::SceneObject* ShowMainMenuUI();
    void NewGame();
    void LoadGame();
    void OpenGift();
    void PlayAD();
    // The advert's reward as its popup says it, in the language shown.
    static std::string AdvertReward();

protected:
    void Init() override;
    void OnDestroy() override;

private:
    void InitUI();
    void UpdateDiamond(int diamond);
    fw::Event<int>::Token diamondToken_ = 0;
};
