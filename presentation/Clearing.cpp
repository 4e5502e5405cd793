// The tap's road on screen: the clear the level decided (normal or lightning), the refresh
// with its falls and column closing, and the sweep of a board with no pair left.
#include <algorithm>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "platform/core/Pool.h"
#include "presentation/BonusPopup.h"
#include "presentation/CubeManager.h"
#include "presentation/Effect_Lightning.h"
#include "screens/GameOverPopup.h"
#include "support/MyDebug.h"

fw::Sequence CubeManager::FindNearByCubes(Cube* cube) {
    GameManager* gm = GameManager::Instance();
    OutcomePtr out = gm->level->Play({rules::Move::Kind::Tap, cube->cell()});
    if (!out->acted) co_return;  // a lone block does nothing
    const int n = out->group.size();
    Level::Hold hold = gm->level->HoldBoard();
    promptStartTime = 0;
    StopPrompt();
    if (n > 2) BonusPopup::ShowBonusPopup(false, CubesAt(out->group));
    gm->audioManager->PlayAudio(n >= 5   ? Audio_Type_Enum::Audio_Type_Clear3
                                : n >= 3 ? Audio_Type_Enum::Audio_Type_Clear2
                                         : Audio_Type_Enum::Audio_Type_Clear1);
    // The level owns the clear: the tapped block goes back to the pool during it.
    if (out->lightning) co_await gm->level->Run(Lightning(out));
    else co_await gm->level->Run(Normal(out));
}

fw::Sequence CubeManager::Normal(OutcomePtr out) {
    Level::Hold hold = GameManager::Instance()->level->HoldBoard();
    const CubeList gone = CubesAt(out->destroyOrder);  // top row first, left to right
    for (int k = 0; k < static_cast<int>(gone.size()); ++k) {
        gone[static_cast<size_t>(k)]->Destroy(k, false);
        co_await fw::Wait(0.02);
    }
    co_await fw::Wait(0.5);
    GameManager::Instance()->level->Run(ReFreshCubeList(out));
}

fw::Sequence CubeManager::Lightning(OutcomePtr out) {
    Level::Hold hold = GameManager::Instance()->level->HoldBoard();
    // A bolt along each row the group covers, or each column when it covers fewer of those.
    std::vector<int> rows, columns;
    for (const Cell& c : out->group) {
        if (std::find(rows.begin(), rows.end(), c.row) == rows.end()) rows.push_back(c.row);
        if (std::find(columns.begin(), columns.end(), c.column) == columns.end()) columns.push_back(c.column);
    }
    GameManager* gm = GameManager::Instance();
    auto strike = [gm](fw::Vec3 pos, bool horizontal) {
        if (fw::SceneObject* fx = gm->uiSpawnPool->Spawn("Effect_Lightning"))
            if (auto* bolt = fx->GetComponent<Effect_Lightning>()) bolt->Build(pos, horizontal);
    };
    if (rows.size() < columns.size()) {
        for (int c : columns) strike({70.f * c - 315, -37, 0}, false);
    } else {
        for (int r : rows) strike({0, 70.f * r - 411, 0}, true);
    }
    const CubeList gone = CubesAt(out->destroyOrder);
    Cube::ExpectEffects(gone, false);  // they all go in one frame, after the bolts
    co_await fw::Wait(0.75);
    for (int k = 0; k < static_cast<int>(gone.size()); ++k) gone[static_cast<size_t>(k)]->Destroy(k, false);
    co_await fw::Wait(0.5);
    gm->level->Run(ReFreshCubeList(out));
}

fw::Sequence CubeManager::ReFreshCubeList(OutcomePtr out) {
    Level::Hold hold = GameManager::Instance()->level->HoldBoard();
    ShowBoard(out->refresh.fallen);
    for (Cube* b : AllCubeList) b->RefreshPosition(false);
    co_await fw::Wait(0.16);
    if (out->refresh.columnsClosed) {
        ShowBoard(out->refresh.closed);
        for (Cube* b : AllCubeList) b->RefreshPosition(false);
        co_await fw::Wait(0.16);
    }
    if (out->dead) EndLevel(out);
    promptStartTime = static_cast<float>(Now());
}

void CubeManager::EndLevel(const OutcomePtr& out) {
    GameManager* gm = GameManager::Instance();
    gm->GameOver();
    gm->level->Run(ClearCube(out));
    MyDebug::Log("GameOver!");
}

fw::Sequence CubeManager::ClearCube(OutcomePtr out) {
    GameManager* gm = GameManager::Instance();
    // The blocks as they stand: the lists keep the dead board as it was while it is swept.
    const CubeList board = CubesAt(out->sweepOrder);
    const int n = static_cast<int>(board.size());
    // All after the tenth vanish in one frame, 1.5 s from now.
    if (n > 10) Cube::ExpectEffects(board, true);
    for (int k = 0; k < n; ++k) {
        board[static_cast<size_t>(k)]->Destroy(k, true);
        // Only the first ten go one by one; the rest vanish together.
        if (k < 10) {
            gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_Clear1);
            gm->Shake(0.1f, 2.5f);
            if (GameOverPopup* popup = gm->gameOverPopup.get()) popup->UpdateRewardScore(out->rewardSteps[static_cast<size_t>(k)]);
            co_await fw::Wait(0.15);
        }
    }
    gm->audioManager->PlayAudio(Audio_Type_Enum::Audio_Type_Clear1);
    gm->Shake(0.1f, 2.5f);
    co_await fw::Wait(1.0);
    gm->Settle();
}
