#include "presentation/KeyboardPlay.h"

#include <string>

#include "presentation/Cube.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "presentation/CubeManager.h"
#include "game/ItemTable.h"
#include "platform/core/Scene.h"
#include "platform/core/Widgets.h"
#include "presentation/BoardCursor.h"
#include "presentation/MainGameUIManager.h"
#include "screens/ScreenFocus.h"

namespace {

bool IsBack(fw::Key k) { return k == fw::Key::Escape || k == fw::Key::Backspace || k == fw::Key::Back; }

int DigitOf(fw::Key k) {
    switch (k) {
        case fw::Key::Digit1: return 1;
        case fw::Key::Digit2: return 2;
        case fw::Key::Digit3: return 3;
        case fw::Key::Digit4: return 4;
        default: return 0;
    }
}

// As a finger on the block would: its button, so the block's own rules decide.
void ClickBlock(Cube* c) {
    if (!c) return;
    fw::Button* b = c->gameObject()->GetComponent<fw::Button>();
    if (b && b->IsActiveAndEnabled() && !c->gameObject()->Closing()) b->Click();
}

Targeting Armed() { return TargetingOf(GameManager::ArmedItem()); }
bool Chosen(const Cube* c) { return c && GameManager::Instance()->level->armed().Chose(c->cell()); }
// An armed item that takes a block and has none yet: the block under the cursor is its first choice.
bool WantsABlock() { return Armed() == Targeting::Block && !GameManager::Instance()->level->armed().chosen; }

// The colour selector is open: an item that takes a block and a colour has its block.
bool SelectorOpen() { return Armed() == Targeting::BlockThenColour && GameManager::Instance()->cubeManager->ArmedCube(); }

}  // namespace

void KeyboardPlay::Start() {
    fw::SceneObject* root = GameManager::UIRoot.get();
    if (!root) return;
    fw::SceneObject* obj = scene().CreateObject("BoardCursor", root);
    obj->depth = BoardCursor::kDepth;
    cursor_ = obj->AddComponent<BoardCursor>();
    scene().keyWanted = [](fw::Key k) { return Wants(k); };
}

void KeyboardPlay::OnDestroy() { scene().keyWanted = nullptr; }

bool KeyboardPlay::Wants(fw::Key k) {
    UIManagerBase* top = UIManagerBase::Top();
    if (!top) return false;
    if (ScreenFocus* focus = ScreenFocus::Of(top)) return focus->Wants(k);
    return dynamic_cast<MainGameUIManager*>(top) != nullptr;
}

void KeyboardPlay::OnKey(fw::Key k) {
    UIManagerBase* top = UIManagerBase::Top();
    if (!top || !cursor_) return;  // something not ours is on top (a host's video): it has the keys
    ScreenFocus::NoteKey(scene());
    // A screen or popup: its buttons by their focus.
    if (ScreenFocus* focus = ScreenFocus::Of(top)) {
        focus->Take(k);
        return;
    }
    if (auto* ui = dynamic_cast<MainGameUIManager*>(top)) {
        InLevel(ui, k);
        cursor_->Refresh();
    }
}

void KeyboardPlay::InLevel(MainGameUIManager* ui, fw::Key k) {
    GameManager* gm = GameManager::Instance();
    if (IsBack(k)) {
        // An armed item is the topmost thing on the board: the back key puts it away first,
        // as its own button does; otherwise it pauses.
        const int armed = GameManager::ArmedItem();
        if (armed && gm->level->TakesMoves()) ui->PressButton("UseItem" + std::to_string(armed));
        else ui->PressButton("Pause");
        return;
    }
    switch (k) {
        case fw::Key::P: ui->PressButton("Pause"); return;
        case fw::Key::Up: return Walk(1, 0);
        case fw::Key::Down: return Walk(-1, 0);
        case fw::Key::Left:
        case fw::Key::Right: {
            const int by = k == fw::Key::Left ? -1 : 1;
            // Across the colour selector while it is open and the cursor frames it.
            if (SelectorOpen() && cursor_->shown()) cursor_->StepColourChoice(by);
            else Walk(0, by);
            return;
        }
        case fw::Key::Enter:
        case fw::Key::Space:
            if (!cursor_->shown()) {
                cursor_->Show();
                return;
            }
            if (SelectorOpen() && cursor_->colourChoice() > 0) {
                ui->PressButton("SelectColor", std::to_string(cursor_->colourChoice()));
                return;
            }
            TapUnderCursor();
            return;
        case fw::Key::Tab:
            cursor_->Show();
            CycleItems(ui);
            return;
        default: break;
    }
    const int digit = DigitOf(k);
    if (digit == 0) return;
    cursor_->Show();
    // While the colour selector is open the digits are its colours, not the items.
    if (SelectorOpen()) {
        ui->PressButton("SelectColor", std::to_string(digit));
        return;
    }
    if (!Item(digit)) return;
    ui->PressButton("UseItem" + std::to_string(digit));
    if (WantsABlock()) TapUnderCursor();
}

void KeyboardPlay::Walk(int rows, int columns) {
    const bool wasShown = cursor_->shown();
    if (!cursor_->Move(rows, columns) && wasShown) return;
    Cube* under = cursor_->CubeUnder();
    if (!under) return;
    // A marker that takes one block follows the cursor; so does an open colour selector when
    // the cursor steps to another block (as a tap there would move it). A block already chosen
    // is not tapped again: that would confirm it.
    if (Armed() == Targeting::Block && !Chosen(under)) ClickBlock(under);
    else if (SelectorOpen() && wasShown && !Chosen(under)) ClickBlock(under);
}

// Tab: no item, then each item that takes a target in the table's order, then no item again;
// one the player cannot pay for is passed over, as its button would refuse it.
void KeyboardPlay::CycleItems(MainGameUIManager* ui) {
    if (!GameManager::Instance()->level->TakesMoves()) return;
    const int armed = GameManager::ArmedItem();
    if (armed) ui->PutAway(armed);
    for (const ItemInfo& item : kItems) {
        if (!item.needsTarget() || item.number <= armed) continue;
        ui->PressButton("UseItem" + std::to_string(item.number));
        if (GameManager::ArmedItem()) break;
    }
    if (WantsABlock()) TapUnderCursor();
}

void KeyboardPlay::TapUnderCursor() { ClickBlock(cursor_->CubeUnder()); }
