// Apply: each kind of move on a level value, and how a level ends on a dead board.
#include <gtest/gtest.h>

#include <climits>

#include "BoardPictures.h"
#include "board/LevelRules.h"

namespace {

using namespace rules;
using Phase = LevelState::Phase;

// Score and originalScore start equal, so a test can tell the running score from the one the level
// began with. Owed and phase keep their LevelState defaults, which the tests below take to be 0
// and Playing. Placed must be true, because Apply ignores moves on a board that is still being
// built.
LevelState Level(const Board& board, int score = 1000, int target = 2500) {
    LevelState s;
    s.board = board;
    s.placed = true;
    s.level = 2;
    s.target = target;
    s.score = score;
    s.originalScore = score;
    s.attempt = 3;
    return s;
}

Move Tap(int row, int column) { return {Move::Kind::Tap, {row, column}, 0}; }
Move Bomb(int row, int column) { return {Move::Kind::Bomb, {row, column}, 0}; }
Move Switch(int row, int column, int color) { return {Move::Kind::SwitchColour, {row, column}, color}; }
Move Shuffle() { return {Move::Kind::Shuffle, {}, 0}; }

// Leaves a pair after any of the clears below.
const std::initializer_list<std::string> kPlay = {"GG..", "YRRB", "RRYB"};

// In kPlay the tap at (0, 0) takes four reds: (0, 0), (0, 1), (1, 1) and (1, 2). The expected
// group, order and board come from the rules' own functions, while the points and the final
// picture are written out by hand, so a mistake shared by Apply and its helpers still shows.
TEST(Apply, ATapClearsTheGroupAndOwesItsPoints) {
    fw::Random random(1);
    const LevelState before = Level(BoardOf(kPlay));
    const Outcome out = Apply(before, Tap(0, 0), random);
    ASSERT_TRUE(out.acted);
    EXPECT_EQ(Vec(out.group), Vec(Group(before.board, {0, 0})));
    EXPECT_EQ(Vec(out.destroyOrder), Vec(NormalDestroyOrder(out.group)));
    EXPECT_FALSE(out.lightning);
    // Each further block of the group is worth 10 more than the one before it, starting at 5, so
    // four blocks make 80.
    EXPECT_EQ(out.points, 5 + 15 + 25 + 35);
    EXPECT_EQ(out.state.score, 1080);
    EXPECT_EQ(out.state.owed, 80);
    EXPECT_EQ(out.refresh.closed, Settle(before.board, out.group).closed);
    EXPECT_EQ(out.state.board, out.refresh.closed);
    // Column 0 loses its bottom red, so its yellow and green drop one row. Column 1 loses two, so
    // its green falls to row 0.
    EXPECT_EQ(PictureOf(out.state.board, 3), Rows({"....", "G..B", "YGYB"}));
    EXPECT_FALSE(out.dead);
    EXPECT_EQ(out.state.phase, Phase::Playing);
    // The rest of the level stays as it was.
    EXPECT_EQ(out.state.target, 2500);
    EXPECT_EQ(out.state.originalScore, 1000);
    EXPECT_EQ(out.state.attempt, 3);
    EXPECT_EQ(out.state.level, 2);
    // What is still owed adds up: the blue pair, then the reward for the four left over.
    const Outcome next = Apply(out.state, Tap(0, 3), random);
    ASSERT_TRUE(next.acted);
    EXPECT_TRUE(next.dead);
    // The second tap leaves Y, G, Y and G with no pair. Each block left takes 380 off 3800, hence
    // 3800 - 4 * 380 = 2280, on top of the 80 not yet delivered and 20 for the pair.
    EXPECT_EQ(next.state.owed, 80 + 20 + 2280);
}

// Eight and nine reds sit on either side of the lightning limit. The row beneath alternates yellow
// and green, so nothing there joins the group and the tapped row alone sets its size.
TEST(Apply, NineOrMoreClearWithTheLightningFromTheLastFound) {
    fw::Random random(1);
    const struct {
        std::initializer_list<std::string> picture;
        bool lightning;
    } cases[] = {{{"RRRRRRRR", "YGYGYGYG"}, false}, {{"RRRRRRRRR", "YGYGYGYGY"}, true}};
    for (const auto& c : cases) {
        const LevelState before = Level(BoardOf(c.picture));
        const Outcome out = Apply(before, Tap(1, 0), random);
        ASSERT_TRUE(out.acted);
        EXPECT_EQ(out.lightning, c.lightning);
        const CellList g = Group(before.board, {1, 0});
        EXPECT_EQ(Vec(out.destroyOrder), Vec(c.lightning ? LightningDestroyOrder(g) : NormalDestroyOrder(g)));
        EXPECT_EQ(out.points, GroupValue(g.size(), 1));
    }
}

// A refused move must leave board, score, owed and phase as they were, and must not draw from the
// random source either, or later boards from the same seed would change. Colours run from 1 to 5,
// so 0 and 6 are refused, as is red on the red block at (0, 0).
TEST(Apply, MovesThatDoNothing) {
    fw::Random random(1);
    const LevelState playing = Level(BoardOf(kPlay));
    LevelState ended = playing;
    ended.phase = Phase::Won;
    LevelState building = playing;
    building.placed = false;
    const struct {
        const char* what;
        const LevelState& state;
        Move move;
    } cases[] = {
        {"a lone block", playing, Tap(1, 0)},
        {"an empty cell", playing, Tap(2, 3)},
        {"outside the board", playing, Tap(10, 0)},
        {"a bomb on an empty cell", playing, Bomb(2, 3)},
        {"a switch to the same colour", playing, Switch(0, 0, 1)},
        {"a switch to no colour", playing, Switch(0, 0, 0)},
        {"a switch to colour 6", playing, Switch(0, 0, 6)},
        {"a switch of an empty cell", playing, Switch(2, 3, 2)},
        {"a tap once the level has ended", ended, Tap(0, 0)},
        {"a shuffle once the level has ended", ended, Shuffle()},
        {"a tap while the board is being built", building, Tap(0, 0)},
    };
    for (const auto& c : cases) {
        // A copy taken before the move gives the draw that should come next. Both sources then
        // draw once below, so an extra draw inside Apply would show as a different number.
        fw::Random before = random;
        const Outcome out = Apply(c.state, c.move, random);
        EXPECT_FALSE(out.acted) << c.what;
        EXPECT_EQ(out.state.board, c.state.board) << c.what;
        EXPECT_EQ(out.state.score, c.state.score) << c.what;
        EXPECT_EQ(out.state.owed, c.state.owed) << c.what;
        EXPECT_EQ(out.state.phase, c.state.phase) << c.what;
        EXPECT_FALSE(out.dead) << c.what;
        EXPECT_EQ(random.Range(0, 1000), before.Range(0, 1000)) << c.what << ": drew";
    }
}

TEST(Apply, TheBombClearsItsAreaSortedAndScoresEachColour) {
    fw::Random random(1);
    const LevelState before = Level(BoardOf({"RRRR", "YPGB", "BGYR", "RRRR"}));
    const Outcome out = Apply(before, Bomb(1, 1), random);
    ASSERT_TRUE(out.acted);
    EXPECT_EQ(Vec(out.group), Vec(SortedCells(BombArea(before.board, {1, 1}))));
    EXPECT_EQ(Vec(out.destroyOrder), Vec(NormalDestroyOrder(out.group)));
    // The nine cells are worth 5, 15 and so on up to 85, which is 405 together. The purple stands
    // at index 1 of the destroy order and adds its 15 a second time, making 420, so the order of
    // destruction affects the score.
    EXPECT_EQ(out.points, PointsInOrder(before.board, out.destroyOrder));
    EXPECT_EQ(out.points, 405 + 10 * 1 + 5);  // the purple (2, 1) goes second: top row first
    EXPECT_EQ(out.state.owed, out.points);
    EXPECT_EQ(out.state.board, Settle(before.board, out.group).closed);
    // A block with nothing around clears alone (and here ends the level).
    const Outcome lone = Apply(Level(BoardOf({"R"})), Bomb(0, 0), random);
    ASSERT_TRUE(lone.acted);
    EXPECT_EQ(lone.group.size(), 1);
    EXPECT_EQ(lone.points, 5);
    EXPECT_TRUE(lone.dead);
}

// The yellow at (1, 0) turns red in place: no block is cleared and none falls. The check for a
// dead board still follows a switch, as the end cases below show.
TEST(Apply, TheSwitchRecoloursAndScoresNothing) {
    fw::Random random(1);
    const LevelState before = Level(BoardOf(kPlay));
    const Outcome out = Apply(before, Switch(1, 0, 1), random);
    ASSERT_TRUE(out.acted);
    EXPECT_EQ(PictureOf(out.state.board, 3), Rows({"GG..", "RRRB", "RRYB"}));
    EXPECT_EQ(out.points, 0);
    EXPECT_EQ(out.state.score, before.score);
    EXPECT_EQ(out.state.owed, 0);
    EXPECT_FALSE(out.dead);
}

TEST(Apply, TheShuffleTakesTheShufflesBoard) {
    // Two sources with the same seed: Apply uses one and the direct call the other, so the boards
    // agree only if Apply hands its source to the shuffle without drawing from it first.
    fw::Random random(8), ref(8);
    const LevelState before = Level(BoardOf(kPlay));
    const Outcome out = Apply(before, Shuffle(), random);
    ASSERT_TRUE(out.acted);
    // The qualifier is needed, since the Shuffle() helper above hides the rules' function of that
    // name inside this namespace.
    const ShuffleResult expected = rules::Shuffle(before.board, ref);
    EXPECT_EQ(out.shuffle.board, expected.board);
    EXPECT_EQ(out.state.board, expected.board);
    EXPECT_TRUE(out.shuffle.hasMove);
    EXPECT_EQ(out.state.score, before.score);
    EXPECT_FALSE(out.dead);
}

// Score and target in `before` are chosen around the final sum, so that one point decides between
// won and lost.
struct EndCase {
    const char* what;
    LevelState before;
    Move move;
    int left;    // blocks left for the sweep
    int reward;  // the level-end reward
    bool won;
};

// Reaching the target exactly wins. With four left, 1000 + 20 + 2280 = 3300 meets a target of 3300
// and misses 3301. The reward counts towards the target, and a switch or a shuffle can end a level
// just as a clear does.
TEST(Apply, ADeadBoardEndsTheLevelWithTheReward) {
    const Board two = BoardOf({"RR"});
    const Board leavesFour = BoardOf({"RRYGBP"});   // a tap leaves four single blocks
    const Board allDifferent = BoardOf({"RYG"});
    // RR on a level at 1000: 20 points; a cleared board keeps the whole 3800.
    const EndCase cases[] = {
        {"cleared: exactly the target", Level(two, 1000, 1000 + 20 + 3800), Tap(0, 0), 0, 3800, true},
        {"cleared: one short", Level(two, 1000, 1000 + 20 + 3800 + 1), Tap(0, 0), 0, 3800, false},
        {"four left", Level(leavesFour, 1000, 1000 + 20 + 2280), Tap(0, 0), 4, 2280, true},
        {"four left, one short", Level(leavesFour, 1000, 1000 + 20 + 2281), Tap(0, 0), 4, 2280, false},
        {"a switch that takes the only pair", Level(BoardOf({"RR", "YG"}), 0, 1), Switch(1, 0, 3), 4, 2280, true},
        {"a shuffle with no arrangement", Level(allDifferent, 0, 5000), Shuffle(), 3, 2660, false},
    };
    for (const EndCase& c : cases) {
        // A new source for each case keeps the shuffle independent of the cases listed before it.
        fw::Random random(2);
        const Outcome out = Apply(c.before, c.move, random);
        ASSERT_TRUE(out.acted) << c.what;
        EXPECT_TRUE(out.dead) << c.what;
        EXPECT_EQ(out.sweepOrder.size(), c.left) << c.what;
        // The blocks left over stay on the final board, so the sweep order can be worked out from
        // it again after the level has ended.
        EXPECT_EQ(Vec(out.sweepOrder), Vec(SweepOrder(out.state.board))) << c.what;
        EXPECT_EQ(out.state.reward, c.reward) << c.what;
        EXPECT_EQ(out.won, c.won) << c.what;
        EXPECT_EQ(out.state.phase, c.won ? Phase::Won : Phase::Lost) << c.what;
        // The reward is in the score and on its way to the display, won or lost.
        EXPECT_EQ(out.state.score, c.before.score + out.points + c.reward) << c.what;
        EXPECT_EQ(out.state.owed, out.points + c.reward) << c.what;
    }
}

// Step i stands at 3800 less 380 for each block swept so far, and stops falling once the blocks
// run out. Four left give 3420, 3040, 2660, 2280 and then 2280 to the end, while ten or more bring
// it to 0. The last step must equal the reward.
TEST(Apply, RewardStepsAsTheSweepShowsThem) {
    const struct {
        int left;
        std::array<int, 10> steps;
    } cases[] = {
        {0, {3800, 3800, 3800, 3800, 3800, 3800, 3800, 3800, 3800, 3800}},
        {4, {3420, 3040, 2660, 2280, 2280, 2280, 2280, 2280, 2280, 2280}},
        {25, {3420, 3040, 2660, 2280, 1900, 1520, 1140, 760, 380, 0}},
    };
    for (const auto& c : cases) {
        // A chequered board five wide: no pair.
        Board board;
        for (int i = 0; i < c.left; ++i) {
            const int r = i / 5, col = i % 5;
            // Neighbours differ in the parity of row plus column, so they get colours 1 and 2 in
            // turn and no two equal blocks touch.
            board.Add({(r + col) % 2 + 1, r, col, r, col, i + 1});
        }
        ASSERT_FALSE(HasMove(board));
        Outcome out;
        // The target lies far above the largest reward of 3800, so all three cases end as lost.
        out.state = Level(board, 0, 100000);
        EndLevel(out);
        EXPECT_EQ(out.rewardSteps, c.steps) << c.left << " left";
        EXPECT_EQ(out.state.reward, c.steps[9]) << c.left << " left";
        EXPECT_EQ(out.state.phase, Phase::Lost);
    }
}

TEST(Apply, WhatTheDisplayShowsNeverMovesWithAMove) {
    // The display shows score - owed; a move adds to both, and the stars deliver the rest.
    const struct {
        const char* what;
        LevelState state;
        Move move;
    } cases[] = {
        {"a tap", Level(BoardOf(kPlay)), Tap(0, 0)},
        {"a bomb", Level(BoardOf(kPlay)), Bomb(1, 1)},
        {"a tap that ends the level", Level(BoardOf({"RRY"})), Tap(0, 0)},
        {"a tap at the cap", Level(BoardOf(kPlay), kMaxScore - 30, kMaxScore), Tap(0, 0)},
        {"a level's end at the cap", Level(BoardOf({"RRY"}), kMaxScore - 100, kMaxScore), Tap(0, 0)},
    };
    for (const auto& c : cases) {
        fw::Random random(1);
        LevelState before = c.state;
        before.owed = 35;  // a star of an earlier clear still on its way
        const Outcome out = Apply(before, c.move, random);
        ASSERT_TRUE(out.acted) << c.what;
        // For the plain tap, 1000 - 35 = 965 before and 1080 - 115 = 965 after. At the cap, the
        // score rises by only 30, so owed may grow by only 30 too, from 35 to 65. Adding the full
        // 80 to owed would make the displayed score jump back.
        EXPECT_EQ(out.state.score - out.state.owed, before.score - before.owed) << c.what;
        EXPECT_LE(out.state.score, kMaxScore) << c.what;
    }
}

TEST(Apply, TheScoreStopsAtItsCap) {
    fw::Random random(1);
    const Outcome out = Apply(Level(BoardOf(kPlay), kMaxScore - 30, kMaxScore), Tap(0, 0), random);
    ASSERT_TRUE(out.acted);
    EXPECT_EQ(out.state.score, kMaxScore);
    EXPECT_EQ(out.state.owed, 30);  // only what reached the score is on its way
    EXPECT_EQ(AddCapped(kMaxScore, 1, kMaxScore), kMaxScore);
    // The cap limits only the top; a sum below zero passes through unchanged.
    EXPECT_EQ(AddCapped(5, -10, kMaxScore), -5);
    // The sum also stops at the lowest int, where a plain int addition would overflow, which is
    // undefined in C++.
    EXPECT_EQ(AddCapped(INT_MIN, -1, kMaxScore), INT_MIN);
}

}  // namespace
