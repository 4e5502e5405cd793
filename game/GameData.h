// The one persisted player record; the other parts change it in place, the save points store it.
#pragma once
#include <vector>

#include "board/CubeData.h"

struct GameData {
    int diamond = 0;
    int item1Count = 0;
    int item2Count = 0;
    int item3Count = 0;
    int lastLevel = 0;
    int lastScore = 0;
    std::vector<CubeData> lastData;
    int highScore = 0;
    bool sound = true;
    bool music = true;
};
