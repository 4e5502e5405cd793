// The end-of-level sweep of the blocks left on a dead board, and the board reset.
#include "audio/AudioManager.h"
#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "platform/core/Pool.h"
#include "screens/GameOverPopup.h"

fw::Sequence CubeManager::ClearCube() {
    GameManager* gm = GameManager::Instance();
    int count = 0;
    SortNearByCubes(AllCubeList);
    const int n = static_cast<int>(AllCubeList.size());
    for (int k = 0; k < n; ++k) {
        AllCubeList[n - 1 - k]->Destroy(k, true);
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
}
