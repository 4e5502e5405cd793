// After a clear: take the cleared blocks off the lists, let blocks fall, close empty columns
// towards the left, and test whether a move is left.
#include <algorithm>

#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "support/MyDebug.h"

template <class T>
static void RemoveFirst(std::vector<T>& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

fw::Sequence CubeManager::ReFreshCubeList(CubeListPtr /*list*/) {
    for (auto it = result->rbegin(); it != result->rend(); ++it) {
        Cube* c = *it;
        RemoveFirst(AllCubeList, c);
        RemoveFirst(AllCubeDataList, &c->cubeData);
        if (c->row >= 0 && c->row < static_cast<int>(RowCubeList.size())) RemoveFirst(RowCubeList[c->row], c);
        if (c->column >= 0 && c->column < static_cast<int>(ColumnCubeList.size())) RemoveFirst(ColumnCubeList[c->column], c);
    }
    for (int i = static_cast<int>(RowCubeList.size()) - 1; i >= 0; --i)
        if (RowCubeList[i].empty()) RowCubeList.erase(RowCubeList.begin() + i);

    // Each column list is bottom first, so a block's place in it is its row.
    for (auto& col : ColumnCubeList) {
        for (int k = 0; k < static_cast<int>(col.size()); ++k) {
            Cube* b = col[k];
            if (b->row != k) {
                b->originalRow = b->row;
                b->row = k;
                b->cubeData.row = k;
            }
        }
    }
    for (Cube* b : AllCubeList) b->RefreshPosition(false);
    co_await fw::Wait(0.16);

    bool dropped = false;
    for (int i = static_cast<int>(ColumnCubeList.size()) - 1; i >= 0; --i) {
        if (ColumnCubeList[i].empty()) {
            ColumnCubeList.erase(ColumnCubeList.begin() + i);
            dropped = true;
        }
    }
    for (int k = 0; k < static_cast<int>(ColumnCubeList.size()); ++k) {
        for (Cube* b : ColumnCubeList[k]) {
            if (b->column != k) {
                b->originalColumn = b->column;
                b->column = k;
                b->cubeData.column = k;
            }
        }
    }
    if (dropped) {
        for (Cube* b : AllCubeList) b->RefreshPosition(false);
        co_await fw::Wait(0.16);
    }
    CheckAvailableCubes(false);
    GameManager::cubeIsMoving = false;
    promptStartTime = static_cast<float>(Now());
}

bool CubeManager::CheckAvailableCubes(bool useitem3) {
    bool any = false;
    for (Cube* c : AllCubeList) {
        if (!FindAroundCubes(c).empty()) {
            any = true;
            break;
        }
    }
    if (!any && !useitem3) {
        GameManager::Instance()->GameOver();
        StartSequence(ClearCube());
        MyDebug::Log("GameOver!");
    }
    return any;
}
