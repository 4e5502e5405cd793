// The in-game screen: level, target, score and diamonds above the board, the item buttons,
// pause and gift. Its item side (arming, selection, payment) lives with the items.
#pragma once
#include "game/ItemTable.h"
#include <array>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Tween.h"
#include "screens/UIManagerBase.h"

class Cube;

class MainGameUIManager : public UIManagerBase {
public:
    fw::TweenScale* targetTS = nullptr;
    fw::TweenScale* scoreTS = nullptr;
    std::vector<int> colors{1, 2, 3, 4, 5};
    std::array<fw::TweenPosition*, kItemCount> itemsTP{};
    std::array<fw::TweenScale*, kItemCount> itemsTS{};

    MainGameUIManager();
    static MainGameUIManager* ShowMainGameUI();
    void UpdateUI();
    void ScoreScale();
    void Pause();
    void OpenGift();
    void UpdateItemCount();
    // The item side (items/ItemUse.cpp): buttons, target selection, payment.
    void UseItem1();
    void UseItem2();
    void UseItem3();
    void SwitchItem1Popup(bool state, Cube* cube);
    void SwitchItem2Popup(bool state, Cube* cube);
    void SelectColor(const std::string& index);
    void CloseItem1Popup();
    void CloseItem2Popup();
    // The block marker of item `n` (one that takes a block): shown on `cube`, confirmed by a
    // second choice of it, put away.
    void MarkForItem(int n, bool state, Cube* cube);
    void CloseMarker(int n);
    void DisableItemUsingEffect(int index);
    // The armed item `n` put away, as its button does when pressed again.
    void PutAway(int n);
    // A block tapped while item `n` is armed: its target.
    void ChooseForItem(int n, Cube* cube);
    // Every item's marker, popup and bounce put away (the attempt ends).
    void PutItemsAway();
    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;

protected:
    void Init() override;
    void OnDestroy() override;

private:
    void InitUI();
    void UseItem(int n);
    void PayForItem(int n);
    void ShowItemInUse(int n);
    void UpdateScore(int score);
    void UpdateDiamond(int diamond);
    fw::Event<int>::Token scoreToken_ = 0, diamondToken_ = 0;
    fw::Ref<fw::SceneObject> pausePopup_;
};
