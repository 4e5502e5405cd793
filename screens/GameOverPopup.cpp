#include "screens/GameOverPopup.h"

#include "game/GameManager.h"
#include "game/GameStatus.h"

void GameOverPopup::UpdateRewardScore() {
    GameStatus* status = GameManager::Instance()->gameStatus;
    if (status->gameOverReward > 0) status->gameOverReward -= 380;
}
