// The one persisted player record; the other parts change it in place, the save points store it.
// SaveManager stores the fields in this order: a new field goes at the end, with a new record
// version in SaveManager.cpp so that older records still load (the new field keeps its default).
#pragma once
#include <vector>

#include "board/CubeData.h"
#include "board/LevelRules.h"

struct GameData {
    int diamond = 0;
    int item1Count = 0;
    int item2Count = 0;
    int item3Count = 0;
    int lastLevel = 0;  // 0: nothing to continue
    int lastScore = 0;
    std::vector<CubeData> lastData;  // the board to continue, in board order; empty: a new board
    int highScore = 0;
    bool sound = true;
    bool music = true;

    // What the saved-record reader accepts: far past real play, and far enough below the int
    // limit that a clear, a level-end reward or a grant cannot wrap. Grants stop at them.
    static constexpr int maxDiamond = 1'000'000'000;
    static constexpr int maxItemCount = 1'000'000;
    static constexpr int maxLevel = rules::kMaxLevel;
    static constexpr int maxScore = rules::kMaxScore;

    bool operator==(const GameData&) const = default;
};
