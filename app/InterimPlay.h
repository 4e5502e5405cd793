// Plays level after level until the menus and popups exist: level 1 at start, the next level
// when a settled level reached its target (its level-end reward counted in), level 1 again
// otherwise; a plain line at the top shows level, target and score.
#pragma once
#include "platform/core/Widgets.h"

class InterimPlay : public fw::Component {
public:
    // The level-end reward for the blocks left on a dead board: 380 less for each of the first ten.
    static int RewardFor(int blocksLeft);

protected:
    void Start() override;
    void Update() override;

private:
    void ShowHud();
    fw::SequenceRef build_;
    fw::SymbolLabel* level_ = nullptr;
    fw::SymbolLabel* target_ = nullptr;
    fw::SymbolLabel* score_ = nullptr;
    bool sawGameOver_ = false;
    int reward_ = 0;
};
