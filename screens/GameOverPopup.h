// The level-end popup. Its screen comes with the game's popups; the sweep already steps it.
#pragma once
#include "platform/core/Object.h"

class GameOverPopup : public fw::Component {
public:
    // One step of the level-end reward count-down.
    void UpdateRewardScore();
};
