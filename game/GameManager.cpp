// The controller: start-up, the life of a level from its start to its settlement, and the save
// points. What it shows goes out as events (game/GameEvents.h).
#include "game/GameManager.h"

#include "ads/AdManager.h"
#include "audio/AudioManager.h"
#include "game/GameStatus.h"
#include "game/Level.h"
#include "game/SaveManager.h"
#include "platform/core/Settings.h"
#include "support/MyDebug.h"

void GameManager::ResetClassState() {
    UIRoot.reset();
    newGame = false;
    firstOpen = true;
    giftPopupIsOpen = false;
    giftPopupTimer = 0;
    GameStatus::UpdateScoreEvent.Clear();
    GameStatus::UpdateDiamondEvent.Clear();
}

static const Level* CurrentLevel() {
    const GameManager* gm = GameManager::Instance();
    return gm ? gm->level : nullptr;
}
bool GameManager::gameOver() { return CurrentLevel() && CurrentLevel()->state() == Level::State::Sweeping; }
bool GameManager::isGaming() { return CurrentLevel() && CurrentLevel()->Playing(); }
bool GameManager::cubeIsMoving() { return CurrentLevel() && CurrentLevel()->Moving(); }
int GameManager::ArmedItem() { return CurrentLevel() ? CurrentLevel()->armed().item : 0; }
bool GameManager::isUsingItem1() { return ArmedItem() == 1; }
bool GameManager::isUsingItem2() { return ArmedItem() == 2; }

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
    events.attach.Raise(gameObject());  // the board's view, the keyboard, the camera shake
    level = gameObject()->AddComponent<Level>();
    cubeSpawnPool = scene().GetPool("CubeSpawnPool");
    uiSpawnPool = scene().GetPool("UISpawnPool");
    events.showMenu.Raise();
    audioManager->PlayBGM(Audio_Type_Enum::Audio_Type_Bgm);
}

void GameManager::StartGame(bool _newGame) {
    newGame = _newGame;
    level->Begin();  // clears gameOver and the item flags, sets isGaming
    level->continued = !_newGame;
    gameStatus->NewGame();
    events.showLevelScreen.Raise();
    events.buildBoard.Raise();
}

void GameManager::GameCompleted() {
    events.targetReached.Raise();
    // Asked on every call, so each score addition at or above the target requests an advert.
    if (AdManager* ads = AdManager::Instance()) ads->PlayNative();
}

void GameManager::GameOver() {
    level->SetState(Level::State::Sweeping);  // isGaming false, gameOver true
    events.levelEnding.Raise();
    if (AdManager* ads = AdManager::Instance()) ads->PlayNative();
}

void GameManager::Settle() {
    // The rules decided when the move left no pair; the reward still flies to the display.
    const bool won = level->value().phase == rules::LevelState::Phase::Won;
    level->SetState(won ? Level::State::Won : Level::State::Lost);  // gameOver false
    events.settling.Raise();  // the reward flies in, the board empties
    if (!won) {
        audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIDefeat);
        GameFailed();
        return;
    }
    audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_UIVictory);
    events.won.Raise();  // fireworks
    level->Invoke("NextLevel", 4);  // belongs to the level: leaving it cancels the call
}

void GameManager::GameFailed() { events.lost.Raise(); }

void GameManager::NextLevel() {
    level->Begin();  // the win popup, the game-over popup and what is left of the old level go
    gameStatus->NextLevel();
    events.levelNumbersChanged.Raise();
    events.buildBoard.Raise();
}

void GameManager::Reborn() {
    level->Begin();
    gameStatus->Reborn();
    events.levelNumbersChanged.Raise();
    events.buildBoard.Raise();
}

void GameManager::Restart() {
    newGame = true;
    level->Begin();
    gameStatus->NewGame();
    events.buildBoard.Raise();
    events.levelNumbersChanged.Raise();
}

void GameManager::BackToMenu() {
    level->End();
    events.leftLevel.Raise();
}

void GameManager::PlaceBoard(const std::vector<CubeData>& records) {
    newGame = false;
    level->Begin();
    gameData.lastData = records;
    events.buildBoard.Raise();
}

void GameManager::Save() { saveManager->Save(gameData); }

void GameManager::SaveLevelData() {
    // An ended level is stored as what it leads to, never as a board that cannot be played.
    const rules::LevelState settled = level->Settled();
    const rules::ResumePoint at = rules::ResumeFrom(settled);
    gameData.lastLevel = at.level;
    gameData.lastScore = at.score;
    if (at.keepsBoard) gameData.lastData = at.board.Records();
    // Before the build has placed its blocks, a saved board it restores stays as it is.
    else if (settled.Ended() || newGame) gameData.lastData.clear();
}

void GameManager::SaveSnapshot() {
    if (!saveManager || !gameStatus || !level) return;
    const GameData kept = gameData;
    SaveCurrentState();
    saveManager->Save(gameData);
    gameData = kept;
}

void GameManager::SaveNextLevelData() {
    rules::LevelState v = level->Settled();
    v.phase = rules::LevelState::Phase::Won;
    const rules::ResumePoint at = rules::ResumeFrom(v);
    gameData.lastLevel = at.level;
    gameData.lastScore = at.score;
    gameData.lastData.clear();
}

void GameManager::SaveHighestLevelData() {
    rules::LevelState v = level->value();
    v.phase = rules::LevelState::Phase::Lost;
    const rules::ResumePoint at = rules::ResumeFrom(v);
    gameData.lastLevel = at.level;
    gameData.lastScore = at.score;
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

void GameManager::Shake(float time, float _shakeFactor) { events.shake.Raise(time, _shakeFactor); }

void GameManager::Update() { GiftTimer(); }

void GameManager::GiftTimer() {
    if (giftPopupIsOpen || giftPopupTimer == 0) return;
    if (Now() - giftPopupTimer + 1e-4 < 30) return;
    // A due offer waits for a still board with no item armed: it never cuts into a move. Nor
    // into another popup (pause, how to play, an advert...): it comes once that has closed.
    if (cubeIsMoving() || ArmedItem() != 0) return;
    events.giftDue.Raise();
}

void GameManager::OnDestroy() {
    SaveSnapshot();
}
