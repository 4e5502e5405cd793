// The tap's road: the depth-first group search and the two clearing sequences.
#include <algorithm>

#include "audio/AudioManager.h"
#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "platform/core/Pool.h"
#include "presentation/BonusPopup.h"
#include "presentation/Effect_Lightning.h"
#include "support/Tools.h"

// Turns a tap into a clear. SearchGroup floods outwards from the tapped block into the shared
// `result`, and FindNearByCubes picks a sequence by group size. Either sequence commits the clear
// first, then destroys the blocks and hands over to ReFreshCubeList. That last step reads `result`
// again, so no other search may replace it in between.
static bool Contains(const CubeList& list, const Cube* c) { return std::find(list.begin(), list.end(), c) != list.end(); }

std::vector<int> CubeManager::Colours(const CubeList& list) {
    std::vector<int> out;
    for (const Cube* c : list) out.push_back(c->color);
    return out;
}

CubeList CubeManager::FindAroundCubes(const Cube* cube) const {
    CubeList found;
    const int cells[4][2] = {{cube->row - 1, cube->column},   // below
                             {cube->row, cube->column - 1},   // left
                             {cube->row, cube->column + 1},   // right
                             {cube->row + 1, cube->column}};  // above
    for (auto& cell : cells) {
        for (Cube* c : AllCubeList) {
            if (c->row == cell[0] && c->column == cell[1]) {
                if (c->color == cube->color) found.push_back(c);
                // A cell holds one block, so the scan can stop even when the colour differs.
                break;
            }
        }
    }
    return found;
}

void CubeManager::LoopFindNearByCubes(Cube* cube) {
    if (Contains(searchDone, cube)) return;
    const CubeList around = FindAroundCubes(cube);
    // Marked before the recursion: two neighbours of one colour find each other, and would
    // otherwise call back and forth without end.
    searchDone.push_back(cube);
    for (Cube* x : around) {
        // In a 2x2 square a block is reached from two sides, so it may be listed already.
        if (!Contains(*result, x)) result->push_back(x);
        LoopFindNearByCubes(x);
    }
}

void CubeManager::SortNearByCubes(CubeList& list) {
    sortedResult = &list;
    std::sort(list.begin(), list.end(), cubeComparer);
}

CubeListPtr CubeManager::SearchGroup(Cube* cube) {
    // A new list for each search, so groups kept from earlier ones, such as the hint's, stay
    // intact. It starts with the block itself: a lone block gives size 1, not 0.
    result = std::make_shared<CubeList>(CubeList{cube});
    searchDone.clear();
    LoopFindNearByCubes(cube);
    return result;
}

fw::Sequence CubeManager::FindNearByCubes(Cube* cube) {
    SearchGroup(cube);
    const int n = static_cast<int>(result->size());
    // Leaves before the hint or the board is touched, so tapping a lone block changes nothing.
    if (n < 2) co_return;

    GameManager* gm = GameManager::Instance();
    Level::Hold hold = gm->level->HoldBoard();
    // Keeps the hint off during the clear; ReFreshCubeList starts its clock again.
    promptStartTime = 0;
    StopPrompt();
    if (n > 2) BonusPopup::ShowBonusPopup(false, *result);
    gm->audioManager->PlayAudio(n >= 5   ? Audio_Type_Enum::Audio_Type_Clear3
                                : n >= 3 ? Audio_Type_Enum::Audio_Type_Clear2
                                         : Audio_Type_Enum::Audio_Type_Clear1);
    // The level owns the clear: the tapped block goes back to the pool during it.
    if (n > 8) co_await gm->level->Run(Lightning(result));
    else co_await gm->level->Run(Normal(result));
}

// From its first step the group is as good as cleared: a save shows the board without it and
// counts its points, which the stars then deliver one by one.
void CubeManager::CommitClear(const CubeListPtr& list) {
    pendingClear = list;
    GameManager::Instance()->level->Owe(Tools::CalcBombTotalScore(Colours(DestroyOrder(*list))));
}

fw::Sequence CubeManager::Normal(CubeListPtr list) {
    Level::Hold hold = GameManager::Instance()->level->HoldBoard();
    // Sorted before the commit, so that the score and the loop below work from the same order.
    SortNearByCubes(*list);
    CommitClear(list);
    const int n = static_cast<int>(list->size());
    // With n = 3 the indexes run 2, 1, 0, one block every 0.02 seconds.
    for (int k = 0; k < n; ++k) {
        (*list)[n - 1 - k]->Destroy(k, false);  // top row first, left to right
        co_await fw::Wait(0.02);
    }
    co_await fw::Wait(0.5);
    GameManager::Instance()->level->Run(ReFreshCubeList(result));
}

fw::Sequence CubeManager::Lightning(CubeListPtr list) {
    Level::Hold hold = GameManager::Instance()->level->HoldBoard();
    CommitClear(list);
    // The distinct rows and columns the group touches, each listed once.
    std::vector<int> rows, columns;
    for (Cube* c : *list) {
        if (std::find(rows.begin(), rows.end(), c->row) == rows.end()) rows.push_back(c->row);
        if (std::find(columns.begin(), columns.end(), c->column) == columns.end()) columns.push_back(c->column);
    }
    GameManager* gm = GameManager::Instance();
    auto strike = [gm](fw::Vec3 pos, bool horizontal) {
        if (fw::SceneObject* fx = gm->uiSpawnPool->Spawn("Effect_Lightning"))
            if (auto* bolt = fx->GetComponent<Effect_Lightning>()) bolt->Build(pos, horizontal);
    };
    // Bolts follow the direction that needs more of them: 2 rows by 5 columns gives five bolts,
    // one a column. A tie, such as 3 by 3, strikes along the rows.
    if (rows.size() < columns.size()) {
        // Cells are 70 apart, so columns 0 to 9 lie at -315 to 315.
        for (int c : columns) strike({70.f * c - 315, -37, 0}, false);
    } else {
        for (int r : rows) strike({0, 70.f * r - 411, 0}, true);
    }
    co_await fw::Wait(0.75);
    const int n = static_cast<int>(list->size());
    // No wait between blocks here, unlike Normal: the whole group is told to go in one frame.
    for (int k = 0; k < n; ++k) (*list)[n - 1 - k]->Destroy(k, false);
    co_await fw::Wait(0.5);
    gm->level->Run(ReFreshCubeList(result));
}
