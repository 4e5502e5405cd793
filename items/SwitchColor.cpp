// The colour switch: half a second after the choice the block takes its new colour.
#include "audio/AudioManager.h"
#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "items/ItemTable.h"
#include "presentation/MainGameUIManager.h"

fw::Sequence CubeManager::SwitchColor(int color) {
    GameManager* gm = GameManager::Instance();
    Level::Hold hold = gm->level->HoldBoard();
    gm->audioManager->PlayAudio(kItems[1].sound);
    pendingSwitchCube = GameManager::usingItem2Cube;
    pendingSwitchColor = color;
    co_await fw::Wait(0.5);
    StopPrompt();
    if (Cube* c = GameManager::usingItem2Cube.get()) c->SwitchColor(color);
    pendingSwitchCube.reset();
    if (MainGameUIManager* ui = gm->mainGameUIManager.get()) ui->CloseItem2Popup();
    promptStartTime = static_cast<float>(Now());
    // A switch can leave no pair: the level then ends as after any other move.
    CheckAvailableCubes(false);
}
