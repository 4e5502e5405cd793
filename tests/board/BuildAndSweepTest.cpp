// Restoring a saved board (and refusing a damaged one), the level-end sweep and the reset.
#include "../common/GameFixture.h"
#include "presentation/CameraShake.h"

namespace {

using BuildAndSweepTest = GameFixture;

// Covers how a board begins and ends. A saved board is checked by Board::Validate and then rebuilt
// block by block, or replaced by a generated one with a log line if the check fails. When no move
// is left, EndIfNoMove starts the sweep, which clears the blocks in timed steps, plays a closing
// step and then settles the level. The tests advance the clock by exact amounts, so their numbers
// depend on the step lengths.
std::vector<CubeData> Records(int n) {
    std::vector<CubeData> out;
    // Cells fill row by row, so no column has a gap: i = 12 gives colour 1 + (84 + 1) % 5 = 1 at
    // row 1, column 2. The modulo keeps colours within 1 to 5.
    for (int i = 0; i < n; ++i) out.push_back({1 + (i * 7 + i / 10) % 5, i / 10, i % 10});
    return out;
}

TEST_F(BuildAndSweepTest, RestoresTheSavedBoardExactlyAndItsLastBlockStartsPlay) {
    const std::vector<CubeData> saved = Records(37);
    for (int round = 0; round < 2; ++round) {  // the second round reuses pooled blocks
        cm()->Reset();
        // With newGame false, InitCubeList builds from lastData instead of generating.
        GameManager::newGame = false;
        gm()->gameData.lastData = saved;
        gm()->StartSequence(cm()->InitCubeList());
        Advance(0.3);
        ASSERT_EQ(cm()->AllCubeList.size(), 37u);
        for (int i = 0; i < 37; ++i) {
            EXPECT_EQ(cm()->AllCubeList[i]->index, i + 1);
            EXPECT_EQ(cm()->AllCubeList[i]->cubeData, saved[i]);
        }
        for (Cube* c : cm()->AllCubeList) EXPECT_EQ(c->cubeTP->OnFinishedCount(), c->index == 37 ? 1u : 0u);
        Settle();
        EXPECT_FALSE(GameManager::cubeIsMoving());
        EXPECT_EQ(gm()->gameData.lastData, saved);  // the snapshot is never touched
    }
}

TEST_F(BuildAndSweepTest, DamagedSavedBoardGivesANewBoardInstead) {
    struct Case {
        const char* what;
        std::vector<CubeData> records;
    };
    // Rows and columns run from 0 to 9 and colours from 1 to 5, so 10, -1 and 6 fall just outside.
    const std::vector<Case> cases = {
        {"row outside", {{1, 0, 0}, {2, 10, 0}}},
        {"column outside", {{1, 0, -1}}},
        {"colour outside", {{1, 0, 0}, {6, 0, 1}}},
        {"two in a cell", {{1, 0, 0}, {2, 0, 0}}},
        {"gap in a column", {{1, 0, 0}, {2, 2, 0}}},
        {"empty column left", {{1, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Board::Validate(c.records).empty());
        cm()->Reset();
        // Cleared so that log.front() below belongs to this case and not to the one before.
        log.clear();
        GameManager::newGame = false;
        gm()->gameData.lastData = c.records;
        gm()->StartSequence(cm()->InitCubeList());
        Advance(0.3);
        Settle();
        // A full 100 blocks can only be a generated board, as these records hold one or two.
        EXPECT_EQ(cm()->AllCubeList.size(), 100u);
        EXPECT_FALSE(GameManager::cubeIsMoving());  // taps come back on
        ASSERT_FALSE(log.empty());
        // rfind with position 0 tests for a prefix, leaving the reason that follows free to vary.
        EXPECT_EQ(log.front().rfind("saved board not restored: ", 0), 0u) << log.front();
    }
    // The counterpart: a sound board gives an empty message, so Validate does not simply refuse
    // everything.
    EXPECT_TRUE(Board::Validate(Records(37)).empty());
}

TEST_F(BuildAndSweepTest, SweepTakesTenStepsThenTheRestAtOnce) {
    // 25 blocks and no move: ten 0.15 s steps with sound and shake, the rest in one frame.
    PutBoard({"RYGBP", "YGBPRYGBPR", "RYGBPRYGBP"});
    ASSERT_TRUE(cm()->EndIfNoMove());
    int clears = 0;
    // Sounds() must hand over only what was played since its last call, because clears keeps
    // adding up over the three counts: 1, then 9 more, then the closing one.
    auto count = [&] {
        for (auto& p : Sounds()) clears += p == "Audios/ui_clear1";
    };
    count();
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(cm()->AllCubeList.size(), 25u);
    // Steps fall at 0, 0.15 and so on up to 1.35 s. 1.37 s therefore takes in ten of them and
    // leaves 25 - 10 = 15 blocks.
    Advance(0.15 * 9 + 0.02);
    count();
    EXPECT_EQ(clears, 10);
    int onBoard = 0;
    // Swept blocks stay in AllCubeList until the level settles, so the list's size cannot tell how
    // many are left.
    for (Cube* c : cm()->AllCubeList) onBoard += c->OnBoard();
    EXPECT_EQ(onBoard, 15);
    Advance(0.15);
    count();
    EXPECT_EQ(clears, 11);  // the closing sound; all 25 are gone
    onBoard = 0;
    for (Cube* c : cm()->AllCubeList) onBoard += c->OnBoard();
    EXPECT_EQ(onBoard, 0);
    EXPECT_TRUE(GameManager::gameOver());
    Advance(1.0);
    EXPECT_FALSE(GameManager::gameOver());  // settled
    EXPECT_TRUE(cm()->AllCubeList.empty());
    EXPECT_EQ(cm()->promptStartTime, 0);
    EXPECT_EQ(gm()->gameStatus->currentScore, 0);  // swept blocks score nothing
}

TEST_F(BuildAndSweepTest, EmptyBoardStillGetsItsClosingStep) {
    PutBoard({"RG"});
    // Reset takes the blocks away again, so the sweep starts with nothing to remove.
    cm()->Reset();
    ASSERT_TRUE(cm()->EndIfNoMove());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Audios/ui_clear1"});
    EXPECT_TRUE(gm()->cameraShake->isShake);
    // The closing wait is 1 s: the level is still over at 0.98 s and settled by 1.03 s.
    Advance(0.98);
    EXPECT_TRUE(GameManager::gameOver());
    Advance(0.05);
    EXPECT_FALSE(GameManager::gameOver());
}

TEST_F(BuildAndSweepTest, ShakeLastsItsTimeThenTheCameraReturns) {
    gm()->Shake(0.1f, 2.5f);
    Frames(1);
    const fw::Vec3 p = scene().mainCamera->localPosition;
    // The offset is bounded by a circle of radius 2.5, not by 2.5 on each axis.
    EXPECT_LE(p.x * p.x + p.y * p.y, 2.5f * 2.5f + 1e-4f);
    EXPECT_EQ(p.z, 0);
    Frames(5);  // 6 frames of 1/60 s: the time is up
    EXPECT_EQ(scene().mainCamera->localPosition, (fw::Vec3{0, 0, 0}));
    EXPECT_FALSE(gm()->cameraShake->isShake);
}

}  // namespace
