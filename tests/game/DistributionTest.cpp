// Level colour counts and tendencies: the per-grade table, its sum bands and reuse.
#include <algorithm>
#include <numeric>

#include "../common/GameFixture.h"

namespace {

// Checks what GameStatus hands to the board generator for a level, and the scores and rewards that
// go with it. StartAt begins a game at a chosen level; the status then keeps a table of colour
// counts for the grade, while GameManager holds a working copy for the current level. Tests zero
// that copy, as generation would, to prove that the next level or a revive fills it again. Test
// settings on GameManager have to be in place before StartAt, which is when they are read.
class DistributionTest : public GameFixture {
protected:
    GameStatus* status() { return gm()->gameStatus; }
    // Starts a new game at `level` (the test level), which computes that level's counts.
    void StartAt(int level) {
        gm()->testLevel = level;
        // Without this NewGame would continue from the saved level and score, as the continue case
        // further down does on purpose.
        GameManager::newGame = true;
        status()->NewGame();
    }
};

// Inclusive limits: first for the smallest and largest count within one level, then for the sums
// of those over the five levels of a grade.
struct GradeRange {
    int minLo, minHi, maxLo, maxHi, minSumLo, minSumHi, maxSumLo, maxSumHi;
};
// Indexed by grade. The sum bands are tighter than the single limits imply: five minimums of 11 to
// 16 could total 55 to 80, but grade 0 allows only 68 to 72.
const GradeRange kGrades[6] = {{11, 16, 23, 28, 68, 72, 128, 132}, {11, 16, 23, 28, 68, 72, 128, 132},
                               {14, 17, 23, 26, 78, 82, 123, 127}, {12, 17, 22, 27, 73, 77, 123, 127},
                               {12, 17, 22, 27, 73, 77, 123, 127}, {15, 18, 22, 25, 83, 87, 118, 122}};

TEST_F(DistributionTest, EveryGradeTableKeepsItsBands) {
    // The counts depend on the seed, so many seeds are tried; a single one could land inside the
    // bands by luck.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Boot(seed);
        for (int grade = 0; grade < 6; ++grade) {
            // The first level of each grade: 1, 6, 11, 16, 21, 26.
            StartAt(grade * 5 + 1);
            const GradeRange& r = kGrades[grade];
            const auto& table = status()->colourTable();
            ASSERT_EQ(table.size(), 5u);
            int minSum = 0, maxSum = 0;
            for (const auto& list : table) {
                ASSERT_EQ(list.size(), 5u);
                // The counts of a level add up to 100, one for each block of a full board.
                EXPECT_EQ(std::accumulate(list.begin(), list.end(), 0), 100);
                // Positions carry meaning: the smallest count comes first and the largest second,
                // which is what lets the sums below use list[0] and list[1].
                EXPECT_EQ(*std::min_element(list.begin(), list.end()), list[0]);
                EXPECT_EQ(*std::max_element(list.begin(), list.end()), list[1]);
                EXPECT_GE(list[0], r.minLo);
                EXPECT_LE(list[0], r.minHi);
                EXPECT_GE(list[1], r.maxLo);
                EXPECT_LE(list[1], r.maxHi);
                minSum += list[0];
                maxSum += list[1];
            }
            EXPECT_GE(minSum, r.minSumLo);
            EXPECT_LE(minSum, r.minSumHi);
            EXPECT_GE(maxSum, r.maxSumLo);
            EXPECT_LE(maxSum, r.maxSumHi);
        }
    }
}

TEST_F(DistributionTest, LevelsOfAGradeShareTheTableAndGetFreshCopies) {
    StartAt(1);
    // A copy, not a reference, so that the later comparisons are against the table as it was at
    // level 1.
    const auto table = status()->colourTable();
    EXPECT_EQ(std::vector<int>(gm()->cubeColorList.begin(), gm()->cubeColorList.end()), table[0]);
    gm()->cubeColorList = {0, 0, 0, 0, 0};  // generation consumes the copy
    status()->NextLevel();
    status()->NextLevel();  // level 3
    EXPECT_EQ(status()->colourTable(), table);
    // Level 3 is the third of its grade, index 2. The zeros set above show that the counts were
    // filled in anew and not left over.
    EXPECT_EQ(std::vector<int>(gm()->cubeColorList.begin(), gm()->cubeColorList.end()), table[2]);
    // A revive hands the generator the same counts again.
    gm()->cubeColorList = {0, 0, 0, 0, 0};
    status()->Reborn();
    EXPECT_EQ(std::vector<int>(gm()->cubeColorList.begin(), gm()->cubeColorList.end()), table[2]);
    status()->NextLevel();
    status()->NextLevel();
    status()->NextLevel();  // level 6: grade 1, a new table
    EXPECT_NE(status()->colourTable(), table);
    EXPECT_EQ(status()->levelInGrade(), 0);
}

TEST_F(DistributionTest, TendencyByGradeAndCycle) {
    struct Case {
        int level;
        float tendency;
        int special;
    };
    // The first six levels go through the grades of the first cycle; the others lie in later
    // cycles. The grade alone does not decide: levels 1 and 31 are both grade 0, but get 0 and
    // -0.2.
    for (const Case& c : {Case{1, 0.f, 0}, Case{6, -0.1f, 0}, Case{11, -0.2f, 1}, Case{16, 0.1f, 0}, Case{21, 0.1f, 0},
                          Case{26, -0.2f, 1}, Case{31, -0.2f, 0}, Case{36, -0.3f, 0}, Case{61, -0.4f, 0},
                          Case{106, -0.5f, 0}, Case{151, -1.f, 0}}) {
        SCOPED_TRACE(c.level);
        Boot(2);
        StartAt(c.level);
        for (float t : gm()->cubeColorRandomList) EXPECT_NEAR(t, c.tendency, 1e-6);
        EXPECT_EQ(status()->tableSpecial(), c.special);
        // A cycle is 30 levels, six grades of five: level 26 gives 25 / 30 = 0, level 31 gives 1
        // and level 151 gives 5.
        EXPECT_EQ(status()->tableLoop(), (c.level - 1) / 30);
    }
}

