// The game's central controller: the shared managers, the class-wide flags through which
// board, items and screens coordinate, and the life of a level from start to settlement.
// Owns the components it adds; screens and popups own themselves and are held weakly.
#pragma once
#include <array>

#include "game/GameData.h"
#include "platform/core/Pool.h"
#include "support/SingletonComponent.h"

class AudioManager;
class CameraShake;
class Cube;
class CubeManager;
class GameOverPopup;
class GameStatus;
class MainGameUIManager;
class SaveManager;

class GameManager : public SingletonComponent<GameManager> {
public:
    // Scene options.
    bool clearData = false;
    bool testData = false;
    int testLevel = 0;

    static inline fw::Ref<fw::SceneObject> UIRoot;
    SaveManager* saveManager = nullptr;
    AudioManager* audioManager = nullptr;
    GameData gameData;
    GameStatus* gameStatus = nullptr;
    CubeManager* cubeManager = nullptr;
    fw::Pool* cubeSpawnPool = nullptr;
    fw::Pool* uiSpawnPool = nullptr;
    CameraShake* cameraShake = nullptr;
    fw::Ref<MainGameUIManager> mainGameUIManager;
    fw::Ref<fw::SceneObject> winPopup;
    fw::Ref<GameOverPopup> gameOverPopup;

    static inline bool newGame = false;
    static inline bool gameOver = false;
    static inline bool isGaming = false;
    static inline bool cubeIsMoving = false;
    static inline bool isUsingItem1 = false;
    static inline fw::Ref<Cube> usingItem1Cube;
    static inline bool isUsingItem2 = false;
    static inline fw::Ref<Cube> usingItem2Cube;
    static inline bool firstOpen = true;
    static inline bool giftPopupIsOpen = false;
    static inline float giftPopupTimer = 0;

    std::array<int, 5> cubeColorList{};
    std::array<float, 5> cubeColorRandomList{};

    GameManager();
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
    // Stores what the destroy handling would store (the board of a level in progress), leaving
    // gameData and the running game as they are: for backends that get no clean exit (the page).
    void SaveSnapshot();
    void Shake(float time, float _shakeFactor);

    AudioManager* GetAudioManager() const { return audioManager; }
    GameData& GetGameData() { return gameData; }
    GameStatus* GetGameStatus() const { return gameStatus; }
    CubeManager* GetCubeManager() const { return cubeManager; }
    fw::Pool* GetCubeSpawnPool() const { return cubeSpawnPool; }
    fw::Pool* GetUISpawnPool() const { return uiSpawnPool; }
    MainGameUIManager* GetMainGameUIManager() const;
    GameOverPopup* GetGameOverPopup() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void GiftTimer();
};
