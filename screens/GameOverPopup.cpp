#include "screens/GameOverPopup.h"

#include "audio/AudioManager.h"
#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "game/Grants.h"
#include "game/Level.h"
#include "platform/core/Template.h"
#include "platform/core/Widgets.h"
#include "presentation/MainGameUIManager.h"
#include "screens/AdPopup.h"
#include "screens/GiftPopup.h"
#include "screens/MainMenuUIManager.h"
#include "screens/PathTools.h"
#include "support/Tools.h"

GameOverPopup::GameOverPopup() {
    RegisterHandler("OnAddRewardScoreFinished", [this](const std::string&) { OnAddRewardScoreFinished(); });
    RegisterHandler("BackToMenu", [this](const std::string&) { BackToMenu(); });
    RegisterHandler("Restart", [this](const std::string&) { Restart(); });
    RegisterHandler("Reborn", [this](const std::string&) { Reborn(); });
    RegisterHandler("PlayAD", [this](const std::string&) { PlayAD(); });
}

void GameOverPopup::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "GameOverPopup");
    rewardScoreTP = dynamic_cast<fw::TweenPosition*>(ctx.Tween(f.String("rewardScoreNode"), "rewardScoreTP"));
    if (!rewardScoreTP) ctx.Fail("GameOverPopup needs the position tween rewardScoreTP");
    f.Done();
}

GameOverPopup* GameOverPopup::ShowGameOverPopup() {
    auto* popup = Instantiate<GameOverPopup>(
        PathTools::GetPathByPopupType(Popup_Prefab_Type_Enum::Popup_Prefab_Type_GameOverPopup), "GameOverPopup");
    if (!popup) return nullptr;
    popup->Init();
    return popup;
}

void GameOverPopup::Init() {
    InitUI();
    UIManagerBase::Init();
}

static std::string RewardText(int reward) { return "ewhd" + Tools::ParseScoreNumberToBitmap(reward) + "s"; }

static float LabelWidth(fw::BoundProperty& p) {
    fw::SceneObject* n = p.node();
    auto* label = n ? n->GetComponent<fw::SymbolLabel>() : nullptr;
    return label ? label->Width() * n->localScale.x : 0;
}

// How far right of the label's position its centre lies, for a drawn width `width`.
static float CentreOffset(const fw::SceneObject* n, float width) {
    auto* label = n ? n->GetComponent<fw::SymbolLabel>() : nullptr;
    if (!label) return 0;
    switch (label->align) {
        case fw::Align::Left: return width * 0.5f;
        case fw::Align::Right: return -width * 0.5f;
        case fw::Align::Center: break;
    }
    return 0;
}

// Where the flying label of width `width` ends, in its parent's frame: centred on the HUD's
// score, where its points go (no HUD: straight up, as far as the score would be).
static fw::Vec3 FlightEnd(const fw::SceneObject* flying, float width) {
    const MainGameUIManager* ui = GameManager::Instance()->mainGameUIManager.get();
    const fw::SceneObject* parent = flying ? flying->parent() : nullptr;
    if (!ui || !ui->scoreTS || !parent) return {width * 0.5f * 0.75f, 375, 0};
    const fw::Vec3 score = ui->scoreTS->gameObject()->WorldPosition(), origin = parent->WorldPosition();
    const fw::Vec3 scale = parent->WorldScale();
    return {(score.x - origin.x) / scale.x - CentreOffset(flying, width), (score.y - origin.y) / scale.y, 0};
}

void GameOverPopup::InitUI() {
    GameManager* gm = GameManager::Instance();
    SetShown("result", true);
    (*this)["leftstar"].Set("y" + Tools::ParseScoreNumberToBitmap(static_cast<int>(gm->cubeManager->AllCubeList.size())) + "xx");
    (*this)["reward"].Set(RewardText(gm->gameStatus->gameOverReward));
}

void GameOverPopup::UpdateRewardScore(int reward) {
    GameStatus* st = GameManager::Instance()->gameStatus;
    if (st->gameOverReward <= 0) return;
    st->gameOverReward = reward;
    (*this)["reward"].Set(RewardText(st->gameOverReward));
}

