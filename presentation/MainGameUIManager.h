// The in-game screen. Its layout comes with the HUD; the board already hands it item taps.
#pragma once
#include "platform/core/Object.h"

class Cube;

class MainGameUIManager : public fw::Component {
public:
    // A block tapped while the bomb (1) or the colour switch (2) waits for its target.
    void SwitchItem1Popup(bool state, Cube* cube);
    void SwitchItem2Popup(bool state, Cube* cube);
    // The score display pulses when a star arrives.
    void ScoreScale();
};
