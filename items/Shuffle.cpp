// The shuffle: every block to a random cell, every column keeping its height, again and again
// until a move exists. The passes are made at once and the blocks move once, to where the
// shuffle ends, so the board is never left between two passes.
#include <set>

#include "audio/AudioManager.h"
#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "items/ItemTable.h"
#include "presentation/MainGameUIManager.h"
#include "support/MyDebug.h"
#include "support/Tools.h"

void CubeManager::ShufflePass() {
    const CubeList shuffled = Tools::RandomList(AllCubeList, Rand());
    std::vector<size_t> heights;
    for (const CubeList& col : ColumnCubeList) heights.push_back(col.size());
    EmptyLists();
    size_t column = 0;
    for (Cube* b : shuffled) {
        while (column < heights.size() && ColumnCubeList[column].size() >= heights[column]) ++column;
        if (column >= ColumnCubeList.size()) break;  // heights always add up to the blocks
        AllCubeList.push_back(b);
        AllCubeDataList.push_back(&b->cubeData);
        ColumnCubeList[column].push_back(b);
    }
    for (int c = 0; c < static_cast<int>(ColumnCubeList.size()); ++c) {
        for (int p = 0; p < static_cast<int>(ColumnCubeList[c].size()); ++p) {
            Cube* b = ColumnCubeList[c][p];
            if (b->row != p) {
                b->originalRow = b->row;
                b->row = p;
                b->cubeData.row = p;
            }
            if (b->column != c) {
                b->originalColumn = b->column;
                b->column = c;
                b->cubeData.column = c;
            }
            RowCubeList[p].push_back(b);
        }
    }
    for (int i = static_cast<int>(RowCubeList.size()) - 1; i >= 0; --i)
        if (RowCubeList[i].empty()) RowCubeList.erase(RowCubeList.begin() + i);
    for (int i = static_cast<int>(ColumnCubeList.size()) - 1; i >= 0; --i)
        if (ColumnCubeList[i].empty()) ColumnCubeList.erase(ColumnCubeList.begin() + i);
}

// Any shape of two or more blocks has two adjacent cells, so only a board whose colours are
// all different can never get a move.
bool CubeManager::AnyArrangementHasAMove() const {
    std::set<int> seen;
    for (const Cube* c : AllCubeList)
        if (!seen.insert(c->color).second) return true;
    return false;
}

fw::Sequence CubeManager::Random() {
    GameManager* gm = GameManager::Instance();
    Level::Hold hold = gm->level->HoldBoard();
    gm->audioManager->PlayAudio(kItems[2].sound);
    StopPrompt();
    bool moves = false;
    for (;;) {
        ShufflePass();
        if ((moves = CheckAvailableCubes(true))) break;
        if (!AnyArrangementHasAMove()) {
            MyDebug::Log("shuffle: no arrangement has a move");
            break;
        }
    }
    for (Cube* b : AllCubeList) b->RefreshPosition(true);
    co_await fw::Wait(0.5);
    promptStartTime = static_cast<float>(Now());
    if (MainGameUIManager* ui = gm->mainGameUIManager.get()) ui->DisableItemUsingEffect(3);
    hold.Release();
    // No arrangement has a move: the level ends as a dead board does.
    if (!moves) CheckAvailableCubes(false);
}