void GameOverPopup::AddRewardScore() {
    GameManager* gm = GameManager::Instance();
    const int reward = gm->gameStatus->gameOverReward;
    if (reward <= 0) {
        StoreSettledLevel();
        return;
    }
    owedReward = reward;  // the level counts it already; the display gets it when it lands
    SetShown("rewardscore", true);
    fw::BoundProperty& flying = (*this)["rewardscore"];
    flying.Set(Tools::ParseScoreNumberToBitmap(reward) + "s");
    // Its own line under the reward line, lined up with the reward's number (the template's
    // flying label is right-aligned), then onto the score.
    const fw::Vec3 start{LabelWidth((*this)["reward"]) * 0.5f, -66, 0};
    if (fw::SceneObject* n = flying.node()) n->localPosition = start;
    rewardScoreTP->from = start;
    rewardScoreTP->to = FlightEnd(flying.node(), LabelWidth(flying));
    rewardScoreTP->PlayForward();
}

void GameOverPopup::OnAddRewardScoreFinished() {
    GameManager* gm = GameManager::Instance();
    if (owedReward > 0 && !gm->level->Pay(gm->level->attempt(), owedReward)) return;
    owedReward = 0;
    SetShown("rewardscore", false);  // landed in the score: it does not stay over the score box
    if (MainGameUIManager* ui = gm->mainGameUIManager.get()) ui->ScoreScale();
    gm->gameStatus->AddScore(gm->gameStatus->gameOverReward);
    // The defeat view opened while the reward flew: its final score takes the reward in too.
    if (lost) ShowFinalScore();
    StoreSettledLevel();
}

// A won level is stored as the next one; a lost one as itself, so a continued game replays it.
void GameOverPopup::StoreSettledLevel() {
    GameManager* gm = GameManager::Instance();
    gm->SaveCurrentState();
    gm->Save();
}

void GameOverPopup::GameOver() {
    GameManager* gm = GameManager::Instance();
    fw::Ref<GameOverPopup> self = ref<GameOverPopup>();
    gm->level->Own(Closer(GiftPopup::ShowGiftPopup(4, [self] {
        GameManager* g = GameManager::Instance();
        g->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIWindow);
        GrantToPlayer(Grants::kRevive);
        if (GameOverPopup* p = self.get()) p->Reborn();
    })));
    gm->SaveHighestLevelData();
    gm->Save();
    SetShown("result", false);
    SetShown("lose", true);
    lost = true;
    ShowFinalScore();
}

void GameOverPopup::ShowFinalScore() {
    GameManager* gm = GameManager::Instance();
    const int score = gm->gameStatus->currentScore;
    (*this)["score"].Set(Tools::ParseScoreNumberToBitmap(score));
    if (gm->gameData.highScore < score) {
        SetShown("highscore", true);
        gm->gameData.highScore = score;  // written by the next save
    }
}

// Both ways out of a lost level store it with the score it began with first.
void GameOverPopup::LeaveLostLevel() {
    GameManager* gm = GameManager::Instance();
    gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    gm->SaveHighestLevelData();
    gm->Save();
    Close();
}

void GameOverPopup::BackToMenu() {
    LeaveLostLevel();
    GameManager::Instance()->BackToMenu();
    MainMenuUIManager::ShowMainMenuUI();
}

void GameOverPopup::Restart() {
    LeaveLostLevel();
    GameManager::Instance()->Restart();
}

void GameOverPopup::Reborn() {
    GameManager* gm = GameManager::Instance();
    gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    if (gm->gameData.diamond >= 5) {
        gm->gameStatus->UseDiamond(5);
        gm->Reborn();
        return;
    }
    // The revive waits for the next press; the offer says first why it opened.
    GiftPopup* offer = GiftPopup::ShowGiftPopup(3, GiftPopup::DiamondsAndItems());
    if (offer) offer->SayDiamondsShort(5);
    gm->level->Own(Closer(offer));
}

void GameOverPopup::PlayAD() {
    GameManager* gm = GameManager::Instance();
    gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    if (fw::SceneObject* ad = AdPopup::ShowAdPopup("@ad.revive", [] { GameManager::Instance()->Reborn(); }))
        gm->level->Own(Closer(ad->GetComponent<UIManagerBase>()));
}
