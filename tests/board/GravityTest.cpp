// The refresh after a clear: falling, column closing, its timing, the move curve's key,
// the board lists' invariants, and the dead-board test.
#include <algorithm>

#include "../common/GameFixture.h"

namespace {

class GravityTest : public GameFixture {
protected:
    // The blocks show the level's board, each with its record, and the board has no gap and no
    // empty column to the left, so a save restores the same board.
    void ExpectListsConsistent() {
        const Board shown = cm()->ShownBoard();
        EXPECT_EQ(shown.Records(), gm()->level->value().board.Records());
        for (const Cube* c : cm()->AllCubeList) EXPECT_EQ(c->cubeData, (CubeData{c->color, c->row, c->column}));
        EXPECT_EQ(Board::Validate(shown.Records()), "");
    }
};

TEST_F(GravityTest, BlocksAboveFallByTheBlocksClearedBelow) {
    PutBoard({"YB", "GB", "RG", "RB", "RB"});
    Tap(0, 0);
    Settle();
    // The two blocks left in column 0 fall three rows; column 1 does not move.
    EXPECT_EQ(Rows(5), (std::vector<std::string>{".B........", ".B........", ".G........", "YB........", "GB........"}));
    ExpectListsConsistent();
    // A fall of three gives the curve's dip -0.04 * (-3 + 10).
    EXPECT_FLOAT_EQ(At(0, 0)->movingCurve.keys()[1].value, -0.28f);
    EXPECT_FLOAT_EQ(At(0, 0)->movingCurve.keys()[1].time, 0.2f);
    EXPECT_EQ(At(0, 0)->originalRow, 3);
    EXPECT_EQ(At(0, 1)->originalRow, 0);  // never moved
}

TEST_F(GravityTest, FallAndSlideInOneRefresh) {
    PutBoard({"G...", "B...", "R...", "RRPP"});
    Tap(0, 1);
    Settle();
    EXPECT_EQ(Rows(2), (std::vector<std::string>{"G.........", "BPP......."}));
    EXPECT_FLOAT_EQ(At(0, 0)->movingCurve.keys()[1].value, -0.32f);  // fell two rows
    EXPECT_FLOAT_EQ(At(0, 1)->movingCurve.keys()[1].value, -0.36f);  // slid one column
    EXPECT_EQ(At(0, 1)->originalColumn, 2);
    ExpectListsConsistent();
}

TEST_F(GravityTest, EmptyColumnsCloseLeftKeepingOrder) {
    struct Case {
        std::string name;
        std::initializer_list<std::string> before;
        int tapColumn;
        std::string after;
    };
    // A pair of G in column 0 keeps each board alive after the clear.
    for (const Case& c : {Case{"column 3", {"GG.R", "GBYRGBYGBY"}, 3, "GBYGBYGBY."},
                          Case{"columns 2 and 5", {"GGRRRR", "GBRYGRBYGB"}, 2, "GBYGBYGB.."}}) {
        SCOPED_TRACE(c.name);
        Boot(5);
        PutBoard(c.before);
        Tap(0, c.tapColumn);
        Settle();
        ASSERT_FALSE(GameManager::gameOver());
        EXPECT_EQ(Rows(1)[0], c.after);
        ExpectListsConsistent();
    }
}

TEST_F(GravityTest, SlideAfterAnEarlierFallKeepsTheFallsDip) {
    PutBoard({".Y", ".R", "BR", "BGGG"});
    Tap(1, 1);
    Settle();
    ASSERT_EQ(Rows(3), (std::vector<std::string>{"..........", "BY........", "BGGG......"}));
    Cube* y = At(1, 1);
    EXPECT_EQ(y->originalRow, 3);
    // Column 0 empties: Y only slides now, but d still comes from its earlier fall.
    Tap(0, 0);
    Settle();
    EXPECT_EQ(Rows(2), (std::vector<std::string>{"Y.........", "GGG......."}));
    EXPECT_EQ(y->column, 0);
    EXPECT_FLOAT_EQ(y->movingCurve.keys()[1].value, -0.04f * (-2 + 10));
}

TEST_F(GravityTest, RefreshTakesOneOrTwoStepsOf016) {
    // Full-width boards, so only an emptied column makes the second step.
    PutBoard({"YGBPYRGBPY", "RGBPYRGBPY", "RGBPYRGBPY"});
    Tap(0, 0);
    const double oneStep = Settle();
    Boot(7);
    PutBoard({"RGBPYRGBPY", "RGBPYRGBPY"});
    Tap(0, 0);
    const double twoSteps = Settle();
    EXPECT_NEAR(twoSteps - oneStep, 0.16 + 1.0 / 60, 1.0 / 60 + 1e-9);
    // Two blocks: 2 x 0.02 s of destroys, 0.5 s, then the refresh's 0.16 s.
    EXPECT_NEAR(oneStep, 0.02 * 2 + 0.5 + 0.16, 3.0 / 60);
}

TEST_F(GravityTest, RestoredNarrowBoardDropsItsEmptyListsOnTheFirstRefresh) {
    PutBoard({"RRG", "BYG"});
    ASSERT_EQ(gm()->level->value().board.listedColumns(), 10);  // the build makes all ten
    Tap(1, 0);
    const double t = Settle();
    EXPECT_EQ(gm()->level->value().board.listedColumns(), 3);
    EXPECT_GT(t, 0.04 + 0.5 + 0.32 - 1e-9);  // the second step runs although no column emptied
    ExpectListsConsistent();
}

TEST_F(GravityTest, NoMoveLeftEndsTheLevelWithTheSweep) {
    PutBoard({"RRG", "BYB"});
    Tap(1, 0);
    Settle();
    EXPECT_TRUE(GameManager::gameOver());
    EXPECT_FALSE(GameManager::isGaming());
    EXPECT_NE(std::find(log.begin(), log.end(), "GameOver!"), log.end());
    EXPECT_FALSE(rules::HasMove(cm()->ShownBoard()));
    // Sweep of 4 blocks: four 0.15 s steps, then the closing sound and 1 s.
    Advance(0.15 * 4 + 1.0 + 0.1);
    EXPECT_FALSE(GameManager::gameOver());
    EXPECT_TRUE(cm()->AllCubeList.empty());
}

TEST_F(GravityTest, RandomPlayKeepsTheListsConsistent) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        Boot(seed);
        auto answer = driver->Handle("board " + Picture({"RYGBPRYGBP", "YGBPRYGBPR", "RRGGBBPPYY", "RYGBPRYGBP", "PPRRYYGGBB",
                                                          "RYYGBBPRRY", "GGBPPRYGBB", "BRYGGPRYBP", "YYGBPRRYGB", "PRYGBPRYGB"}));
        ASSERT_TRUE(answer["ok"].get<bool>());
        for (int move = 0; move < 60 && !GameManager::gameOver(); ++move) {
            std::vector<Cube*> movable;
            for (Cube* c : cm()->AllCubeList)
                if (rules::Group(cm()->ShownBoard(), c->cell()).size() >= 2) movable.push_back(c);
            if (movable.empty()) break;
            Cube* pick = movable[scene().random().Range(0, static_cast<int>(movable.size()))];
            Tap(pick->row, pick->column);
            Settle();
            if (!GameManager::gameOver()) ExpectListsConsistent();
        }
    }
}

}  // namespace
