#include "game/GameManager.h"

#include <algorithm>

#include "ads/AdManager.h"
#include "audio/AudioManager.h"
#include "board/CubeManager.h"
#include "game/GameStatus.h"
#include "game/KeyboardPlay.h"
#include "game/Level.h"
#include "game/SaveManager.h"
#include "platform/core/Settings.h"
#include "presentation/CameraShake.h"
#include "presentation/MainGameUIManager.h"
#include "screens/GameOverPopup.h"
#include "screens/GiftPopup.h"
#include "screens/HowToPlayPopup.h"
#include "screens/MainMenuUIManager.h"
#include "screens/WinPopup.h"
#include "support/MyDebug.h"
#include "support/Tools.h"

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
    level = gameObject()->AddComponent<Level>();
    gameObject()->AddComponent<KeyboardPlay>();
    cubeSpawnPool = scene().GetPool("CubeSpawnPool");
    uiSpawnPool = scene().GetPool("UISpawnPool");
    if (scene().mainCamera) cameraShake = scene().mainCamera->AddComponent<CameraShake>();
    HowToPlayPopup::ShowOnFirstRun(MainMenuUIManager::ShowMainMenuUI());
    audioManager->PlayBGM(Audio_Type_Enum::Audio_Type_Bgm);
}

void GameManager::StartGame(bool _newGame) {
    newGame = _newGame;
    level->Begin();  // clears gameOver and the item flags, sets isGaming
    level->continued = !_newGame;
    gameStatus->NewGame();
    if (MainGameUIManager* old = mainGameUIManager.get(); old && !old->gameObject()->Closing()) old->Close();
    if (MainGameUIManager* ui = MainGameUIManager::ShowMainGameUI()) mainGameUIManager = ui->ref<MainGameUIManager>();
    level->Run(cubeManager->InitCubeList());
}

void GameManager::GameCompleted() {
    if (!winPopup) {
        if (fw::SceneObject* w = WinPopup::ShowWinPopup()) winPopup = w->ref();
    }
    // Asked on every call, so each score addition at or above the target requests an advert.
    if (AdManager* ads = AdManager::Instance()) ads->PlayNative();
}

void GameManager::GameOver() {
    level->SetState(Level::State::Sweeping);  // isGaming false, gameOver true
    if (GameOverPopup* popup = GameOverPopup::ShowGameOverPopup()) gameOverPopup = popup->ref<GameOverPopup>();
    if (AdManager* ads = AdManager::Instance()) ads->PlayNative();
}

void GameManager::Settle() {
    // The reward still to come decides, before it has been added.
    const bool won = gameStatus->currentScore + gameStatus->gameOverReward >= gameStatus->targetScore;
    level->SetState(won ? Level::State::Won : Level::State::Lost);  // gameOver false
    if (GameOverPopup* popup = gameOverPopup.get()) popup->AddRewardScore();
    cubeManager->Reset();
    if (!won) {
        audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIDefeat);
        GameFailed();
        return;
    }
    audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIVictory);
    uiSpawnPool->Spawn("Effect_Firework");
    level->Invoke("NextLevel", 4);  // belongs to the level: leaving it cancels the call
}

void GameManager::GameFailed() {
    if (GameOverPopup* popup = gameOverPopup.get()) popup->GameOver();
}

void GameManager::NextLevel() {
    level->Begin();  // the win popup, the game-over popup and what is left of the old level go
    gameStatus->NextLevel();
    if (MainGameUIManager* ui = mainGameUIManager.get()) ui->UpdateUI();
    level->Run(cubeManager->InitCubeList());
}

void GameManager::Reborn() {
    level->Begin();
    gameStatus->Reborn();
    if (MainGameUIManager* ui = mainGameUIManager.get()) ui->UpdateUI();
    level->Run(cubeManager->InitCubeList());
}

