// The popup shown once the score reaches the level's target; pooled, its entrance replays.
// While the level goes on it says so, then settles into a small mark beside the HUD's target,
// so the combo tips that share its place over the board stay readable: it waits for a tip on
// screen to go before it comes in, and goes to its mark at once when a new tip comes.
#pragma once
#include "platform/core/Sequence.h"
#include "screens/UIManagerBase.h"

class WinPopup : public UIManagerBase {
public:
    enum class Phase { Waiting, Shown, Settling, Settled };

    // How long the banner stands over the still board while the level goes on.
    static constexpr double kShowSeconds = 2.2;
    static constexpr double kSettleSeconds = 0.45;

    WinPopup();
    static fw::SceneObject* ShowWinPopup();
    // A combo tip is coming in: a banner over the board goes to its mark now.
    void MakeWay();
    Phase phase() const { return phase_; }

private:
    void Build();
    fw::Sequence Play();
    void Enter();
    // The mark's place and size, in this popup's frame.
    fw::Vec3 MarkPlace();
    void Settled();
    static bool TipOnScreen();

    Phase phase_ = Phase::Waiting;
};
