#include "game/GameStatus.h"

#include <string>

#include "game/GameManager.h"
#include "game/Level.h"
#include "support/MyDebug.h"
#include "support/Tools.h"

void GameStatus::AddScore(int score) {
    currentScore = Tools::AddCapped(currentScore, score, GameData::maxScore);
    UpdateScoreEvent.Raise(currentScore);
    // Every addition at or above the target reports it, not only the first crossing.
    if (currentScore >= targetScore) GameManager::Instance()->GameCompleted();
}

void GameStatus::ReceiveDiamond(int diamond) {
    MyDebug::Log("ReceiveDiamond " + std::to_string(diamond));
    GameData& data = GameManager::Instance()->gameData;
    data.diamond = Tools::AddCapped(data.diamond, diamond, GameData::maxDiamond);
    UpdateDiamondEvent.Raise(data.diamond);
}

void GameStatus::UseDiamond(int diamond) {
    MyDebug::Log("UseDiamond " + std::to_string(diamond));
    GameData& data = GameManager::Instance()->gameData;
    data.diamond -= diamond;  // callers test the balance first
    UpdateDiamondEvent.Raise(data.diamond);
}

void GameStatus::NewGame() {
    GameManager* gm = GameManager::Instance();
    if (!GameManager::newGame) {
        currentLevel = gm->gameData.lastLevel;
        currentScore = gm->gameData.lastScore;
        targetScore = Tools::CalcTargetScoreByLevel(gm->gameData.lastLevel);
        if (currentScore >= targetScore) gm->GameCompleted();
    } else {
        currentLevel = gm->testLevel != 0 ? gm->testLevel : 1;
        targetScore = 1000;  // also for a test level
        currentScore = 0;
    }
    StartGame();
}

void GameStatus::NextLevel() {
    // The last level a record can hold is played again after it is won.
    if (currentLevel < GameData::maxLevel) ++currentLevel;
    targetScore = Tools::CalcTargetScoreByLevel(currentLevel);
    if (currentScore >= targetScore) GameManager::Instance()->GameCompleted();
    StartGame();
}

void GameStatus::Reborn() {
    currentScore = originalScore;
    targetScore = Tools::CalcTargetScoreByLevel(currentLevel);
    StartGame();
}

void GameStatus::StartGame() {
    currentGrade = rules::GradeOf(currentLevel);
    GameManager* gm = GameManager::Instance();
    if (!gm->testData) CalcCubeDistribution();
    else gm->cubeColorList = gm->testColors;  // a board build uses the counts up
    if (gm->testTendencySet) gm->cubeColorRandomList.fill(gm->testTendency);
    gameOverReward = kLevelReward;
    originalScore = currentScore;
    gm->level->StartValue(currentLevel, targetScore, currentScore);
}