void GameManager::Restart() {
    newGame = true;
    level->Begin();
    gameStatus->NewGame();
    level->Run(cubeManager->InitCubeList());
    if (MainGameUIManager* ui = mainGameUIManager.get()) ui->UpdateUI();
}

void GameManager::BackToMenu() {
    level->End();
    if (MainGameUIManager* ui = mainGameUIManager.get(); ui && !ui->gameObject()->Closing()) ui->Close();
}

void GameManager::PlaceBoard(const std::vector<CubeData>& records) {
    newGame = false;
    level->Begin();
    gameData.lastData = records;
    level->Run(cubeManager->InitCubeList());
}

void GameManager::Save() { saveManager->Save(gameData); }

void GameManager::SaveLevelData() {
    const int score = Tools::AddCapped(gameStatus->currentScore, level->pointsOwed(), GameData::maxScore);
    gameData.lastLevel = gameStatus->currentLevel;
    gameData.lastScore = score;
    if (!cubeManager->boardPlaced) {
        // The build has not placed its blocks yet: a saved board it restores stays as it is.
        if (newGame) gameData.lastData.clear();
        return;
    }
    // A snapshot: later changes to the blocks never reach the saved board.
    std::vector<CubeData> board = cubeManager->SettledBoard();
    if (!CubeManager::HasMove(board)) {
        // The level ends on this board (or is being swept): store how it ends, never a board
        // that cannot be played.
        const int total = Tools::AddCapped(score, GameStatus::RewardFor(static_cast<int>(board.size())), GameData::maxScore);
        if (total >= gameStatus->targetScore) {
            gameData.lastLevel = std::min(gameStatus->currentLevel + 1, GameData::maxLevel);
            gameData.lastScore = total;
            gameData.lastData.clear();
        } else {
            SaveHighestLevelData();
        }
        return;
    }
    gameData.lastData = std::move(board);
}

void GameManager::SaveSnapshot() {
    if (!saveManager || !gameStatus || !level) return;
    const GameData kept = gameData;
    SaveCurrentState();
    saveManager->Save(gameData);
    gameData = kept;
}

void GameManager::SaveNextLevelData() {
    gameData.lastLevel = std::min(gameStatus->currentLevel + 1, GameData::maxLevel);
    gameData.lastScore = Tools::AddCapped(gameStatus->currentScore, level->pointsOwed(), GameData::maxScore);
    gameData.lastData.clear();
}

void GameManager::SaveHighestLevelData() {
    gameData.lastLevel = gameStatus->currentLevel;
    gameData.lastScore = gameStatus->originalScore;
    gameData.lastData.clear();
}

void GameManager::SaveCurrentState() {
    switch (level->state()) {
        case Level::State::Playing:
        case Level::State::Sweeping: SaveLevelData(); break;  // a dead board plays its end again
        case Level::State::Won: SaveNextLevelData(); break;
        case Level::State::Lost: SaveHighestLevelData(); break;
        case Level::State::None: break;
    }
}

void GameManager::Shake(float time, float _shakeFactor) {
    if (cameraShake) cameraShake->StartShake(time, _shakeFactor);
}

void GameManager::Update() { GiftTimer(); }

void GameManager::GiftTimer() {
    if (giftPopupIsOpen || giftPopupTimer == 0) return;
    if (Now() - giftPopupTimer + 1e-4 < 30) return;
    // A due offer waits for a still board with no item armed: it never cuts into a move. Nor
    // into another popup (pause, how to play, an advert...): it comes once that has closed.
    if (cubeIsMoving || isUsingItem1 || isUsingItem2) return;
    if (UIManagerBase* top = UIManagerBase::Top();
        top && top != mainGameUIManager.get() && !dynamic_cast<MainMenuUIManager*>(top))
        return;
    GiftPopup::ShowGiftPopup(2, GiftPopup::DiamondsAndItems());
}

void GameManager::OnDestroy() {
    SaveSnapshot();
}
