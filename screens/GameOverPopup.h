// The level-end popup: blocks left and the shrinking reward, the reward's flight into the
// score, and on a lost level the defeat view (menu, restart, revive for diamonds or an advert).
#pragma once
#include "platform/core/Tween.h"
#include "screens/UIManagerBase.h"

class GameOverPopup : public UIManagerBase {
public:
    fw::TweenPosition* rewardScoreTP = nullptr;

    GameOverPopup();
    static GameOverPopup* ShowGameOverPopup();
    // One step of the level-end reward count-down, for each of the first ten swept blocks: the
    // reward as the level counted it after that block.
    void UpdateRewardScore(int reward);
    void AddRewardScore();
    void OnAddRewardScoreFinished();
    void GameOver();
    void BackToMenu();
    void Restart();
    void Reborn();
    void PlayAD();
    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;

protected:
    void Init() override;

private:
    void InitUI();
    void LeaveLostLevel();
    void StoreSettledLevel();
    int owedReward = 0;  // the reward in flight, owed to the score until it lands
    bool lost = false;   // the defeat view is shown
    // The defeat view's final score and new-record mark, from the score as it stands.
    void ShowFinalScore();
};
