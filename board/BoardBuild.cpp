// Building a level's board: restore a saved board block by block, or generate a new one.
#include <set>
#include <string>

#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "support/MyDebug.h"

std::string CubeManager::ValidateSavedBoard(const std::vector<CubeData>& records) {
    std::set<std::pair<int, int>> cells;
    int height[10] = {};
    for (size_t i = 0; i < records.size(); ++i) {
        const CubeData& r = records[i];
        const std::string at = "record " + std::to_string(i);
        if (r.row < 0 || r.row > 9 || r.column < 0 || r.column > 9) return at + " lies outside the board";
        if (r.color < 1 || r.color > 5) return at + " has no colour";
        if (!cells.insert({r.row, r.column}).second) return at + " shares its cell";
        // Records list each column bottom first; anything else leaves a gap or a wrong order.
        if (r.row != height[r.column]) return at + " leaves a gap in column " + std::to_string(r.column);
        ++height[r.column];
    }
    if (records.size() > 100) return "more than 100 records";
    for (int c = 1; c < 10; ++c)
        if (height[c] > 0 && height[c - 1] == 0) return "column " + std::to_string(c - 1) + " is empty";
    return {};
}

fw::Sequence CubeManager::InitCubeList() {
    co_await fw::Wait(0.25);
    GameManager* gm = GameManager::Instance();
    GameManager::cubeIsMoving = true;
    EmptyLists();
    cubeComparer = CubeComparer();
    promptStartTime = 0;
    // A copy: restoring reuses pooled blocks, which must never touch the saved snapshot.
    const std::vector<CubeData> saved = gm->gameData.lastData;
    if (!GameManager::newGame && !saved.empty()) {
        const std::string fault = ValidateSavedBoard(saved);
        if (fault.empty()) {
            RestoreBoard(saved);
            co_return;
        }
        // A damaged save gets a fresh board for the same level rather than a broken one.
        MyDebug::Log("saved board not restored: " + fault);
        gm->gameData.lastData.clear();
    }
    GenerateBoard();
    CubeGroupStatistics();
}

void CubeManager::RestoreBoard(const std::vector<CubeData>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        const CubeData& r = records[i];
        if (Cube* c = Cube::Create(static_cast<int>(i) + 1, r.color, r.row, r.column)) AddToBoard(c);
    }
}

void CubeManager::GenerateBoard() {
    for (int index = 1; index <= 100; ++index) {
        const int color = Rand().Range(1, 6);
        if (Cube* c = Cube::Create(index, color, -1, -1)) AddToBoard(c);
    }
}