TEST_F(DistributionTest, TestDataGivesEveryLevelItsCounts) {
    gm()->testData = true;
    gm()->testColors = {1, 2, 3, 4, 90};
    StartAt(1);
    EXPECT_EQ(gm()->cubeColorList, (std::array<int, 5>{1, 2, 3, 4, 90}));
    // Fixed test counts bypass the grade table, so it stays empty and each level gets the same
    // five numbers.
    EXPECT_TRUE(status()->colourTable().empty());
    gm()->cubeColorList = {0, 0, 0, 0, 0};  // as a board build leaves them
    status()->NextLevel();
    EXPECT_EQ(gm()->cubeColorList, (std::array<int, 5>{1, 2, 3, 4, 90}));
}

TEST_F(DistributionTest, ATestTendencyAloneKeepsTheLevelsCounts) {
    gm()->testTendencySet = true;
    gm()->testTendency = -0.5f;
    StartAt(1);
    // Unlike testData, this setting replaces only the tendencies; the table is still made. The
    // override must also survive the move to the next level.
    EXPECT_FALSE(status()->colourTable().empty());
    EXPECT_EQ(gm()->cubeColorRandomList, (std::array<float, 5>{-0.5f, -0.5f, -0.5f, -0.5f, -0.5f}));
    status()->NextLevel();
    EXPECT_EQ(gm()->cubeColorRandomList, (std::array<float, 5>{-0.5f, -0.5f, -0.5f, -0.5f, -0.5f}));
}

TEST_F(DistributionTest, NewContinueNextAndRevive) {
    StartAt(0);  // no test level: level 1
    EXPECT_EQ(status()->currentLevel, 1);
    EXPECT_EQ(status()->targetScore, 1000);
    EXPECT_EQ(status()->gameOverReward, 3800);
    StartAt(12);
    EXPECT_EQ(status()->currentLevel, 12);
    // Starting at a test level does not raise the target: a new game at level 12 has the same 1000
    // as one at level 1.
    EXPECT_EQ(status()->targetScore, 1000);
    // Grades count from 0 in steps of five levels: (12 - 1) / 5 = 2.
    EXPECT_EQ(status()->currentGrade, 2);
    // Continuing level 7 with 13000 points: target 12700, already reached.
    GameManager::newGame = false;
    gm()->gameData.lastLevel = 7;
    gm()->gameData.lastScore = 13000;
    status()->NewGame();
    EXPECT_EQ(status()->targetScore, 12700);
    EXPECT_EQ(status()->originalScore, 13000);
    // A revive returns to the score the level started with.
    status()->currentScore = 14000;
    status()->Reborn();
    EXPECT_EQ(status()->currentScore, 13000);
    EXPECT_EQ(status()->targetScore, 12700);
    // Level 30 is the last of the cycle, (30 - 1) / 5 = 5; at level 31 the result of 6 wraps round
    // to grade 0.
    status()->currentLevel = 29;
    status()->NextLevel();
    EXPECT_EQ(status()->currentGrade, 5);
    status()->NextLevel();
    EXPECT_EQ(status()->currentGrade, 0);  // level 31
}

TEST_F(DistributionTest, ScoreAndDiamondEventsCarryNewTotals) {
    std::vector<int> scores, diamonds;
    GameStatus::UpdateScoreEvent.Subscribe([&](int s) { scores.push_back(s); });
    GameStatus::UpdateDiamondEvent.Subscribe([&](int d) { diamonds.push_back(d); });
    status()->targetScore = 6520;
    status()->currentScore = 6500;
    status()->AddScore(45);
    status()->AddScore(5);
    // Listeners receive the new total, not the gain: 6500 + 45, then 5 more.
    EXPECT_EQ(scores, (std::vector<int>{6545, 6550}));
    gm()->gameData.diamond = 3;
    // Spending is not refused when the balance is too low: 3 - 5 gives -2, and the 200 received
    // then make 198. A caller has to check the balance first.
    status()->UseDiamond(5);
    status()->ReceiveDiamond(200);
    EXPECT_EQ(diamonds, (std::vector<int>{-2, 198}));
    EXPECT_EQ(log, (std::vector<std::string>{"UseDiamond 5", "ReceiveDiamond 200"}));
}

}  // namespace

#include "screens/GameOverPopup.h"

namespace {

TEST_F(DistributionTest, LevelEndRewardStepsDownBy380) {
    // The count-down takes one step of 380 per swept block and stops at 0; the popup shows it.
    EXPECT_EQ(rules::RewardAfterStep(760), 380);
    EXPECT_EQ(rules::RewardAfterStep(380), 0);
    // The reward stays at 0 instead of going on to -380.
    EXPECT_EQ(rules::RewardAfterStep(0), 0);
    auto* popup = GameOverPopup::ShowGameOverPopup();
    ASSERT_NE(popup, nullptr);
    status()->gameOverReward = 760;
    popup->UpdateRewardScore(380);
    EXPECT_EQ(status()->gameOverReward, 380);
    EXPECT_EQ((*popup)["reward"].Get(), "ewhd1_31_81_0s");
    popup->UpdateRewardScore(0);
    // A repeated last step must leave the reward at 0.
    popup->UpdateRewardScore(0);
    EXPECT_EQ(status()->gameOverReward, 0);
}

}  // namespace
