#include "app/InterimPlay.h"

#include "board/CubeManager.h"
#include "game/GameManager.h"

void InterimPlay::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->cubeManager || build_.Running()) return;
    if (GameManager::gameOver || GameManager::cubeIsMoving || !gm->cubeManager->AllCubeList.empty()) return;
    GameManager::newGame = true;
    build_ = gm->StartSequence(gm->cubeManager->InitCubeList());
}
