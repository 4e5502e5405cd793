// The group of a block in search order, the two destroy orders and the points of a clear.
#include <gtest/gtest.h>

#include "BoardPictures.h"
#include "board/BoardRules.h"

namespace {

using namespace rules;

// Checks the functions a clear runs through, on small boards drawn as letters, where the last
// string is row 0 and cells are written row first, then column. The cells Group finds are put in
// order by NormalDestroyOrder or LightningDestroyOrder, and PointsInOrder scores each block by its
// place in the order it is given. The lightning order follows from the search order, so a change
// to the search shows in both tests.
struct GroupCase {
    const char* what;
    std::initializer_list<std::string> picture;
    Cell tapped;
    std::vector<Cell> search;  // the group as the search reaches it
};

TEST(Group, SearchOrderIsDepthFirstBelowLeftRightAbove) {
    // The last two cases fix the edges: an empty cell or one off the board gives an empty group,
    // while a lone block gives a group of one.
    const GroupCase cases[] = {
        {"the 2 x 2 square tapped top right", {"RR", "RR"}, {1, 1}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
        {"a plus: below, left, right, above", {"YRY", "RRR", "YRY"}, {1, 1}, {{1, 1}, {0, 1}, {1, 0}, {1, 2}, {2, 1}}},
        // Depth first: the whole right arm comes before the block above the tapped one.
        {"a ring open at the top", {"YRR", "RYR", "RRR"}, {0, 0}, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {1, 0}}},
        {"a column tapped in the middle", {"G", "G", "G", "R"}, {2, 0}, {{2, 0}, {1, 0}, {3, 0}}},
        {"a row tapped at its right end", {"BBBR"}, {0, 2}, {{0, 2}, {0, 1}, {0, 0}}},
        {"a lone block", {"RY"}, {0, 1}, {{0, 1}}},
        {"an empty cell", {"RR"}, {0, 5}, {}},
        {"a cell outside the board", {"RR"}, {-1, 0}, {}},
    };
    for (const GroupCase& c : cases) {
        const Board board = BoardOf(c.picture);
        EXPECT_EQ(Vec(Group(board, c.tapped)), c.search) << c.what;
    }
}

TEST(Group, FollowsColoursAsTheyAreNow) {
    Board board = BoardOf({"RYR"});
    EXPECT_EQ(Group(board, {0, 0}).size(), 1);
    board.SetColor({0, 1}, 1);  // a switched block joins groups of its new colour
    EXPECT_EQ(Vec(Group(board, {0, 0})), (std::vector<Cell>{{0, 0}, {0, 1}, {0, 2}}));
}

TEST(Group, FindsAWholeBoardOfOneColour) {
    const std::string red(10, 'R');
    const Board board = BoardOf({red, red, red, red, red, red, red, red, red, red});
    const CellList g = Group(board, {0, 0});
    ASSERT_EQ(g.size(), 100);
    // A size of 100 alone would allow repeats. With no index seen twice as well, the search must
    // have reached each cell exactly once.
    std::array<bool, 100> seen{};
    for (const Cell& c : g) {
        EXPECT_FALSE(seen[static_cast<size_t>(c.Index())]) << c;
        seen[static_cast<size_t>(c.Index())] = true;
    }
}

TEST(DestroyOrder, SortIsAscendingRowThenDescendingColumn) {
    EXPECT_EQ(Vec(SortedCells(CellsOf({{2, 1}, {0, 5}, {2, 7}, {0, 2}}))), (std::vector<Cell>{{0, 5}, {0, 2}, {2, 7}, {2, 1}}));
}

TEST(DestroyOrder, NormalGoesTopRowFirstLeftToRight) {
    const Board board = BoardOf({"RR", "RR"});
    // This is the exact reverse of the SortedCells order: row descending, column ascending.
    EXPECT_EQ(Vec(NormalDestroyOrder(Group(board, {1, 1}))), (std::vector<Cell>{{1, 0}, {1, 1}, {0, 0}, {0, 1}}));
    const Board ring = BoardOf({"YRR", "RYR", "RRR"});
    EXPECT_EQ(Vec(NormalDestroyOrder(Group(ring, {0, 0}))),
              (std::vector<Cell>{{2, 1}, {2, 2}, {1, 0}, {1, 2}, {0, 0}, {0, 1}, {0, 2}}));
}

TEST(DestroyOrder, LightningGoesFromTheLastFoundToTheTappedBlock) {
    const Board ring = BoardOf({"YRR", "RYR", "RRR"});
    // The search finds (0,0), (0,1), (0,2), (1,2), (2,2), (2,1), (1,0) on this ring, and the
    // lightning order is that list backwards.
    EXPECT_EQ(Vec(LightningDestroyOrder(Group(ring, {0, 0}))),
              (std::vector<Cell>{{1, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}));
}

TEST(Points, BlockByPlaceInTheOrderPurpleDoubles) {
    const struct {
        // The place k counts from 0 and gives 10 k + 5 points, doubled for colour 5: k = 3 gives
        // 35, or 70 in purple.
        int k, color, points;
    } cases[] = {{0, 1, 5}, {1, 2, 15}, {3, 3, 35}, {9, 4, 95}, {0, 5, 10}, {3, 5, 70}};
    for (const auto& c : cases) EXPECT_EQ(BlockPoints(c.k, c.color), c.points) << c.k << " " << c.color;
}

TEST(Points, GroupValueIsFiveNSquaredDoubledByAPurpleFirstBlock) {
    const struct {
        // The places of n blocks add up to 5 n squared: 5 + 15 + 25 = 45 for three, 90 if the
        // first is purple.
        int size, first, value;
    } cases[] = {{2, 1, 20}, {3, 1, 45}, {3, 5, 90}, {10, 3, 500}, {1, 5, 10}, {0, 5, 0}};
    for (const auto& c : cases) EXPECT_EQ(GroupValue(c.size, c.first), c.value) << c.size << " " << c.first;
}

TEST(Points, InOrderEachBlockByItsOwnColour) {
    // The bomb's mixed area: red, purple, red in this order is 5 + 30 + 25.
    const Board board = BoardOf({"RPR"});
    EXPECT_EQ(PointsInOrder(board, CellsOf({{0, 0}, {0, 1}, {0, 2}})), 60);
    // The same three cells with the purple first: it now doubles 5 instead of 15, so the total
    // drops from 60 to 50.
    EXPECT_EQ(PointsInOrder(board, CellsOf({{0, 1}, {0, 0}, {0, 2}})), 10 + 15 + 25);
    EXPECT_EQ(PointsInOrder(board, {}), 0);
    // A one-coloured group scores what its tip shows, whatever its order.
    const Board purple = BoardOf({"PPP", "PPP"});
    // Six purple blocks: 5 * 36 = 180, doubled to 360.
    EXPECT_EQ(PointsInOrder(purple, NormalDestroyOrder(Group(purple, {0, 0}))), GroupValue(6, kPurple));
}

}  // namespace
