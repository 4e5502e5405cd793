#include "game/GameManager.h"

#include "audio/AudioManager.h"
#include "board/CubeManager.h"
#include "game/GameStatus.h"
#include "platform/core/Settings.h"
#include "presentation/CameraShake.h"
#include "support/MyDebug.h"

void GameManager::ResetClassState() {
    UIRoot.reset();
    newGame = false;
    gameOver = false;
    isGaming = false;
    cubeIsMoving = false;
    isUsingItem1 = false;
    usingItem1Cube.reset();
    isUsingItem2 = false;
    usingItem2Cube.reset();
    firstOpen = true;
    giftPopupIsOpen = false;
    giftPopupTimer = 0;
    GameStatus::UpdateScoreEvent.Clear();
    GameStatus::UpdateDiamondEvent.Clear();
}

void GameManager::Start() {
    if (clearData) {
        MyDebug::Log("DELETE SAVE");
        if (scene().settings) scene().settings->DeleteAll();
    }
    if (fw::SceneObject* root = scene().Find("UI Root")) UIRoot = root->ref();
    audioManager = gameObject()->AddComponent<AudioManager>();
    gameStatus = gameObject()->AddComponent<GameStatus>();
    cubeManager = gameObject()->AddComponent<CubeManager>();
    cubeSpawnPool = scene().GetPool("CubeSpawnPool");
    uiSpawnPool = scene().GetPool("UISpawnPool");
    if (scene().mainCamera) cameraShake = scene().mainCamera->AddComponent<CameraShake>();
    audioManager->PlayBGM(Audio_Type_Enum::Audio_Type_Bgm);
}

void GameManager::GameCompleted() {
    // The win popup and its advert request come with the screens.
}

void GameManager::GameOver() {
    isGaming = false;
    gameOver = true;
}

void GameManager::Settle() {
    cubeManager->Reset();
    gameOver = false;
}

void GameManager::Shake(float time, float _shakeFactor) {
    if (cameraShake) cameraShake->StartShake(time, _shakeFactor);
}
