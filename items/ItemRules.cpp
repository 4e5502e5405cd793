// The items' rules on board values (see ItemRules.h).
#include "items/ItemRules.h"

#include "board/BoardRules.h"

namespace rules {

CellList BombArea(const Board& board, Cell cell) {
    CellList area;
    // An empty target cell gives an empty list, even when it has neighbours.
    if (!board.At(cell)) return area;
    area.push_back(cell);
    static constexpr int offsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (const auto& o : offsets) {
        const Cell next{cell.row + o[0], cell.column + o[1]};
        if (board.At(next)) area.push_back(next);
    }
    return area;
}

List100<int> SwitchChoices(int color) {
    List100<int> out;
    // Colour 3 gives 1, 2, 4, 5; a colour outside 1 to 5 gives all five.
    for (int c = 1; c <= 5; ++c)
        if (c != color) out.push_back(c);
    return out;
}

Board SwitchColour(const Board& board, Cell cell, int color) {
    Board out = board;
    out.SetColor(cell, color);
    return out;
}

Board ShufflePass(const Board& board, fw::Random& random) {
    // The blocks in random order: each draw takes one of those still left.
    const int n = board.size();
    std::array<int, 100> work{}, order{};
    for (int i = 0; i < n; ++i) work[static_cast<size_t>(i)] = i;
    for (int left = n, k = 0; left > 0; --left, ++k) {
        // The draw must lie in 0 to left - 1, the part of `work` not yet taken; closing the gap
        // below keeps that part contiguous, so no block is drawn twice.
        const int at = random.Range(0, left);
        order[static_cast<size_t>(k)] = work[static_cast<size_t>(at)];
        for (int j = at; j + 1 < left; ++j) work[static_cast<size_t>(j)] = work[static_cast<size_t>(j + 1)];
    }
    std::array<int, 10> heights{};
    for (int c = 0; c < Board::kColumns; ++c) heights[static_cast<size_t>(c)] = board.ColumnHeight(c);
    // Each block in the new order takes the next free place, column by column from the left.
    std::array<Cell, 100> cellOf{};
    // With heights 2, 0, 1 the first two blocks drawn get rows 0 and 1 of column 0, and the third
    // gets row 0 of column 2: the loop has to step over empty columns too.
    int column = 0, filled = 0;
    for (int k = 0; k < n; ++k) {
        while (column < 10 && filled >= heights[static_cast<size_t>(column)]) ++column, filled = 0;
        cellOf[static_cast<size_t>(order[static_cast<size_t>(k)])] = {filled++, column};
    }
    Board out = board;
    int i = 0;
    // `cellOf` is indexed by a block's place in the old list, so the blocks are moved before the
    // list is reordered.
    out.MoveAll([&](const Block&) { return cellOf[static_cast<size_t>(i++)]; });
    out.Reorder(order);
    out.SetListedColumns(out.NonEmptyColumns());
    return out;
}

bool AnyArrangementHasAMove(const Board& board) {
    std::array<bool, 6> seen{};
    for (const Block& b : board) {
        // Colours outside 0 to 5 are skipped, which keeps the index inside `seen`; they never
        // count as a pair.
        if (b.color >= 0 && b.color <= 5 && seen[static_cast<size_t>(b.color)]) return true;
        if (b.color >= 0 && b.color <= 5) seen[static_cast<size_t>(b.color)] = true;
    }
    return false;
}

ShuffleResult Shuffle(const Board& board, fw::Random& random) {
    ShuffleResult out{board, false, 0};
    for (;;) {
        // Each pass starts from the last one's result, and at least one is made even if the board
        // already has a move.
        out.board = ShufflePass(out.board, random);
        ++out.passes;
        if ((out.hasMove = HasMove(out.board))) break;
        if (!AnyArrangementHasAMove(out.board)) break;
    }
    return out;
}

}  // namespace rules
