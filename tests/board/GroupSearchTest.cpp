// The tap's road: group search order, both clearing orders with their indices, sounds,
// the combo tip and the lightning lines.
#include <algorithm>
#include <map>

#include "../common/GameFixture.h"
#include "platform/core/Template.h"
#include "platform/core/Widgets.h"
#include "presentation/Effect_Lightning.h"
#include "support/Tools.h"

namespace {

using Cell = std::pair<int, int>;

std::vector<Cell> Cells(const CellList& list) {
    std::vector<Cell> out;
    for (::Cell c : list) out.push_back({c.row, c.column});
    return out;
}

class GroupSearchTest : public GameFixture {
protected:
    // Index each light effect carries, by the cell it was spawned over.
    // The group as the search first reaches it, before any clear sorts it.
    std::vector<Cell> Search(int row, int column) { return Cells(rules::Group(cm()->ShownBoard(), {row, column})); }
    std::map<Cell, std::string> LightTexts() {
        std::map<Cell, std::string> out;
        for (fw::SceneObject* fx : Effects("Effect_CubeLight")) {
            const fw::Vec3 p = fx->localPosition - Cube::kScreenOffset;
            const Cell cell{static_cast<int>(p.y / 70 + 0.5f), static_cast<int>(p.x / 70 + 0.5f)};
            out[cell] = fx->GetComponentInChildren<fw::SymbolLabel>()->text;
        }
        return out;
    }
    static std::string Points(int index, bool purple = false) {
        return "1_+" + Tools::ParseScoreNumberToBitmap(Tools::CalcScore(index, purple));
    }
};

TEST_F(GroupSearchTest, SquareIsFoundDepthFirstAndClearedTopRowFirst) {
    PutBoard({"RRG", "RRB"});
    EXPECT_EQ(Search(1, 1), (std::vector<Cell>{{1, 1}, {0, 1}, {0, 0}, {1, 0}}));
    Tap(1, 1);
    Frames(1);
    // The sorted list runs bottom row up, right to left; blocks go from its end.
    CellList square;
    for (::Cell c : {::Cell{1, 1}, ::Cell{0, 1}, ::Cell{0, 0}, ::Cell{1, 0}}) square.push_back(c);
    EXPECT_EQ(Cells(rules::SortedCells(square)), (std::vector<Cell>{{0, 1}, {0, 0}, {1, 1}, {1, 0}}));
    std::vector<Cell> gone;
    for (int f = 0; f < 10; ++f) {
        for (const Cell& cell : std::vector<Cell>{{0, 0}, {0, 1}, {1, 0}, {1, 1}})
            if (!At(cell.first, cell.second) && std::find(gone.begin(), gone.end(), cell) == gone.end()) gone.push_back(cell);
        Frames(1);
    }
    EXPECT_EQ(gone, (std::vector<Cell>{{1, 0}, {1, 1}, {0, 0}, {0, 1}}));
    auto texts = LightTexts();
    EXPECT_EQ(texts[Cell(1, 0)], Points(0));
    EXPECT_EQ(texts[Cell(1, 1)], Points(1));
    EXPECT_EQ(texts[Cell(0, 0)], Points(2));
    EXPECT_EQ(texts[Cell(0, 1)], Points(3));
}

TEST_F(GroupSearchTest, SearchFollowsBelowLeftRightAbove) {
    // A plus shape around (1,1): below first, then left, right, above.
    PutBoard({".R", "RRR", "GRG"});
    EXPECT_EQ(Search(1, 1), (std::vector<Cell>{{1, 1}, {0, 1}, {1, 0}, {1, 2}, {2, 1}}));
    // Depth first: from (0,0) the search goes right before it comes back up.
    PutBoard({"R.R", "R.R", "RRR"});
    EXPECT_EQ(Search(2, 0), (std::vector<Cell>{{2, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}));
}

TEST_F(GroupSearchTest, LoneBlockDoesNothing) {
    PutBoard({"RG", "GR"});
    Tap(0, 0);
    Frames(5);
    EXPECT_FALSE(GameManager::cubeIsMoving());
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(Rows(2), (std::vector<std::string>{"RG........", "GR........"}));
}

TEST_F(GroupSearchTest, SoundTipAndSequenceBySize) {
    struct Case {
        int n;
        const char* sound;
        bool tip;
        bool lightning;
    };
    for (const Case& c : {Case{2, "Audios/ui_clear1", false, false}, Case{3, "Audios/ui_clear2", true, false},
                          Case{4, "Audios/ui_clear2", true, false}, Case{5, "Audios/ui_clear3", true, false},
                          Case{8, "Audios/ui_clear3", true, false}, Case{9, "Audios/ui_clear3", true, true}}) {
        SCOPED_TRACE(c.n);
        Boot(3);
        std::string bottom = std::string(c.n, 'B') + "G";
        PutBoard({bottom});
        Tap(0, 0);
        Frames(1);
        EXPECT_EQ(Sounds(), std::vector<std::string>{c.sound});
        EXPECT_EQ(Effects("BonusPopUp").size(), c.tip ? 1u : 0u);
        EXPECT_EQ(Effects("Effect_Lightning").empty(), !c.lightning);
        // A normal clear takes the leftmost block of the top row at once; lightning waits.
        EXPECT_EQ(At(0, 0) != nullptr, c.lightning);
    }
}

TEST_F(GroupSearchTest, TipShowsCountPointsAndBanner) {
    PutBoard({"PPPPG"});
    Tap(0, 0);
    Frames(1);
    auto tips = Effects("BonusPopUp");
    ASSERT_EQ(tips.size(), 1u);
    auto* keys = tips[0]->GetComponent<fw::KeyedList>();
    EXPECT_EQ(keys->Find("bg")->Get(), "Bonustip1");
    EXPECT_EQ(keys->Find("score")->Get(), "4连消 +160分");
}

TEST_F(GroupSearchTest, LightningClearsAllAtOnceLastFoundFirst) {
    // Nine in a 3x3 square: three rows, three columns -> horizontal bolts, one per row.
    PutBoard({"RRRG", "RRRG", "RRRB"});
    const std::vector<Cell> order = Search(0, 0);
    Tap(0, 0);
    Frames(1);
    auto bolts = Effects("Effect_Lightning");
    ASSERT_EQ(bolts.size(), 3u);
    std::vector<float> ys;
    for (auto* b : bolts) {
        EXPECT_EQ(b->localPosition.x, 0);
        EXPECT_EQ(b->GetComponent<Effect_Lightning>()->lightning->localRotation.z, 90);
        ys.push_back(b->localPosition.y);
    }
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<float>{-411, -341, -271}));

