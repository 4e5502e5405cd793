// The item side of the in-game screen: the three buttons, the bomb's and the colour switch's
// target selection, and payment from stock or with 5 diamonds.
#include "audio/AudioManager.h"
#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/GameStatus.h"
#include "presentation/Effect_SwitchColor.h"
#include "game/ItemTable.h"
#include "platform/core/Pool.h"
#include "presentation/MainGameUIManager.h"

void MainGameUIManager::PayForItem(int n) {
    const ItemInfo* item = Item(n);
    if (!item) return;
    GameManager* gm = GameManager::Instance();
    int& stock = gm->gameData.*item->stock;
    if (stock >= 1) {
        --stock;
        UpdateItemCount();
    } else {
        gm->gameStatus->UseDiamond(item->price);
    }
}

void MainGameUIManager::ShowItemInUse(int n) {
    if (!Item(n)) return;
    itemsTP[n - 1]->ResetToBeginning();
    itemsTP[n - 1]->PlayForward();
    itemsTS[n - 1]->ResetToBeginning();
    itemsTS[n - 1]->PlayForward();
    SetShown(Item(n)->Key("using"), true);
}

void MainGameUIManager::UseItem(int n) {
    const ItemInfo* item = Item(n);
    if (!item) return;
    GameManager* gm = GameManager::Instance();
    gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    // Only while the level is played and the board is still: not during a build, a move, the
    // sweep or the seconds after a level is won.
    if (!gm->level->TakesMoves()) return;
    // Any item button disarms an armed item, its own included.
    if (const int armed = GameManager::ArmedItem()) {
        PutAway(armed);
        return;
    }
    if (gm->gameData.*item->stock <= 0 && gm->gameData.diamond < item->price) return;
    if (item->needsTarget()) {
        gm->level->Arm(n);
        ShowItemInUse(n);  // paid when the target is confirmed
        return;
    }
    PayForItem(n);
    gm->level->Run(gm->cubeManager->ShowMove(item->move));
    ShowItemInUse(n);
}

void MainGameUIManager::UseItem1() { UseItem(1); }
void MainGameUIManager::UseItem2() { UseItem(2); }
void MainGameUIManager::UseItem3() { UseItem(3); }

void MainGameUIManager::SwitchItem1Popup(bool state, Cube* cube) { MarkForItem(1, state, cube); }

// The block marker ("item1popup") serves every item that takes one block.
void MainGameUIManager::MarkForItem(int n, bool state, Cube* cube) {
    SetShown("item1popup", state);
    if (!state || !cube || !Item(n)) return;
    Level* level = GameManager::Instance()->level;
    if (level->armed().Chose(cube->cell())) {
        // The second tap on the marked block confirms.
        PayForItem(n);
        GameManager::Instance()->cubeManager->Strike(Item(n)->move, cube);
        return;
    }
    level->Choose(cube->cell());
    (*this)["item1pos"].Set(cube->gameObject()->localPosition + Cube::kScreenOffset);
}

void MainGameUIManager::SwitchItem2Popup(bool state, Cube* cube) {
    SetShown("item2popup", state);
    if (!state || !cube) return;
    Level* level = GameManager::Instance()->level;
    if (level->armed().Chose(cube->cell())) return;
    level->Choose(cube->cell());
    // Centred over the block's column, but never further out than columns 2 and 7.
    fw::Vec3 at = cube->gameObject()->localPosition + Cube::kScreenOffset;
    if (cube->column <= 1) at.x += 70.f * static_cast<float>(2 - cube->column);
    else if (cube->column >= 8) at.x -= 70.f * static_cast<float>(cube->column - 7);
    (*this)["colorselectpos"].Set(at);
    (*this)["selectcubepos"].Set(cube->gameObject()->localPosition + Cube::kScreenOffset);
    colors = {1, 2, 3, 4, 5};
    colors.erase(std::remove(colors.begin(), colors.end(), cube->color), colors.end());
    for (int i = 1; i <= 4; ++i) (*this)["cube" + std::to_string(i) + "color"].Set("cube" + std::to_string(colors[i - 1]));
}

void MainGameUIManager::SelectColor(const std::string& index) {
    GameManager* gm = GameManager::Instance();
    Cube* target = gm->cubeManager->ArmedCube();
    // A second choice while the switch runs (or with no block chosen) is refused: the switch
    // holds the board, so it neither charges again nor starts a second switch.
    if (TargetingOf(GameManager::ArmedItem()) != Targeting::BlockThenColour || !target || !gm->level->TakesMoves()) return;
    if (index.size() != 1 || index[0] < '1' || index[0] > '4' || colors.size() != 4) return;
    const int k = index[0] - '0';
    const int c = colors[k - 1];
    PayForItem(2);
    if (fw::SceneObject* fx = gm->uiSpawnPool->Spawn("Effect_SwitchColor")) {
        if (auto* effect = fx->GetComponent<Effect_SwitchColor>()) {
            const fw::Vec3 start = (*this)["cube" + index + "color"].position() + (*this)["colorselectpos"].position();
            effect->Build(start, target, c);
        }
    }
    gm->level->Run(gm->cubeManager->SwitchColor(c));
}

void MainGameUIManager::CloseItem1Popup() { CloseMarker(1); }

void MainGameUIManager::CloseMarker(int n) {
    if (GameManager::ArmedItem() == n) GameManager::Instance()->level->Disarm();
    SetShown("item1popup", false);
    DisableItemUsingEffect(n);
}

void MainGameUIManager::CloseItem2Popup() {
    if (GameManager::ArmedItem() == 2) GameManager::Instance()->level->Disarm();
    SetShown("item2popup", false);
    DisableItemUsingEffect(2);
}

void MainGameUIManager::DisableItemUsingEffect(int index) {
    if (!Item(index)) return;
    fw::TweenPosition* tp = itemsTP[index - 1];
    fw::TweenScale* ts = itemsTS[index - 1];
    tp->SetEnabled(false);
    ts->SetEnabled(false);
    tp->gameObject()->localPosition = tp->from;
    ts->gameObject()->localScale = {1, 1, 1};
    SetShown(Item(index)->Key("using"), false);
}

void MainGameUIManager::PutItemsAway() {
    for (const ItemInfo& item : kItems) PutAway(item.number);
}

void MainGameUIManager::PutAway(int n) {
    switch (TargetingOf(n)) {
        case Targeting::Block: return CloseMarker(n);
        case Targeting::BlockThenColour: return CloseItem2Popup();
        case Targeting::None: return DisableItemUsingEffect(n);
    }
}

void MainGameUIManager::ChooseForItem(int n, Cube* cube) {
    switch (TargetingOf(n)) {
        case Targeting::Block: return MarkForItem(n, true, cube);
        case Targeting::BlockThenColour: return SwitchItem2Popup(true, cube);
        case Targeting::None: return;
    }
}
