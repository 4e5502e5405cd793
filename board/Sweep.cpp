// The end-of-level sweep of the blocks left on a dead board, and the board reset.
#include "audio/AudioManager.h"
#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "platform/core/Pool.h"
#include "screens/GameOverPopup.h"

fw::Sequence CubeManager::ClearCube() {
    GameManager* gm = GameManager::Instance();
    int count = 0;
    // A copy: the lists keep the dead board as it was, which is what a save during the sweep
    // stores, and the sweep never reads a list someone else empties.
    CubeList board = AllCubeList;
    SortNearByCubes(board);
    const int n = static_cast<int>(board.size());
    for (int k = 0; k < n; ++k) {
        board[n - 1 - k]->Destroy(k, true);
        ++count;
        // Only the first ten go one by one; the rest vanish together.
        if (count <= 10) {
            gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_Clear1);
            gm->Shake(0.1f, 2.5f);
            if (GameOverPopup* popup = gm->gameOverPopup.get()) popup->UpdateRewardScore();
            co_await fw::Wait(0.15);
        }
    }
    gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_Clear1);
    gm->Shake(0.1f, 2.5f);
    co_await fw::Wait(1.0);
    gm->Settle();
}

void CubeManager::Reset() {
    GameManager* gm = GameManager::Instance();
    for (Cube* c : AllCubeList) gm->cubeSpawnPool->Despawn(c->gameObject());
    EmptyLists();
    promptStartTime = 0;
    boardPlaced = false;
    pendingClear.reset();
    pendingSwitchCube.reset();
    pendingSwitchColor = 0;
}
