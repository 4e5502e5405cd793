// What a board becomes after a clear (falls, then columns closing up leftwards, with the rows and
// columns the blocks came from), and the move test.
#include <gtest/gtest.h>

#include "BoardPictures.h"
#include "board/BoardRules.h"

namespace {

using namespace rules;

const Block& BlockWithId(const Board& board, int id) {
    for (const Block& b : board)
        if (b.id == id) return b;
    ADD_FAILURE() << "no block " << id;
    return board[0];
}

struct SettleCase {
    const char* what;
    std::initializer_list<std::string> before;
    std::vector<Cell> gone;
    std::vector<std::string> fallen, closed;  // the lowest rows after each step
    bool columnsClosed;
};

TEST(Settle, FallsThenClosesColumns) {
    const SettleCase cases[] = {
        {"the three lowest of a column of five", {"Y.", "B.", "RG", "RG", "RG"}, {{0, 0}, {1, 0}, {2, 0}},
         {".", ".", ".G", "YG", "BG"}, {".", ".", ".G", "YG", "BG"}, false},
        {"a block in row 4: only those above fall", {"R..", "Y..", "GY.", "BGR", "RBG", "YRB"}, {{4, 0}},
         {"...", "R..", "GY.", "BGR", "RBG", "YRB"}, {"...", "R..", "GY.", "BGR", "RBG", "YRB"}, false},
        {"emptying column 3 moves 4 to 9 left", {"RYGBPRYGBP"}, {{0, 3}}, {"RYG.PRYGBP"}, {"RYGPRYGBP."}, true},
        {"emptying columns 2 and 5", {"RYGBPRYGBP"}, {{0, 2}, {0, 5}}, {"RY.BP.YGBP"}, {"RYBPYGBP.."}, true},
        {"a column emptied from the top down", {"RB.", "RBG", "RBG"}, {{0, 1}, {1, 1}, {2, 1}},
         {"R..", "R.G", "R.G"}, {"R..", "RG.", "RG."}, true},
        {"everything", {"RR"}, {{0, 0}, {0, 1}}, {".."}, {".."}, true},
    };
    for (const SettleCase& c : cases) {
        // Settled boards: the lists hold only their columns, so closing means a column emptied.
        const Board before = SettledBoardOf(c.before);
        CellList gone;
        for (const Cell& g : c.gone) gone.push_back(g);
        const Refresh r = Settle(before, gone);
        const int rows = static_cast<int>(c.fallen.size());
        EXPECT_EQ(PictureOf(r.fallen, rows), Padded(c.fallen)) << c.what;
        EXPECT_EQ(PictureOf(r.closed, rows), Padded(c.closed)) << c.what;
        EXPECT_EQ(r.columnsClosed, c.columnsClosed) << c.what;
        EXPECT_EQ(r.closed.listedColumns(), r.closed.NonEmptyColumns()) << c.what;
        EXPECT_EQ(r.closed.size(), before.size() - gone.size()) << c.what;
    }
}

TEST(Settle, KeepsBoardOrderAndIds) {
    const Board before = BoardOf({"RYG", "BPR"});
    const Refresh r = Settle(before, CellsOf({{0, 1}}));
    std::vector<int> ids;
    for (const Block& b : r.closed) ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 5, 6}));
    for (const Board* b : {&r.fallen, &r.closed}) {
        std::vector<int> fallenIds;
        for (const Block& x : *b) fallenIds.push_back(x.id);
        EXPECT_EQ(fallenIds, ids);
    }
}

TEST(Settle, RemembersWhereBlocksCameFrom) {
    // Column 0: R (id 1) under Y (id 3); column 1: G (id 2) under B (id 4).
    const Board before = SettledBoardOf({"YB", "RG"});
    const Refresh first = Settle(before, CellsOf({{0, 0}}));
    const Block& y = BlockWithId(first.closed, 3);
    EXPECT_EQ(y.cell(), (Cell{0, 0}));
    EXPECT_EQ(y.originalRow, 1);     // it fell from row 1
    EXPECT_EQ(y.originalColumn, 0);  // and never slid
    const Block& g = BlockWithId(first.closed, 2);
    EXPECT_EQ(g.originalRow, 0);  // it did not move
    EXPECT_EQ(g.originalColumn, 1);

    // A second fall remembers the row before it, not the first one.
    const Board column = SettledBoardOf({"G", "Y", "R"});  // R id 1, Y id 2, G id 3
    const Board once = Settle(column, CellsOf({{0, 0}})).closed;
    EXPECT_EQ(BlockWithId(once, 3).originalRow, 2);
    const Board twice = Settle(once, CellsOf({{0, 0}})).closed;
    EXPECT_EQ(BlockWithId(twice, 3).cell(), (Cell{0, 0}));
    EXPECT_EQ(BlockWithId(twice, 3).originalRow, 1);

    // Likewise a second slide remembers the column before it.
    const Board row = SettledBoardOf({"RYG"});  // R id 1, Y id 2, G id 3
    const Board slidOnce = Settle(row, CellsOf({{0, 0}})).closed;
    EXPECT_EQ(BlockWithId(slidOnce, 3).originalColumn, 2);
    const Board slidTwice = Settle(slidOnce, CellsOf({{0, 0}})).closed;
    EXPECT_EQ(BlockWithId(slidTwice, 3).cell(), (Cell{0, 0}));
    EXPECT_EQ(BlockWithId(slidTwice, 3).originalColumn, 1);

    // Emptying column 0 slides G and B left; a block that only slides keeps the row it fell from.
    const Board fell = Settle(SettledBoardOf({"YB", "RG"}), CellsOf({{0, 1}})).closed;  // B falls onto row 0
    const Refresh slide = Settle(fell, CellsOf({{0, 0}, {1, 0}}));
    const Block& b = BlockWithId(slide.closed, 4);
    EXPECT_EQ(b.cell(), (Cell{0, 0}));
    EXPECT_EQ(b.originalRow, 1);  // from the earlier fall
    EXPECT_EQ(b.originalColumn, 1);
    EXPECT_TRUE(slide.columnsClosed);
    // Between the two steps the block has fallen but not slid yet.
    EXPECT_EQ(BlockWithId(slide.fallen, 4).cell(), (Cell{0, 1}));
}

