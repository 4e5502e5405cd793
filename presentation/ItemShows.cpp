// The items on screen: the bomb's clear, the colour switch and the shuffle, as the level decided them.
#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "presentation/BonusPopup.h"
#include "presentation/CubeManager.h"
#include "presentation/MainGameUIManager.h"
#include "support/MyDebug.h"

void CubeManager::Bomb(Cube* cube) { Strike(rules::Move::Kind::Bomb, cube); }

void CubeManager::Strike(rules::Move::Kind kind, Cube* cube) {
    GameManager* gm = GameManager::Instance();
    const ItemInfo* item = ItemOf(kind);
    if (!item) return;
    gm->audioManager->PlayAudio(item->sound);
    OutcomePtr out = gm->level->Play({kind, cube->cell()});
    promptStartTime = 0;
    StopPrompt();
    if (out->acted) {
        // The tip shows what the clear scores: the blocks in the order it destroys them.
        if (out->group.size() >= 3) BonusPopup::ShowBonusPopup(true, CubesAt(out->destroyOrder));
        gm->level->Run(Normal(out));
    }
    if (MainGameUIManager* ui = gm->mainGameUIManager.get()) ui->PutAway(item->number);
}

// Half a second after the choice the block takes its new colour.
fw::Sequence CubeManager::SwitchColor(int color) {
    GameManager* gm = GameManager::Instance();
    Level::Hold hold = gm->level->HoldBoard();
    gm->audioManager->PlayAudio(ItemOf(rules::Move::Kind::SwitchColour)->sound);
    Cube* target = ArmedCube();
    OutcomePtr out = gm->level->Play({rules::Move::Kind::SwitchColour, target ? target->cell() : Cell{-1, -1}, color});
    co_await fw::Wait(0.5);
    StopPrompt();
    if (Cube* c = ArmedCube()) c->SwitchColor(color);
    if (MainGameUIManager* ui = gm->mainGameUIManager.get()) ui->CloseItem2Popup();
    promptStartTime = static_cast<float>(Now());
    // A switch can leave no pair: the level then ends as after any other move.
    if (out->dead) EndLevel(out);
}

// Every block moves once, to where the shuffle's passes end: the board is never left between two.
fw::Sequence CubeManager::Random() {
    GameManager* gm = GameManager::Instance();
    Level::Hold hold = gm->level->HoldBoard();
    gm->audioManager->PlayAudio(ItemOf(rules::Move::Kind::Shuffle)->sound);
    StopPrompt();
    OutcomePtr out = gm->level->Play({rules::Move::Kind::Shuffle});
    if (!out->shuffle.hasMove) MyDebug::Log("shuffle: no arrangement has a move");
    ShowBoard(out->shuffle.board);
    for (Cube* b : AllCubeList) b->RefreshPosition(true);
    co_await fw::Wait(0.5);
    promptStartTime = static_cast<float>(Now());
    if (MainGameUIManager* ui = gm->mainGameUIManager.get()) ui->DisableItemUsingEffect(ItemOf(rules::Move::Kind::Shuffle)->number);
    hold.Release();
    // No arrangement has a move: the level ends as a dead board does.
    if (out->dead) EndLevel(out);
}

fw::Sequence CubeManager::ShowMove(rules::Move::Kind kind) {
    switch (kind) {
        case rules::Move::Kind::Shuffle: return Random();
        case rules::Move::Kind::Tap:
        case rules::Move::Kind::Bomb:
        case rules::Move::Kind::SwitchColour: break;  // these wait for their block
    }
    return {};
}
