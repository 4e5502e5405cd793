// Building a level's board: restore a saved board block by block, or generate a new one.
#include <cmath>
#include <set>
#include <string>

#include "board/CubeManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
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
        if (r.row != height[r.column])
            return "the block at row " + std::to_string(r.row) + " column " + std::to_string(r.column) + " floats";
        ++height[r.column];
    }
    if (records.size() > 100) return "more than 100 records";
    for (int c = 1; c < 10; ++c)
        if (height[c] > 0 && height[c - 1] == 0)
            return "column " + std::to_string(c) + " stands right of an empty column";
    return {};
}

fw::Sequence CubeManager::InitCubeList() {
    GameManager* gm = GameManager::Instance();
    // Held from the start, not only once blocks exist: nothing may act on a board being built.
    gm->level->HoldBuild();
    co_await fw::Wait(0.25);
    Reset();  // anything still listed goes back to the pool, never left drawn
    cubeComparer = CubeComparer();
    promptStartTime = 0;
    // A copy: restoring reuses pooled blocks, which must never touch the saved snapshot.
    const std::vector<CubeData> saved = gm->gameData.lastData;
    if (!GameManager::newGame && !saved.empty()) {
        const std::string fault = ValidateSavedBoard(saved);
        if (fault.empty()) {
            RestoreBoard(saved);
            boardPlaced = true;
            co_return;
        }
        // A damaged save gets a fresh board for the same level rather than a broken one.
        MyDebug::Log("saved board not restored: " + fault);
        gm->gameData.lastData.clear();
    }
    GenerateBoard();
    boardPlaced = true;
    CubeGroupStatistics();
}

void CubeManager::RestoreBoard(const std::vector<CubeData>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        const CubeData& r = records[i];
        if (Cube* c = Cube::Create(static_cast<int>(i) + 1, r.color, r.row, r.column)) AddToBoard(c);
    }
}

// One pick, weighted by the counts still to place (which add up to 100 - placed).
int CubeManager::PickColour() {
    GameManager* gm = GameManager::Instance();
    const int k = static_cast<int>(AllCubeList.size());
    const int random = Rand().Range(1, 100 - k + 1);
    int color = 0, temp = 0;
    for (int i = 0; i < 5; ++i) {
        temp += gm->cubeColorList[i];
        if (temp >= random) {
            color = i;
            break;
        }
    }
    return color + 1;
}

// A redraw keeps whatever it gets; there is never a second one.
int CubeManager::RedrawWithProbability(int picked, float p) {
    return Rand().Range(0.f, 1.f) <= p ? PickColour() : picked;
}

float CubeManager::RedrawProbability(int c, int left, int below) const {
    const auto& tendency = GameManager::Instance()->cubeColorRandomList;
    const float tL = tendency[left - 1], tB = tendency[below - 1];
    const float V = std::fabs(tL), U = std::fabs(tB);
    const bool eqL = c == left, eqB = c == below;
    const bool objectsL = (tL < 0 && eqL) || (tL > 0 && !eqL);
    const bool objectsB = (tB < 0 && eqB) || (tB > 0 && !eqB);
    if (objectsL && objectsB) return U + V - U * V;  // either of two independent tests
    // The single objections that count; any other combination lets the pick stand.
    if (objectsL && tB < 0 && !eqB) return V;
    if (objectsB && tL < 0 && !eqL) return U;
    return 0;
}

void CubeManager::GenerateBoard() {
    GameManager* gm = GameManager::Instance();
    auto place = [&](int index, int color) {
        if (Cube* c = Cube::Create(index, color, -1, -1)) AddToBoard(c);
        --gm->cubeColorList[color - 1];
    };
    place(1, Rand().Range(1, 6));  // the first colour is uniform, not weighted
    for (int index = 2; index <= 100; ++index) {
        int c = PickColour();
        const int column = (index - 1) % 10;
        const auto& tendency = gm->cubeColorRandomList;
        if (index <= 10) {
            const int left = AllCubeList[index - 2]->color;
            const float t = tendency[c - 1];  // the picked colour's own tendency
            if (c == left && t < 0) c = RedrawWithProbability(c, -t);
            else if (c != left && t > 0) c = RedrawWithProbability(c, t);
        } else if (column == 0) {
            const int below = AllCubeList[index - 11]->color;
            const float t = tendency[below - 1];
            if (c == below && t < 0) c = RedrawWithProbability(c, -t);
            else if (c != below && t > 0) c = RedrawWithProbability(c, t);
        } else {
            const float p = RedrawProbability(c, AllCubeList[index - 2]->color, AllCubeList[index - 11]->color);
            if (p != 0) c = RedrawWithProbability(c, p);
        }
        place(index, c);
    }
}
