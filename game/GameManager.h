// The game's central controller: the shared managers, the class-wide flags through which
// board, items and screens coordinate, and the life of a level from start to settlement.
// Owns the components it adds; screens and popups own themselves and are held weakly.
#pragma once
#include <array>
#include <vector>

#include "game/GameData.h"
#include "game/GameEvents.h"
#include "platform/core/Pool.h"
#include "support/SingletonComponent.h"

class AudioManager;
class CameraShake;
class Cube;
class CubeManager;
class GameOverPopup;
class GameStatus;
class Level;
struct CubeData;
class MainGameUIManager;
class SaveManager;

class GameManager : public SingletonComponent<GameManager> {
public:
    // Scene options.
    bool clearData = false;
    bool testData = false;
    int testLevel = 0;
    // Test boards: with testData every level takes these colour counts; with testTendencySet
    // every level takes this neighbour tendency.
    std::array<int, 5> testColors{20, 20, 20, 20, 20};
    bool testTendencySet = false;
    float testTendency = 0;

    static inline fw::Ref<fw::SceneObject> UIRoot;
    // What it raises for the views (they attach when it starts).
    GameEvents events;
    SaveManager* saveManager = nullptr;
    AudioManager* audioManager = nullptr;
    GameData gameData;
    GameStatus* gameStatus = nullptr;
    CubeManager* cubeManager = nullptr;  // the board's view: set by the views, never called here
    Level* level = nullptr;  // the attempt at a level being played, or none in the menu
    fw::Pool* cubeSpawnPool = nullptr;
    fw::Pool* uiSpawnPool = nullptr;
    // The views the Parts name, kept here for whoever needs them (set by the views; the game
    // itself reads none of them).
    CameraShake* cameraShake = nullptr;
    fw::Ref<MainGameUIManager> mainGameUIManager;
    fw::Ref<fw::SceneObject> winPopup;
    fw::Ref<GameOverPopup> gameOverPopup;

    static inline bool newGame = false;
    // Views of the level's state, under the names the game reads them by (false without a level).
    static bool gameOver();      // the board is dead and the level is not settled yet
    static bool isGaming();      // a level is being played
    static bool cubeIsMoving();  // blocks are being cleared, moved or built
    static bool isUsingItem1();  // the bomb is armed
    static bool isUsingItem2();  // the colour switch is armed
    // The armed item's number, 0 when none.
    static int ArmedItem();
    static inline bool firstOpen = true;
    static inline bool giftPopupIsOpen = false;
    static inline float giftPopupTimer = 0;

    std::array<int, 5> cubeColorList{};
    std::array<float, 5> cubeColorRandomList{};

    // The flags' values at program start; a new scene in the same process starts from them.
    static void ResetClassState();

    void StartGame(bool _newGame);
    void GameCompleted();
    void GameOver();
    void Settle();
    void GameFailed();
    void NextLevel();
    void Reborn();
    void Restart();
    void BackToMenu();
    void Save();
    void SaveLevelData();
    void SaveNextLevelData();
    void SaveHighestLevelData();
    // Writes into `gameData` where a continued game should resume now: the board as it stands
    // once what is running has finished, with points still flying counted in; after a settled
    // level, the next level or the lost one. The running game is not changed.
    void SaveCurrentState();
    // A new attempt at the current level on this board, built like a restored saved board.
    void PlaceBoard(const std::vector<CubeData>& records);
    // Stores what SaveCurrentState would write, leaving gameData and the running game as they
    // are: the destroy handling, and backends that get no clean exit (the page, when hidden).
    void SaveSnapshot();
    void Shake(float time, float _shakeFactor);

    AudioManager* GetAudioManager() const { return audioManager; }
    GameData& GetGameData() { return gameData; }
    GameStatus* GetGameStatus() const { return gameStatus; }
    fw::Pool* GetCubeSpawnPool() const { return cubeSpawnPool; }
    fw::Pool* GetUISpawnPool() const { return uiSpawnPool; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void GiftTimer();
};
