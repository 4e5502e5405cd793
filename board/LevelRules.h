// A level as a value, and the one way it changes by a move: Apply(state, move) returns the new
// state and what happened, in the order a player sees it, for the scene to show. The state is
// what a save stores: the board after the move, the score with every point of it, and when the
// move leaves no pair, how the level ends.
#pragma once
#include "board/BoardRules.h"
#include "items/ItemRules.h"

namespace rules {

constexpr int kMaxScore = 2'000'000'000;  // what a saved record may hold; scores stop there
constexpr int kMaxLevel = 10'000;          // likewise: the last level is played again once won

// value + add, stopping at cap (and at the int limits).
int AddCapped(int value, int add, int cap);

struct LevelState {
    enum class Phase { Playing, Won, Lost };
    Board board;
    bool placed = false;  // the build has put the level's board down
    int level = 0;
    int target = 0;
    int score = 0;          // everything scored, whether or not it has reached the display yet
    int originalScore = 0;  // the score the attempt began with: a lost level goes back to it
    int owed = 0;           // points in `score` still on their way to the display
    int attempt = 0;
    Phase phase = Phase::Playing;
    int reward = kLevelReward;  // the level-end reward, once the level has ended
    bool Ended() const { return phase != Phase::Playing; }
};

struct Move {
    enum class Kind { Tap, Bomb, SwitchColour, Shuffle };
    Kind kind = Kind::Tap;
    Cell cell{};
    int color = 0;  // the colour switch's new colour
};

struct Outcome {
    bool acted = false;      // false: the move does nothing (a lone block, an empty cell)
    LevelState state;        // the level after the move
    CellList group;          // a tap: its group in search order; the bomb: its area, sorted
    CellList destroyOrder;   // the cleared blocks in the order they go
    bool lightning = false;  // the group clears with the lightning
    int points = 0;          // what the clear adds to the score
    Refresh refresh;         // a clear: the board after the falls, and after closing columns
    ShuffleResult shuffle;   // the shuffle's board, and whether it found a move
    bool dead = false;       // no pair left: the level ends with the sweep
    CellList sweepOrder;     // the left-over blocks in the order the sweep takes them
    std::array<int, 10> rewardSteps{};  // the reward as it stands after each of the first ten swept blocks
    bool won = false;        // with the level-end reward the score reaches the target
};

Outcome Apply(const LevelState& state, const Move& move, fw::Random& random);

// Where a continued game resumes from this level: the level itself on its board while it is
// played (no board before one is placed), the next level with the score and no board once won
// (the last level again), the level again from its starting score once lost.
struct ResumePoint {
    int level = 0;
    int score = 0;
    bool keepsBoard = false;  // the board below is the one to continue on
    Board board;
};
ResumePoint ResumeFrom(const LevelState& state);
// The level-end of a board with no pair left (also a saved board continued in that state).
void EndLevel(Outcome& out);

}  // namespace rules
