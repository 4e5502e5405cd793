// The end-of-level sweep and its reward, targets and grades.
#include <gtest/gtest.h>

#include <climits>

#include "BoardPictures.h"
#include "board/BoardRules.h"

namespace {

using namespace rules;

// Checks the numbers at the end of a level: the order in which left-over blocks are swept, the
// reward that shrinks with each of them, the target score and the grade. The reward is tested both
// as a direct formula and as repeated steps, and the two must meet at zero.
TEST(Sweep, TopRowFirstLeftToRight) {
    const Board board = BoardOf({"R.", "YG", "BPR"});
    EXPECT_EQ(Vec(SweepOrder(board)), (std::vector<Cell>{{2, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 1}, {0, 2}}));
    EXPECT_TRUE(SweepOrder(Board{}).empty());
    // Whatever the board order.
    Board shuffled = board;
    std::array<int, 100> order{};
    // A reversal is its own inverse, so the expected result does not depend on which way Reorder
    // reads the indices.
    const int reversed[] = {5, 4, 3, 2, 1, 0};
    for (int i = 0; i < 6; ++i) order[static_cast<size_t>(i)] = reversed[i];
    shuffled.Reorder(order);
    EXPECT_EQ(Vec(SweepOrder(shuffled)), Vec(SweepOrder(board)));
}

TEST(Reward, ThreeEightyLessForEachOfTheFirstTenLeftOver) {
    const struct {
        // Each left-over block costs 380: five leave 3800 - 1900 = 1900. From ten on the reward
        // stays 0 and never turns negative.
        int leftOver, reward;
    } cases[] = {{0, 3800}, {1, 3420}, {2, 3040}, {5, 1900}, {9, 380}, {10, 0}, {11, 0}, {25, 0}, {100, 0}};
    for (const auto& c : cases) EXPECT_EQ(RewardFor(c.leftOver), c.reward) << c.leftOver << " left";
}

TEST(Reward, StepsStopAtZero) {
    EXPECT_EQ(RewardAfterStep(3800), 3420);
    EXPECT_EQ(RewardAfterStep(380), 0);
    EXPECT_EQ(RewardAfterStep(0), 0);
    int reward = kLevelReward;
    for (int k = 0; k < 10; ++k) reward = RewardAfterStep(reward);
    EXPECT_EQ(reward, 0);
    EXPECT_EQ(reward, RewardFor(10));
}

TEST(Target, ByLevel) {
    // From level 2 on the listed targets follow 10 n * n + 1950 n - 1440, so level 10 gives 1000 +
    // 19500 - 1440 = 19060. Level 14557 is the last whose target fits an int; later ones stay at
    // INT_MAX, and levels below 1 count as level 1.
    const struct {
        int level, target;
    } cases[] = {{1, 1000},    {2, 2500},    {3, 4500},    {4, 6520},     {5, 8560},     {6, 10620},
                 {7, 12700},   {8, 14800},   {9, 16920},   {10, 19060},   {15, 30060},   {20, 41560},
                 {30, 66060},  {31, 68620},  {50, 121060}, {100, 293560}, {0, 1000},     {-3, 1000},
                 {14557, 2147447200}, {14558, INT_MAX}, {1000000, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto& c : cases) EXPECT_EQ(TargetFor(c.level), c.target) << "level " << c.level;
    // The range runs past level 14558, so a sum that wrapped instead of stopping at INT_MAX would
    // show as a drop.
    for (int level = 2; level < 20000; ++level) ASSERT_LE(TargetFor(level - 1), TargetFor(level)) << level;
}

TEST(Grade, FiveLevelsAGradeThirtyACycle) {
    const struct {
        // The grade is (level - 1) / 5 modulo 6: level 30 gives 29 / 5 = 5, and level 31 gives 6,
        // which starts again at 0.
        int level, grade;
    } cases[] = {{1, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {12, 2}, {16, 3}, {21, 4}, {26, 5}, {30, 5}, {31, 0}, {36, 1}, {60, 5}, {61, 0}};
    for (const auto& c : cases) EXPECT_EQ(GradeOf(c.level), c.grade) << "level " << c.level;
}

}  // namespace
