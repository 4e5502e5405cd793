// The items on board values: the bomb's area, the colour switch and the shuffle.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardPictures.h"
#include "board/BoardRules.h"
#include "items/ItemRules.h"

namespace {

using namespace rules;

const std::string kRow = "RYGBPRYGBP";
Board Full() { return BoardOf({kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow}); }

TEST(BombArea, TheBlockThenItsNeighboursBelowToAbove) {
    const struct {
        const char* what;
        Cell cell;
        std::vector<Cell> area;
    } cases[] = {
        {"the middle of a full board", {4, 4}, {{4, 4}, {3, 3}, {3, 4}, {3, 5}, {4, 3}, {4, 5}, {5, 3}, {5, 4}, {5, 5}}},
        {"a corner", {0, 0}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"the top right corner", {9, 9}, {{9, 9}, {8, 8}, {8, 9}, {9, 8}}},
        {"an edge", {0, 5}, {{0, 5}, {0, 4}, {0, 6}, {1, 4}, {1, 5}, {1, 6}}},
        {"an empty cell", {-1, 3}, {}},
    };
    const Board full = Full();
    for (const auto& c : cases) EXPECT_EQ(Vec(BombArea(full, c.cell)), c.area) << c.what;

    // Only the neighbours there are: nothing above the top of a column, a lone block alone.
    const Board steps = BoardOf({"..R", ".RR", "RRR"});
    EXPECT_EQ(Vec(BombArea(steps, {1, 1})), (std::vector<Cell>{{1, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(Vec(BombArea(BoardOf({"R"}), {0, 0})), (std::vector<Cell>{{0, 0}}));
    EXPECT_TRUE(BombArea(steps, {2, 0}).empty());
}

TEST(BombArea, ClearsEveryColourAndScoresEachByItsPlace) {
    // 9 blocks of no purple: 5 + 15 + ... + 85; each purple at place i adds 10 i + 5 once more.
    const Board board = BoardOf({"RYG", "BRY", "GBR"});
    EXPECT_EQ(PointsInOrder(board, NormalDestroyOrder(SortedCells(BombArea(board, {1, 1})))), 405);
    const Board purple = BoardOf({"RYG", "BPY", "GBR"});
    const CellList order = NormalDestroyOrder(SortedCells(BombArea(purple, {1, 1})));
    const int place = static_cast<int>(std::find(order.begin(), order.end(), Cell{1, 1}) - order.begin());
    EXPECT_EQ(PointsInOrder(purple, order), 405 + 10 * place + 5);
}

TEST(SwitchColour, TheOtherFourInOrder) {
    const struct {
        int color;
        std::vector<int> choices;
    } cases[] = {{1, {2, 3, 4, 5}}, {3, {1, 2, 4, 5}}, {5, {1, 2, 3, 4}}};
    for (const auto& c : cases) {
        const List100<int> got = SwitchChoices(c.color);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), c.choices) << c.color;
    }
    const Board before = BoardOf({"RYR"});
    const Board after = SwitchColour(before, {0, 1}, 1);
    EXPECT_EQ(PictureOf(after, 1), Rows({"RRR"}));
    EXPECT_EQ(after[1].id, before[1].id);
    EXPECT_EQ(after.Records()[1], (CubeData{1, 0, 1}));  // a save keeps the new colour
    EXPECT_EQ(PictureOf(before, 1), Rows({"RYR"}));        // a new value; the old one stays
    EXPECT_EQ(SwitchColour(before, {0, 5}, 2), before);    // no block: nothing changes
}

// The shuffle's order told as the rules tell it: take one of those left, each draw uniform.
std::vector<int> TakeOneOfThoseLeft(int n, fw::Random& random) {
    std::vector<int> work, out;
    for (int i = 0; i < n; ++i) work.push_back(i);
    while (!work.empty()) {
        const int at = random.Range(0, static_cast<int>(work.size()));
        out.push_back(work[static_cast<size_t>(at)]);
        work.erase(work.begin() + at);
    }
    return out;
}

std::array<int, 10> Heights(const Board& board) {
    std::array<int, 10> h{};
    for (int c = 0; c < 10; ++c) h[static_cast<size_t>(c)] = board.ColumnHeight(c);
    return h;
}

TEST(ShufflePass, KeepsTheShapeAndTheColoursAndFillsInTheShuffledOrder) {
    const std::initializer_list<std::string> pictures[] = {
        {"R.....", "YG..B.", "BPRYGB"},
        {kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow},
        {"R", "Y", "G", "B", "P"},
        {"RYGBP"},
    };
    std::vector<Board> boards;
    for (const auto& picture : pictures) boards.push_back(BoardOf(picture));
    // And one whose blocks have moved before: what they remember must follow the shuffle's rule.
    boards.push_back(Settle(BoardOf({"R..", "YGB", "BPR"}), CellsOf({{0, 0}, {1, 0}, {2, 0}, {0, 1}})).closed);
    for (uint32_t seed : {1u, 2u, 99u})
        for (const Board& before : boards) {
            fw::Random random(seed), ref(seed);
            const Board after = ShufflePass(before, random);
            ASSERT_EQ(after.size(), before.size());
            EXPECT_EQ(Heights(after), Heights(before));
            EXPECT_EQ(after.listedColumns(), after.NonEmptyColumns());
            // The same draws as taking one of those left, and the new board order is that order.
            const std::vector<int> order = TakeOneOfThoseLeft(before.size(), ref);
            EXPECT_EQ(random.Range(0, 1000000), ref.Range(0, 1000000)) << "a different number of draws";
            int column = 0, row = 0;
            for (int k = 0; k < after.size(); ++k) {
                const Block& was = before[order[static_cast<size_t>(k)]];
                const Block& now = after[k];
                EXPECT_EQ(now.id, was.id);
                EXPECT_EQ(now.color, was.color);
                // Each takes the next place, columns from the left, each column bottom first.
                while (row >= before.ColumnHeight(column)) ++column, row = 0;
                EXPECT_EQ(now.cell(), (Cell{row, column})) << "place " << k;
                ++row;
                // A changed row or column remembers the old one; an unchanged one keeps its own.
                EXPECT_EQ(now.originalRow, now.row != was.row ? was.row : was.originalRow);
                EXPECT_EQ(now.originalColumn, now.column != was.column ? was.column : was.originalColumn);
            }
            EXPECT_EQ(Board::Validate(after.Records()), "");
        }
}

TEST(ShufflePass, ARestoredBoardListsOnlyItsColumnsAfterwards) {
    const Board restored = BoardOf({"RYG"});
    ASSERT_EQ(restored.listedColumns(), 10);
    fw::Random random(5);
    EXPECT_EQ(ShufflePass(restored, random).listedColumns(), 3);
}

TEST(Shuffle, StopsAtTheFirstPassWithAMove) {
    // Two reds and two yellows in a row: a third of the arrangements have no pair.
    const Board board = BoardOf({"RYRY"});
    bool sawARepeat = false;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        fw::Random random(seed), ref(seed);
        const ShuffleResult r = Shuffle(board, random);
        EXPECT_TRUE(r.hasMove);
        EXPECT_TRUE(HasMove(r.board));
        // The same as pass after pass until one has a move.
        Board b = board;
        int passes = 0;
        do {
            b = ShufflePass(b, ref);
            ++passes;
        } while (!HasMove(b));
        EXPECT_EQ(r.passes, passes);
        EXPECT_EQ(r.board, b);
        sawARepeat = sawARepeat || passes > 1;
    }
    EXPECT_TRUE(sawARepeat) << "no seed needed a second pass: the test shows nothing";
}

TEST(Shuffle, StopsWhenNoArrangementHasAMove) {
    // All colours different (only a colour switch can leave such a board): one pass, no move.
    for (const std::initializer_list<std::string>& picture :
         {std::initializer_list<std::string>{"RYGBP"}, {"R", "Y", "G"}, {"R"}, {}}) {
        const Board board = BoardOf(picture);
        fw::Random random(3);
        const ShuffleResult r = Shuffle(board, random);
        EXPECT_FALSE(r.hasMove);
        EXPECT_EQ(r.passes, 1);
        EXPECT_EQ(r.board.size(), board.size());
        EXPECT_FALSE(AnyArrangementHasAMove(board));
    }
    EXPECT_TRUE(AnyArrangementHasAMove(BoardOf({"RYGBR"})));  // two alike, however far apart
}

}  // namespace
