// The census of a board's groups and the hint it picks.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardPictures.h"
#include "board/BoardRules.h"

namespace {

using namespace rules;

std::vector<int> Sizes(const Census& census) {
    std::vector<int> out;
    for (const Census::Group& g : census.groups) out.push_back(g.size);
    return out;
}

struct CensusCase {
    const char* what;
    std::initializer_list<std::string> picture;
    std::vector<int> sizes;  // by first block in board order
    std::vector<std::pair<int, int>> sizeCounts;
    int largest;
    std::vector<Cell> hint;
};

TEST(Census, GroupsInBoardOrderAndTheFirstOfTheLargest) {
    const CensusCase cases[] = {
        // Found in this order: RR (2), Y (1), GG (2), BBB (3).
        {"sizes 2, 1, 2, 3", {"BBB..", "RRYGG"}, {2, 1, 2, 3}, {{2, 2}, {1, 1}, {3, 1}}, 3, {{1, 0}, {1, 1}, {1, 2}}},
        {"two of the largest: the first found", {"GGY", "RRY"}, {2, 2, 2}, {{2, 3}}, 0, {{0, 0}, {0, 1}}},
        {"the larger found later wins", {"YYY", "RGY"}, {1, 1, 4}, {{1, 2}, {4, 1}}, 2, {{0, 2}, {1, 2}, {1, 1}, {1, 0}}},
        {"only single blocks: no hint", {"RYG", "GRY"}, {1, 1, 1, 1, 1, 1}, {{1, 6}}, 0, {}},
        {"one group", {"PP", "PP"}, {4}, {{4, 1}}, 0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    };
    for (const CensusCase& c : cases) {
        const Board board = BoardOf(c.picture);
        const Census census = TakeCensus(board);
        EXPECT_EQ(Sizes(census), c.sizes) << c.what;
        EXPECT_EQ(census.SizeCounts(), c.sizeCounts) << c.what;
        EXPECT_EQ(census.largest, c.largest) << c.what;
        EXPECT_EQ(Vec(HintGroup(board)), c.hint) << c.what;
    }
}

TEST(Census, EveryBlockOnceEachGroupInSearchOrderFromItsFirstBlock) {
    fw::Random random(4);
    for (int round = 0; round < 20; ++round) {
        std::array<int, 5> counts{20, 20, 20, 20, 20};
        const Board board = Generate(counts, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, random);
        const Census census = TakeCensus(board);
        ASSERT_EQ(census.cells.size(), board.size());
        std::array<bool, 100> seen{};
        int best = 0;
        for (int g = 0; g < census.groups.size(); ++g) {
            const CellList cells = census.GroupCells(g);
            ASSERT_FALSE(cells.empty());
            EXPECT_EQ(Vec(cells), Vec(Group(board, cells[0])));  // the search from its first block
            for (const Cell& c : cells) {
                EXPECT_FALSE(seen[static_cast<size_t>(c.Index())]);
                seen[static_cast<size_t>(c.Index())] = true;
            }
            // Its first block is the first of its blocks in board order.
            for (const Cell& c : cells) EXPECT_LE(board.IndexAt(cells[0]), board.IndexAt(c));
            if (g > 0) {
                EXPECT_LT(board.IndexAt(census.GroupCells(g - 1)[0]), board.IndexAt(cells[0]));
            }
            best = std::max(best, cells.size());
        }
        EXPECT_EQ(census.GroupCells(census.largest).size(), best);
    }
}

TEST(Census, FollowsTheBoardOrderNotTheCells) {
    // After a shuffle the board order differs from the cells': the census starts from the
    // first block in board order, which decides the tie and the order of the hint.
    Board board = BoardOf({"GGY", "RRY"});  // board order: R R Y G G Y
    std::array<int, 100> order{};
    const int swapped[] = {5, 4, 3, 2, 1, 0};  // Y G G Y R R
    for (int i = 0; i < 6; ++i) order[static_cast<size_t>(i)] = swapped[i];
    board.Reorder(order);
    const Census census = TakeCensus(board);
    EXPECT_EQ(Sizes(census), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(Vec(census.GroupCells(0)), (std::vector<Cell>{{1, 2}, {0, 2}}));
    EXPECT_EQ(Vec(HintGroup(board)), (std::vector<Cell>{{1, 2}, {0, 2}}));
}

TEST(Census, EmptyBoard) {
    const Census census = TakeCensus(Board{});
    EXPECT_EQ(census.largest, -1);
    EXPECT_TRUE(census.groups.empty());
    EXPECT_TRUE(census.GroupCells(census.largest).empty());
    EXPECT_TRUE(HintGroup(Board{}).empty());
}

}  // namespace
