// The board on screen: the blocks of the level's board in board order, and the timed sequences
// that show what the rules decided (the build's drop-in, a clear, the refresh with its falls
// and column closing, the items, the sweep) with the game's timings, plus the hint's pulse.
// It decides nothing: every move goes to the level, whose outcome it then shows. Lives on the
// game controller's object; the blocks it lists belong to the block pool.
#pragma once
#include <memory>
#include <vector>

#include "board/LevelRules.h"
#include "platform/core/Sequence.h"
#include "presentation/Cube.h"

using CubeList = std::vector<Cube*>;
// Lists that sequences hand on and keep (the hinted group) are shared, so a running sequence
// keeps its list even when the field is given a new one.
using CubeListPtr = std::shared_ptr<CubeList>;
using OutcomePtr = std::shared_ptr<const rules::Outcome>;

class CubeManager : public fw::Component {
public:
    CubeList AllCubeList;  // the blocks shown, in board order
    float promptStartTime = 0;  // the hint timer; 0 means off
    CubeListPtr promptCubeList;  // the group the hint pulses
    fw::Color cubeColorValueList[5];

    CubeManager();

    // Block model: the last block of a build has landed.
    void GameStart();
    // A finger on a block: the level's move, shown.
    fw::Sequence FindNearByCubes(Cube* cube);
    fw::Sequence Normal(OutcomePtr out);
    fw::Sequence Lightning(OutcomePtr out);
    fw::Sequence ReFreshCubeList(OutcomePtr out);
    // The hint
    void StartPrompt();
    void StopPrompt();
    // While held (the pause popup is open) the hint neither pulses nor counts down; released, it
    // goes on where it was. Holds nest.
    void HoldPrompt();
    void ReleasePrompt();
    void CubeGroupStatistics();
    // Items
    void Bomb(Cube* cube);
    // An item that takes one block, confirmed on `cube`: its clear as the level decides it.
    void Strike(rules::Move::Kind kind, Cube* cube);
    fw::Sequence SwitchColor(int color);
    fw::Sequence Random();
    // The show of an item that acts at once, without a target.
    fw::Sequence ShowMove(rules::Move::Kind kind);
    // Build, sweep and reset
    fw::Sequence InitCubeList();
    fw::Sequence ClearCube(OutcomePtr out);
    // A board with no pair left ends the level now (a continued one, a board put down by a
    // test or the driver): false when a pair is left.
    bool EndIfNoMove();
    void Reset();

    // The block chosen for the armed item, or null.
    Cube* ArmedCube() const;
    // The block shown in `cell`, or null.
    Cube* CubeAt(Cell cell) const;
    CubeList CubesAt(const CellList& cells) const;
    // The board as the blocks show it now (during a move it lags behind the level's).
    Board ShownBoard() const;

protected:
    void Update() override;

private:
    // A move's board reaches the blocks: their cells (with the previous ones) and the list order.
    void ShowBoard(const Board& board);
    // A move left no pair: the game-over popup and the sweep.
    void EndLevel(const OutcomePtr& out);
    int promptHolds_ = 0;
    double promptHeldAt_ = 0;
    float promptHeldStart_ = 0;  // the timer's start as the hold found it
    CubeListPtr promptHeldPulse_;  // the group that pulsed when the hold began
};