    Advance(0.7);
    EXPECT_NE(At(0, 0), nullptr);
    Advance(0.1);
    EXPECT_EQ(At(0, 0), nullptr);
    EXPECT_EQ(At(2, 2), nullptr);
    auto texts = LightTexts();
    const int n = static_cast<int>(order.size());
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(texts[order[static_cast<size_t>(n - 1 - k)]], Points(k)) << "block " << k;
    }
    EXPECT_EQ(texts[Cell(0, 0)], Points(n - 1));  // the tapped block scores most
}

TEST_F(GroupSearchTest, WideLightningStrikesColumns) {
    PutBoard({"GYYYYYYB", "YYYYYYGB"});
    Tap(0, 1);
    Frames(1);
    auto bolts = Effects("Effect_Lightning");
    ASSERT_EQ(bolts.size(), 7u);  // two rows, seven columns
    for (auto* b : bolts) {
        EXPECT_EQ(b->localPosition.y, -37);
        EXPECT_EQ(b->GetComponent<Effect_Lightning>()->lightning->localScale.y, Effect_Lightning::verticalScale);
    }
}

TEST_F(GroupSearchTest, TapsAreIgnoredWhileMovingOrOver) {
    PutBoard({"RRGG", "RRGG"});
    Tap(0, 0);
    Frames(1);
    ASSERT_TRUE(GameManager::cubeIsMoving());
    Tap(0, 3);
    Frames(2);
    EXPECT_NE(At(0, 3), nullptr);
    Settle();
    gm()->level->SetState(Level::State::Sweeping);  // as while the board is swept
    Tap(0, 0);
    Frames(3);
    EXPECT_NE(At(0, 0), nullptr);
    EXPECT_FALSE(GameManager::cubeIsMoving());
}

TEST_F(GroupSearchTest, ArmedItemTakesTheTapInsteadOfTheSearch) {
    PutBoard({"RRGG"});
    gm()->level->Arm(1);
    Tap(0, 0);
    Frames(3);
    EXPECT_NE(At(0, 0), nullptr);
    EXPECT_FALSE(GameManager::cubeIsMoving());
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(GroupSearchTest, SwitchedColourJoinsItsNewGroup) {
    PutBoard({"RBB"});
    // As the colour switch does: the level takes the new colour, then the block shows it.
    gm()->level->Play({rules::Move::Kind::SwitchColour, {0, 0}, 4});
    At(0, 0)->SwitchColor(4);
    Tap(0, 0);
    Frames(1);
    EXPECT_EQ(gm()->level->value().board.size(), 0);  // all three went
}

TEST_F(GroupSearchTest, StarsDeliverThePointsWhenTheyArrive) {
    PutBoard({"RRG", "RRB"});
    Tap(1, 1);
    Frames(10);
    EXPECT_EQ(gm()->gameStatus->currentScore, 0);  // blocks exploded, stars still flying
    Advance(2);
    EXPECT_EQ(gm()->gameStatus->currentScore, 5 + 15 + 25 + 35);
}

}  // namespace