TEST(Settle, ARestoredBoardClosesItsListsAtTheFirstRefresh) {
    // A restored board keeps ten column lists, so its first refresh takes the closing step even
    // when the clear empties no column; the next one does not.
    const Board restored = BoardOf({"RRG", "YBG"});
    EXPECT_EQ(restored.listedColumns(), 10);
    const Refresh first = Settle(restored, CellsOf({{1, 0}, {1, 1}}));
    EXPECT_TRUE(first.columnsClosed);
    EXPECT_EQ(PictureOf(first.closed, 2), Rows({"..G", "YBG"}));
    EXPECT_EQ(first.closed.listedColumns(), 3);
    const Refresh second = Settle(first.closed, CellsOf({{1, 2}}));
    EXPECT_FALSE(second.columnsClosed);
    // A full ten-column board listed with ten columns has nothing to close.
    const Board full = BoardOf({"RRRRRRRRRR", "YBYBYBYBYB"});
    EXPECT_FALSE(Settle(full, CellsOf({{1, 0}})).columnsClosed);
}

TEST(Settle, LeavesEveryColumnBottomFirstInBoardOrder) {
    // Whatever is cleared, the records stay a board a save can restore.
    fw::Random random(11);
    for (int round = 0; round < 60; ++round) {
        std::array<int, 5> counts{20, 20, 20, 20, 20};
        Board board = Generate(counts, {0, 0, 0, 0, 0}, random);
        for (int clears = 0; clears < 30 && HasMove(board); ++clears) {
            const Block& pick = board[random.Range(0, board.size())];
            const CellList g = Group(board, pick.cell());
            if (g.size() < 2) continue;
            board = Settle(board, g).closed;
            ASSERT_EQ(Board::Validate(board.Records()), "") << "round " << round;
            for (const Block& b : board) ASSERT_EQ(board.IndexAt(b.cell()), &b - board.begin());
        }
    }
}

struct MoveCase {
    const char* what;
    std::vector<std::string> picture;
    bool move;
};

// No two neighbours alike: colour (column - row) mod 5.
std::vector<std::string> NoPairs() {
    std::vector<std::string> rows;
    for (int r = 9; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < 10; ++c) line += "RYGBP"[(c + 9 - r) % 5];
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> NoPairsBut(int row, int column, char letter) {
    std::vector<std::string> rows = NoPairs();
    rows[static_cast<size_t>(9 - row)][static_cast<size_t>(column)] = letter;
    return rows;
}

Board BoardOfRows(const std::vector<std::string>& rows) {
    std::vector<CubeData> records;
    const int n = static_cast<int>(rows.size());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < static_cast<int>(rows[static_cast<size_t>(n - 1 - r)].size()); ++c) {
            const int colour = ColourOfLetter(rows[static_cast<size_t>(n - 1 - r)][static_cast<size_t>(c)]);
            if (colour > 0) records.push_back({colour, r, c});
        }
    EXPECT_EQ(Board::Validate(records), "");
    return Board::FromRecords(records);
}

TEST(HasMove, PairsAboveEachOtherAndSideBySide) {
    // NoPairs: row 9 is RYGBPRYGBP, row 8 YGBPRYGBPR, row 0 PRYGBPRYGB.
    const MoveCase cases[] = {
        {"no pair", NoPairs(), false},
        {"the only pair side by side, at the very end", NoPairsBut(9, 9, 'B'), true},
        {"the only pair above each other, at the very end", NoPairsBut(9, 9, 'R'), true},
        {"the only pair side by side, at the very start", NoPairsBut(0, 0, 'R'), true},
        {"the only pair above each other, at the very start", NoPairsBut(0, 0, 'B'), true},
        {"a pair in the middle", NoPairsBut(4, 5, 'Y'), true},
        {"a lone block", {"R"}, false},
        {"two blocks side by side", {"RR"}, true},
        {"two blocks above each other", {"R", "R"}, true},
        {"alike only across a corner", {"RY", "YR"}, false},
        {"alike only across a gap", {"R..", "YGR"}, false},
        {"an empty board", {}, false},
    };
    for (const MoveCase& c : cases) EXPECT_EQ(HasMove(BoardOfRows(c.picture)), c.move) << c.what;
}

TEST(HasMove, FindsThePairWhateverTheBoardOrder) {
    // After a shuffle the board order is no longer the cells' order.
    Board board = BoardOfRows(NoPairsBut(9, 9, 'B'));
    std::array<int, 100> reversed{};
    for (int i = 0; i < 100; ++i) reversed[static_cast<size_t>(i)] = 99 - i;
    board.Reorder(reversed);
    EXPECT_TRUE(HasMove(board));
    Board none = BoardOfRows(NoPairs());
    none.Reorder(reversed);
    EXPECT_FALSE(HasMove(none));
}

}  // namespace
