// Blocks: creation and drop-in, the one board-ready call, destruction with its effects,
// colour switch and the clearing order.
#include <algorithm>

#include "../common/GameFixture.h"
#include "platform/core/Widgets.h"

namespace {

using BlockTest = GameFixture;

// Drives single blocks and whole boards through their life: creation with a delayed drop, the
// callback that declares the board ready, destruction with its effects and points, and
// recolouring. Boards come either from InitCubeList run as a sequence or from PutBoard, and time
// moves only when a test advances it. Block objects are reused between boards, so state left from
// an earlier board matters as much as what a new one sets.
TEST_F(BlockTest, GeneratedBoardFillsRowByRowFromTheBottomLeft) {
    GameManager::newGame = true;
    // Five colours of 20 give exactly the 100 blocks of a 10 x 10 board.
    gm()->cubeColorList = {20, 20, 20, 20, 20};
    gm()->cubeColorRandomList = {0, 0, 0, 0, 0};
    gm()->StartSequence(cm()->InitCubeList());
    Advance(0.25);
    ASSERT_EQ(cm()->AllCubeList.size(), 100u);  // all exist right after the first wait
    for (int i = 0; i < 100; ++i) {
        const Cube* c = cm()->AllCubeList[i];
        // The index counts from 1: i = 34 is row 3, column 4, and has index 35.
        EXPECT_EQ(c->index, i + 1);
        EXPECT_EQ(c->row, i / 10);
        EXPECT_EQ(c->column, i % 10);
        EXPECT_EQ(c->cubeData, (CubeData{c->color, c->row, c->column}));
        EXPECT_EQ(c->bg->spriteName, "cube" + std::to_string(c->color));
        EXPECT_EQ(c->gameObject()->name, "Cube" + std::to_string(i + 1));
    }
    EXPECT_TRUE(GameManager::cubeIsMoving());
    // Every block starts high above the board and lands later the higher its row is.
    for (const Cube* c : cm()->AllCubeList) {
        EXPECT_EQ(c->cubeTP->from.y, 780);
        EXPECT_GE(c->cubeTP->from.x, 0);
        EXPECT_LT(c->cubeTP->from.x, 630);
        // Row 9, for example, starts between 1.15 and 1.20 s; the 1e-6 absorbs float rounding.
        EXPECT_GE(c->cubeTP->delay, 0.25f + 0.1f * c->row - 1e-6f);
        EXPECT_LE(c->cubeTP->delay, 0.30f + 0.1f * c->row + 1e-6f);
        EXPECT_FLOAT_EQ(c->cubeLightTA->delay, c->index == 100 ? 1.f : 0.f);
    }
    // The last row lands at about 0.25 + 0.9 + 0.05 + 0.3 s after the build's first wait.
    Advance(1.4);
    // 1.65 s have passed in all, and the board must still be locked; at 1.85 s it must be free.
    EXPECT_TRUE(GameManager::cubeIsMoving());
    Advance(0.2);
    EXPECT_FALSE(GameManager::cubeIsMoving());
    EXPECT_NE(cm()->promptStartTime, 0);
}

TEST_F(BlockTest, OnlyTheLastBlockDeclaresTheBoardReadyAlsoWhenReused) {
    PutBoard({"RRG", "BYB"});  // 6 blocks: block 6 carries the call
    for (Cube* c : cm()->AllCubeList) EXPECT_EQ(c->cubeTP->OnFinishedCount(), c->index == 6 ? 1u : 0u);
    // A smaller board reuses the same objects; only its own last block carries the call.
    PutBoard({"RG", "BY"});
    for (Cube* c : cm()->AllCubeList) EXPECT_EQ(c->cubeTP->OnFinishedCount(), c->index == 4 ? 1u : 0u);
    // The loop above would also pass on an empty list, so the sum proves that one block really
    // carries the call.
    int calls = 0;
    for (Cube* c : cm()->AllCubeList) calls += static_cast<int>(c->cubeTP->OnFinishedCount());
    EXPECT_EQ(calls, 1);
}

TEST_F(BlockTest, DestroyInTheSweepSpawnsNoStarAndAnEmptyLabel) {
    PutBoard({"RG"});
    Cube* r = At(0, 0);
    r->Destroy(3, true);
    EXPECT_TRUE(Effects("Effect_Star").empty());
    ASSERT_EQ(Effects("Effect_CubeLight").size(), 1u);
    EXPECT_EQ(Effects("Effect_CubeLight")[0]->GetComponentInChildren<fw::SymbolLabel>()->text, "");
    EXPECT_EQ(Effects("Effect_CubeExplosion1").size(), 1u);
    EXPECT_FALSE(r->OnBoard());
    EXPECT_EQ(r->gameObject()->localScale, (fw::Vec3{0, 0, 0}));
    // Longer than the 2.5 s in which the scoring test below gets its points, so a score of 0 means
    // none are coming, not that they are late.
    Advance(3);
    EXPECT_EQ(gm()->gameStatus->currentScore, 0);
}

TEST_F(BlockTest, PurpleScoresDouble) {
    PutBoard({"PR"});
    At(0, 0)->Destroy(3, false);
    At(0, 1)->Destroy(3, false);
    auto lights = Effects("Effect_CubeLight");
    ASSERT_EQ(lights.size(), 2u);
    std::vector<std::string> texts;
    for (auto* l : lights) texts.push_back(l->GetComponentInChildren<fw::SymbolLabel>()->text);
    // Sorting keeps the order in which the effects are found out of the comparison.
    std::sort(texts.begin(), texts.end());
    // Every character carries the prefix "1_", so +35 reads 1_+1_31_5. Index 3 is worth 35, and
    // purple doubles it to 70.
    EXPECT_EQ(texts, (std::vector<std::string>{"1_+1_31_5", "1_+1_71_0"}));
    Advance(2.5);
    EXPECT_EQ(gm()->gameStatus->currentScore, 35 + 70);
}

TEST_F(BlockTest, SwitchColorKeepsTheCreationColour) {
    PutBoard({"RG"});
    Cube* r = At(0, 0);
    r->SwitchColor(4);
    EXPECT_EQ(r->color, 4);
    EXPECT_EQ(r->cubeData.color, 4);
    EXPECT_EQ(r->bg->spriteName, "cube4");
    // After a switch colorType and color differ, so code that needs the present colour must read
    // color.
    EXPECT_EQ(r->colorType, Cube::Red);
}

TEST_F(BlockTest, ComparerSortsAscendingRowThenDescendingColumn) {
    CellList list;
    for (Cell c : {Cell{1, 1}, Cell{0, 5}, Cell{1, 7}, Cell{0, 2}}) list.push_back(c);
    std::vector<std::pair<int, int>> cells;
    for (Cell c : rules::SortedCells(list)) cells.push_back({c.row, c.column});
    // A normal clear takes cells from the end of this list, so {1, 1}, the leftmost of the top
    // row, would go first.
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 5}, {0, 2}, {1, 7}, {1, 1}}));
}

}  // namespace
