// The popup shown once the score reaches the level's target; pooled, its entrance replays.
#pragma once
#include "screens/UIManagerBase.h"

class WinPopup : public UIManagerBase {
public:
    static fw::SceneObject* ShowWinPopup();

private:
    void Build();
};
