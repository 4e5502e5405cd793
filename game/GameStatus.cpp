#include "game/GameStatus.h"

#include <string>

#include "game/GameManager.h"
#include "support/MyDebug.h"

void GameStatus::AddScore(int score) {
    currentScore += score;
    UpdateScoreEvent.Raise(currentScore);
    // Every addition at or above the target reports it, not only the first crossing.
    if (currentScore >= targetScore) GameManager::Instance()->GameCompleted();
}

void GameStatus::ReceiveDiamond(int diamond) {
    MyDebug::Log("ReceiveDiamond " + std::to_string(diamond));
    GameData& data = GameManager::Instance()->gameData;
    data.diamond += diamond;
    UpdateDiamondEvent.Raise(data.diamond);
}

void GameStatus::UseDiamond(int diamond) {
    MyDebug::Log("UseDiamond " + std::to_string(diamond));
    GameData& data = GameManager::Instance()->gameData;
    data.diamond -= diamond;  // callers test the balance first
    UpdateDiamondEvent.Raise(data.diamond);
}
