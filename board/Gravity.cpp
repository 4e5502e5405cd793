// After a clear: take the cleared blocks off the lists, let blocks fall, close empty columns
// towards the left, and test whether a move is left.
#include <algorithm>
#include <map>

#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "support/MyDebug.h"

// Takes a clear from its last destroyed block to a settled board. ReFreshCubeList drops the blocks
// of `result` from the shared lists, renumbers the others from their places in the column lists,
// and then tests whether the level goes on. SettledBoard works out the same end position as plain
// values, leaving the live blocks alone, so it also answers while a clear is still running.
template <class T>
static void RemoveFirst(std::vector<T>& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

void CubeManager::RemoveFromLists(const CubeList& gone) {
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        Cube* c = *it;
        RemoveFirst(AllCubeList, c);
        RemoveFirst(AllCubeDataList, &c->cubeData);
        if (c->row >= 0 && c->row < static_cast<int>(RowCubeList.size())) RemoveFirst(RowCubeList[c->row], c);
        if (c->column >= 0 && c->column < static_cast<int>(ColumnCubeList.size())) RemoveFirst(ColumnCubeList[c->column], c);
    }
    // Walks backwards so that an erase shifts only rows already looked at. Empty columns stay in
    // the list here, because CloseColumns still has to find and report them.
    for (int i = static_cast<int>(RowCubeList.size()) - 1; i >= 0; --i)
        if (RowCubeList[i].empty()) RowCubeList.erase(RowCubeList.begin() + i);
}

void CubeManager::Fall() {
    // Each column list is bottom first, so a block's place in it is its row.
    for (auto& col : ColumnCubeList) {
        // With rows 2 and 3 cleared, the blocks at rows 4 and 5 now stand at places 2 and 3 and
        // take those rows. The block and its cubeData must change together.
        for (int k = 0; k < static_cast<int>(col.size()); ++k) {
            Cube* b = col[k];
            if (b->row != k) {
                b->originalRow = b->row;
                b->row = k;
                b->cubeData.row = k;
            }
        }
    }
}

// True when a column was dropped.
bool CubeManager::CloseColumns() {
    bool dropped = false;
    for (int i = static_cast<int>(ColumnCubeList.size()) - 1; i >= 0; --i) {
        if (ColumnCubeList[i].empty()) {
            ColumnCubeList.erase(ColumnCubeList.begin() + i);
            dropped = true;
        }
    }
    // If column 2 was dropped, the old column 3 now stands at index 2, so its blocks go from
    // column 3 to 2.
    for (int k = 0; k < static_cast<int>(ColumnCubeList.size()); ++k) {
        for (Cube* b : ColumnCubeList[k]) {
            if (b->column != k) {
                b->originalColumn = b->column;
                b->column = k;
                b->cubeData.column = k;
            }
        }
    }
    return dropped;
}

fw::Sequence CubeManager::ReFreshCubeList(CubeListPtr /*list*/) {
    // Lives until the sequence ends, so the hold spans both waits.
    Level::Hold hold = GameManager::Instance()->level->HoldBoard();
    RemoveFromLists(*result);
    Fall();
    for (Cube* b : AllCubeList) b->RefreshPosition(false);
    co_await fw::Wait(0.16);

    if (CloseColumns()) {
        for (Cube* b : AllCubeList) b->RefreshPosition(false);
        co_await fw::Wait(0.16);
    }
    // The lists no longer contain the cleared blocks, so SettledBoard has nothing left to filter
    // out.
    pendingClear.reset();
    CheckAvailableCubes(false);
    // A start time other than 0 arms the hint again; the tap had set it to 0.
    promptStartTime = static_cast<float>(Now());
}

bool CubeManager::HasMove(const std::vector<CubeData>& board) {
    // 0 marks an empty cell, which the test below never pairs.
    int grid[10][10] = {};
    for (const CubeData& d : board)
        if (d.row >= 0 && d.row < 10 && d.column >= 0 && d.column < 10) grid[d.row][d.column] = d.color;
    // Looking up and right is enough: a pair in columns 4 and 5 is found from column 4.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            if (grid[r][c] != 0 && ((r < 9 && grid[r + 1][c] == grid[r][c]) || (c < 9 && grid[r][c + 1] == grid[r][c])))
                return true;
    return false;
}

std::vector<CubeData> CubeManager::SettledBoard() const {
    std::vector<const Cube*> kept;
    for (const Cube* c : AllCubeList)
        if (!pendingClear || std::find(pendingClear->begin(), pendingClear->end(), c) == pendingClear->end()) kept.push_back(c);
    // Rows close up within each column, then empty columns close up towards the left.
    std::map<int, std::vector<const Cube*>> columns;
    for (const Cube* c : kept) columns[c->column].push_back(c);
    std::map<const Cube*, std::pair<int, int>> cell;
    int newColumn = 0;
    // The map runs in ascending column order, so with columns 0, 2 and 5 still occupied, newColumn
    // gives them 0, 1 and 2.
    for (auto& [column, blocks] : columns) {
        std::stable_sort(blocks.begin(), blocks.end(), [](const Cube* a, const Cube* b) { return a->row < b->row; });
        for (int r = 0; r < static_cast<int>(blocks.size()); ++r) cell[blocks[r]] = {r, newColumn};
        ++newColumn;
    }
    std::vector<CubeData> out;
    for (const Cube* c : kept) {
        // A colour switch still in progress counts as done.
        const int color = pendingSwitchCube.is(c) ? pendingSwitchColor : c->color;
        out.push_back({color, cell[c].first, cell[c].second});
    }
    return out;
}

bool CubeManager::CheckAvailableCubes(bool useitem3) {
    bool any = false;
    for (Cube* c : AllCubeList) {
        if (!FindAroundCubes(c).empty()) {
            any = true;
            break;
        }
    }
    // With useitem3 true the call only reports; with false, finding no pair ends the game and
    // starts the sweep.
    if (!any && !useitem3) {
        GameManager* gm = GameManager::Instance();
        gm->GameOver();
        gm->level->Run(ClearCube());
        MyDebug::Log("GameOver!");
    }
    return any;
}
