/*
 * Shows the level's numbers above the board and turns button presses into calls. The constructor
 * ties button names to methods, and Configure finds the tweens that later methods use without a
 * null check. ShowMainGameUI makes the screen and runs Init, which fills the labels and then
 * subscribes to the score and diamond events. Target, level and item counts have no event here:
 * UpdateUI and UpdateItemCount rewrite them.
 */
#include "presentation/MainGameUIManager.h"

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "platform/core/Pool.h"
#include "game/ItemTable.h"
#include "platform/core/Template.h"
#include "screens/GiftPopup.h"
#include "screens/PathTools.h"
#include "screens/PausePopup.h"
#include "support/Tools.h"

MainGameUIManager::MainGameUIManager() {
    RegisterHandler("Pause", [this](const std::string&) { Pause(); });
    RegisterHandler("OpenGift", [this](const std::string&) { OpenGift(); });
    // One handler per row of the item table, named by its number: item 2 answers to "UseItem2",
    // the name KeyboardPlay also presses. The number is copied into the handler, which runs long
    // after this loop.
    for (const ItemInfo& item : kItems)
        RegisterHandler("UseItem" + std::to_string(item.number), [this, n = item.number](const std::string&) { UseItem(n); });
    RegisterHandler("SelectColor", [this](const std::string& index) { SelectColor(index); });
}

void MainGameUIManager::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "MainGameUIManager");
    targetTS = dynamic_cast<fw::TweenScale*>(ctx.Tween(f.String("targetNode"), "targetTS"));
    scoreTS = dynamic_cast<fw::TweenScale*>(ctx.Tween(f.String("scoreNode"), "scoreTS"));
    if (!targetTS || !scoreTS) ctx.Fail("MainGameUIManager needs the scale tweens targetTS and scoreTS");
    const nlohmann::json& items = f.Raw("items");
    if (!items.is_array() || items.size() != kItems.size()) ctx.Fail("MainGameUIManager.items lists one button per item");
    // Buttons pair with kItems by position, so the template's list must keep the table's order;
    // the size check sees only the count.
    for (size_t i = 0; i < kItems.size(); ++i) {
        const std::string node = items[i].get<std::string>();
        itemsTP[i] = dynamic_cast<fw::TweenPosition*>(ctx.Tween(node, "itemTP"));
        itemsTS[i] = dynamic_cast<fw::TweenScale*>(ctx.Tween(node, "itemTS"));
        if (!itemsTP[i] || !itemsTS[i]) ctx.Fail("item button " + node + " needs itemTP and itemTS");
    }
    f.Done();
}

MainGameUIManager* MainGameUIManager::ShowMainGameUI() {
    auto* ui = Instantiate<MainGameUIManager>(
        PathTools::GetPathByGamePrefabType(GameUI_Prefab_Type_Enum::Game_Prefab_Type_MainGameUI), "MainGamePanel");
    if (!ui) return nullptr;
    ui->Init();
    return ui;
}

void MainGameUIManager::Init() {
    InitUI();
    scoreToken_ = GameStatus::UpdateScoreEvent.Subscribe([this](int s) { UpdateScore(s); });
    diamondToken_ = GameStatus::UpdateDiamondEvent.Subscribe([this](int d) { UpdateDiamond(d); });
    UIManagerBase::Init();
}

void MainGameUIManager::OnDestroy() {
    // The events are class-wide: a closed screen must not hear them any more.
    if (scoreToken_) GameStatus::UpdateScoreEvent.Unsubscribe(scoreToken_);
    if (diamondToken_) GameStatus::UpdateDiamondEvent.Unsubscribe(diamondToken_);
    scoreToken_ = diamondToken_ = 0;
}

void MainGameUIManager::InitUI() {
    GameManager* gm = GameManager::Instance();
    const GameStatus* st = gm->gameStatus;
    (*this)["target"].Set(Tools::ParseTargetScoreNumberToBitmap(st->targetScore));
    (*this)["level"].Set(Tools::ParseLevelNumberToBitmap(st->currentLevel));
    UpdateScore(st->currentScore);
    UpdateDiamond(gm->gameData.diamond);
    UpdateItemCount();
    targetTS->PlayForward();
}

void MainGameUIManager::UpdateScore(int score) { (*this)["score"].Set(Tools::ParseScoreNumberToBitmap(score)); }
void MainGameUIManager::UpdateDiamond(int diamond) { (*this)["diamond"].Set(Tools::ParseDiamondNumberToBitmap(diamond)); }

void MainGameUIManager::UpdateUI() {
    const GameStatus* st = GameManager::Instance()->gameStatus;
    (*this)["target"].Set(Tools::ParseTargetScoreNumberToBitmap(st->targetScore));
    (*this)["level"].Set(Tools::ParseLevelNumberToBitmap(st->currentLevel));
    (*this)["score"].Set(Tools::ParseScoreNumberToBitmap(st->currentScore));
    // Rewound first, so the tween runs from its start again even though InitUI has already played
    // it.
    targetTS->ResetToBeginning();
    targetTS->PlayForward();
}

void MainGameUIManager::ScoreScale() {
    scoreTS->ResetToBeginning();
    scoreTS->PlayForward();
    // On the score itself, wherever the effects layer stands.
    if (fw::SceneObject* fx = GameManager::Instance()->uiSpawnPool->Spawn("Effect_AddScore")) {
        const fw::SceneObject* layer = fx->parent();
        // The effect's position is relative to its parent, so the layer's own position is taken
        // off: a score at x 300 under a layer at x 100 gives 200. Without a parent the world
        // position is used as it is.
        fx->localPosition = scoreTS->gameObject()->WorldPosition() - (layer ? layer->WorldPosition() : fw::Vec3{});
    }
}

void MainGameUIManager::Pause() {
    // One pause popup at a time, however many presses reach the button.
    if (fw::SceneObject* open = pausePopup_.get(); open && !open->Closing()) return;
    GameManager::Instance()->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    // Only a popup that was really made is remembered; after a null result the next press tries
    // again.
    if (fw::SceneObject* popup = PausePopup::ShowPausePopup()) pausePopup_ = popup->ref();
}

void MainGameUIManager::OpenGift() {
    GiftPopup::ShowGiftPopup(3, GiftPopup::DiamondsAndItems());
}

void MainGameUIManager::UpdateItemCount() {
    const GameData& data = GameManager::Instance()->gameData;
    for (const ItemInfo& item : kItems) {
        // The stock field is a pointer to a member, so the table says which GameData count belongs
        // to the item. A stock of 3 shows the count with "x3" and hides the price; a stock of 0
        // does the reverse.
        const int stock = data.*item.stock;
        SetShown(item.Key("count"), stock > 0);
        (*this)[item.Key("num")].Set("x" + std::to_string(stock));
        SetShown(item.Key("price"), stock <= 0);
    }
}
