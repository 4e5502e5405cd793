// The views' side of the controller's events: opens, updates and closes the screens, runs the
// board's shows on the level, and attaches the board's view and the keyboard. Added by the scene
// assembly right after the controller, on its object; it decides nothing itself.
#pragma once
#include "platform/core/Object.h"

class GameViews : public fw::Component {
protected:
    void Awake() override;
};
