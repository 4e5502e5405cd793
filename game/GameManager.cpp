#include "game/GameManager.h"

#include "ads/AdManager.h"
#include "audio/AudioManager.h"
#include "board/CubeManager.h"
#include "game/GameStatus.h"
#include "game/SaveManager.h"
#include "platform/core/Settings.h"
#include "presentation/CameraShake.h"
#include "presentation/MainGameUIManager.h"
#include "screens/GameOverPopup.h"
#include "screens/GiftPopup.h"
#include "screens/MainMenuUIManager.h"
#include "screens/WinPopup.h"
#include "support/MyDebug.h"

GameManager::GameManager() {
    RegisterHandler("NextLevel", [this](const std::string&) { NextLevel(); });
}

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

MainGameUIManager* GameManager::GetMainGameUIManager() const { return mainGameUIManager.get(); }
GameOverPopup* GameManager::GetGameOverPopup() const { return gameOverPopup.get(); }

void GameManager::Start() {
    if (clearData) {
        MyDebug::Log("DELETE SAVE");
        if (scene().settings) scene().settings->DeleteAll();
    }
    if (fw::SceneObject* root = scene().Find("UI Root")) UIRoot = root->ref();
    saveManager = gameObject()->AddComponent<SaveManager>();
    audioManager = gameObject()->AddComponent<AudioManager>();
    gameData = saveManager->Load();
    gameStatus = gameObject()->AddComponent<GameStatus>();
    cubeManager = gameObject()->AddComponent<CubeManager>();
    cubeSpawnPool = scene().GetPool("CubeSpawnPool");
    uiSpawnPool = scene().GetPool("UISpawnPool");
    if (scene().mainCamera) cameraShake = scene().mainCamera->AddComponent<CameraShake>();
    MainMenuUIManager::ShowMainMenuUI();
    audioManager->PlayBGM(Audio_Type_Enum::Audio_Type_Bgm);
}

void GameManager::StartGame(bool _newGame) {
    newGame = _newGame;
    gameOver = false;
    gameStatus->NewGame();
    if (MainGameUIManager* ui = MainGameUIManager::ShowMainGameUI()) mainGameUIManager = ui->ref<MainGameUIManager>();
    StartSequence(cubeManager->InitCubeList());
    usingItem1Cube.reset();
    isUsingItem1 = false;
    usingItem2Cube.reset();
    isUsingItem2 = false;
}

void GameManager::GameCompleted() {
    if (!winPopup) {
        if (fw::SceneObject* w = WinPopup::ShowWinPopup()) winPopup = w->ref();
    }
    // Asked on every call, so each score addition at or above the target requests an advert.
    if (AdManager* ads = AdManager::Instance()) ads->PlayNative();
}

void GameManager::GameOver() {
    isGaming = false;
    gameOver = true;
    if (GameOverPopup* popup = GameOverPopup::ShowGameOverPopup()) gameOverPopup = popup->ref<GameOverPopup>();
    if (AdManager* ads = AdManager::Instance()) ads->PlayNative();
}

void GameManager::Settle() {
    if (GameOverPopup* popup = gameOverPopup.get()) popup->AddRewardScore();
    cubeManager->Reset();
    gameOver = false;
    // The reward still to come decides, before it has been added.
    if (gameStatus->currentScore + gameStatus->gameOverReward < gameStatus->targetScore) {
        audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIDefeat);
        GameFailed();
        return;
    }
    audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIVictory);
    uiSpawnPool->Spawn("Effect_Firework");
    Invoke("NextLevel", 4);
}

void GameManager::GameFailed() {
    if (GameOverPopup* popup = gameOverPopup.get()) popup->GameOver();
}

void GameManager::NextLevel() {
    if (fw::SceneObject* w = winPopup.get()) {
        uiSpawnPool->Despawn(w);
        winPopup.reset();
    }
    gameStatus->NextLevel();
    if (MainGameUIManager* ui = mainGameUIManager.get()) ui->UpdateUI();
    if (GameOverPopup* popup = gameOverPopup.get()) popup->Close();
    StartSequence(cubeManager->InitCubeList());
}

void GameManager::Reborn() {
    gameStatus->Reborn();
    if (MainGameUIManager* ui = mainGameUIManager.get()) ui->UpdateUI();
    if (GameOverPopup* popup = gameOverPopup.get()) popup->Close();
    StartSequence(cubeManager->InitCubeList());
}

void GameManager::Restart() {
    newGame = true;
    gameOver = false;
    gameStatus->NewGame();
    StartSequence(cubeManager->InitCubeList());
    if (MainGameUIManager* ui = mainGameUIManager.get()) ui->UpdateUI();
    usingItem1Cube.reset();
    isUsingItem1 = false;
    usingItem2Cube.reset();
    isUsingItem2 = false;
}

void GameManager::BackToMenu() {
    if (MainGameUIManager* ui = mainGameUIManager.get()) ui->Close();
    cubeManager->Reset();
    if (fw::SceneObject* w = winPopup.get()) {
        uiSpawnPool->Despawn(w);
        winPopup.reset();
    }
}

void GameManager::Save() { saveManager->Save(gameData); }

void GameManager::SaveLevelData() {
    gameData.lastLevel = gameStatus->currentLevel;
    gameData.lastScore = gameStatus->currentScore;
    // A snapshot: later changes to the blocks never reach the saved board.
    gameData.lastData.clear();
    for (const CubeData* d : cubeManager->AllCubeDataList) gameData.lastData.push_back(*d);
}

void GameManager::SaveSnapshot() {
    if (!saveManager || !gameStatus) return;
    GameData record = gameData;
    if (isGaming) {
        record.lastLevel = gameStatus->currentLevel;
        record.lastScore = gameStatus->currentScore;
        record.lastData.clear();
        for (const CubeData* d : cubeManager->AllCubeDataList) record.lastData.push_back(*d);
    }
    saveManager->Save(record);
}

void GameManager::SaveNextLevelData() {
    gameData.lastLevel = gameStatus->currentLevel + 1;
    gameData.lastScore = gameStatus->currentScore;
    gameData.lastData.clear();
}

void GameManager::SaveHighestLevelData() {
    gameData.lastLevel = gameStatus->currentLevel;
    gameData.lastScore = gameStatus->originalScore;
    gameData.lastData.clear();
}

void GameManager::Shake(float time, float _shakeFactor) {
    if (cameraShake) cameraShake->StartShake(time, _shakeFactor);
}

void GameManager::Update() { GiftTimer(); }

void GameManager::GiftTimer() {
    if (giftPopupIsOpen || giftPopupTimer == 0) return;
    if (Now() - giftPopupTimer + 1e-4 < 30) return;
    GiftPopup::ShowGiftPopup(2, GiftPopup::DiamondsAndItems());
}

void GameManager::OnDestroy() {
    if (!saveManager || !gameStatus) return;
    if (isGaming) SaveLevelData();
    Save();
}
