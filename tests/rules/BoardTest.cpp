// The board value: its records, checking saved records, and adding, taking off and reordering.
#include <gtest/gtest.h>

#include "BoardPictures.h"

namespace {

// Saving and restoring must keep the order of the records as well as their content, because ids
// and indexes both follow it. The picture's last line is row 0, so B, P and R get ids 1 to 3.
TEST(Board, RecordsRoundTrip) {
    const std::vector<CubeData> records = RecordsOf({"R..", "YG.", "BPR"});
    ASSERT_EQ(Board::Validate(records), "");
    const Board board = Board::FromRecords(records);
    EXPECT_EQ(board.Records(), records);
    ASSERT_EQ(board.size(), 6);
    for (int i = 0; i < board.size(); ++i) {
        const Block& b = board[i];
        EXPECT_EQ(b.id, i + 1);  // how a view finds its block: 1..n in record order
        EXPECT_EQ(b.originalRow, b.row);
        EXPECT_EQ(b.originalColumn, b.column);
        EXPECT_EQ(board.IndexAt(b.cell()), i);
    }
    EXPECT_EQ(board.listedColumns(), 10);  // as restored: all ten column lists
    EXPECT_EQ(board.NonEmptyColumns(), 3);
    EXPECT_EQ(board.ColumnHeight(0), 3);
    EXPECT_EQ(board.ColumnHeight(2), 1);
    EXPECT_EQ(board.ColumnHeight(3), 0);
    EXPECT_EQ(board.ColorAt({0, 1}), 5);
    EXPECT_EQ(board.ColorAt({1, 2}), 0);
    // A cell outside the board reads as colour 0, just like an empty one, so callers can look at
    // neighbours past the edge without a check of their own.
    EXPECT_EQ(board.ColorAt({-1, 0}), 0);
    EXPECT_EQ(board.At({0, 10}), nullptr);
    // Records in any bottom-first order per column come back in that order.
    const std::vector<CubeData> byColumn = {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}};
    EXPECT_EQ(Board::FromRecords(byColumn).Records(), byColumn);
    EXPECT_TRUE(Board::FromRecords({}).empty());
}

// The exact wording is compared, and records are counted from 0. The order of records matters too:
// a block has to come after the one beneath it, so a column listed top first is reported as
// floating although its cells have no gap.
TEST(Board, ValidateNamesWhatIsWrong) {
    const struct {
        const char* what;
        std::vector<CubeData> records;
        std::string fault;
    } cases[] = {
        {"a good board", {{1, 0, 0}, {2, 0, 1}, {3, 1, 0}}, ""},
        {"no blocks", {}, ""},
        {"a row outside", {{1, 10, 0}}, "record 0 lies outside the board"},
        {"a negative column", {{1, 0, 0}, {1, 0, -1}}, "record 1 lies outside the board"},
        {"colour 0", {{0, 0, 0}}, "record 0 has no colour"},
        {"colour 6", {{6, 0, 0}}, "record 0 has no colour"},
        {"a cell twice", {{1, 0, 0}, {2, 0, 0}}, "record 1 shares its cell"},
        {"a floating block", {{1, 0, 0}, {1, 2, 0}}, "the block at row 2 column 0 floats"},
        {"a column top first", {{1, 1, 0}, {1, 0, 0}}, "the block at row 1 column 0 floats"},
        {"a gap on the left", {{1, 0, 1}}, "column 1 stands right of an empty column"},
        {"a gap in the middle", {{1, 0, 0}, {1, 0, 2}}, "column 2 stands right of an empty column"},
    };
    for (const auto& c : cases) EXPECT_EQ(Board::Validate(c.records), c.fault) << c.what;
    // A hundred blocks fill the board; one more cannot be right.
    std::vector<CubeData> full;
    for (int r = 0; r < 10; ++r)
        for (int col = 0; col < 10; ++col) full.push_back({1 + (r + col) % 5, r, col});
    EXPECT_EQ(Board::Validate(full), "");
    // This record also repeats the cell (0, 0), so the test asks only for some fault and not for a
    // particular one.
    full.push_back({1, 0, 0});
    EXPECT_NE(Board::Validate(full), "");
}

// A refused block leaves the board as it was: the size stays 1 and the first block keeps its
// colour.
TEST(Board, AddRefusesWhatCannotBe) {
    Board b;
    EXPECT_TRUE(b.Add({1, 0, 0, 0, 0, 1}));
    EXPECT_FALSE(b.Add({2, 0, 0, 0, 0, 2}));   // taken
    EXPECT_FALSE(b.Add({2, 10, 0, 10, 0, 2}));  // outside
    EXPECT_FALSE(b.Add({2, 0, -1, 0, -1, 2}));
    EXPECT_EQ(b.size(), 1);
    EXPECT_EQ(b.ColorAt({0, 0}), 1);
}

TEST(Board, WithoutKeepsTheOthersInOrder) {
    const Board board = BoardOf({"RYG", "BPR"});
    // The empty cell (5, 5) is passed over. Ids 2 and 6 go, and nothing falls: the block at (1, 1)
    // stays there above a hole, now at index 3. Closing the gaps is a separate step.
    const Board less = board.Without(CellsOf({{0, 1}, {1, 2}, {5, 5}}));
    EXPECT_EQ(less.size(), 4);
    std::vector<int> ids;
    for (const Block& b : less) ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(less.At({0, 1}), nullptr);
    EXPECT_EQ(less.IndexAt({1, 1}), 3);
    EXPECT_EQ(less.listedColumns(), board.listedColumns());
}

TEST(Board, ReorderKeepsCellsAndIndex) {
    Board board = BoardOf({"RYG"});
    std::array<int, 100> order{};
    // Entry i names the old index of the block that moves to place i, so 2, 0, 1 puts id 3 first.
    // With three blocks only the first three entries matter.
    order[0] = 2, order[1] = 0, order[2] = 1;
    board.Reorder(order);
    EXPECT_EQ(BoardOrder(board), (std::vector<Cell>{{0, 2}, {0, 0}, {0, 1}}));
    EXPECT_EQ(board.IndexAt({0, 2}), 0);
    EXPECT_EQ(board.ColorAt({0, 0}), 1);
    EXPECT_EQ(board[0].id, 3);
}

// Two boards with the same blocks in the same cells still differ when their order or column lists
// do. The board comparisons in the other tests therefore check these as well.
TEST(Board, EqualityIncludesOrderAndListedColumns) {
    const Board a = BoardOf({"RY"});
    Board b = a;
    EXPECT_EQ(a, b);
    b.SetListedColumns(2);
    EXPECT_FALSE(a == b);
    Board c = a;
    std::array<int, 100> order{};
    order[0] = 1, order[1] = 0;
    c.Reorder(order);
    EXPECT_FALSE(a == c);
}

}  // namespace
