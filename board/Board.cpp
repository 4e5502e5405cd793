// The board value: adding, taking off, moving and recolouring blocks, and its saved records.
#include "board/Board.h"


// Counts up from row 0 and stops at the first empty cell, so a block above a gap is not counted.
int Board::ColumnHeight(int column) const {
    int h = 0;
    while (h < kRows && IndexAt({h, column}) >= 0) ++h;
    return h;
}

// Looks only at the bottom row, which is enough as long as no block floats.
int Board::NonEmptyColumns() const {
    int n = 0;
    for (int c = 0; c < kColumns; ++c)
        if (IndexAt({0, c}) >= 0) ++n;
    return n;
}

Board Board::Without(const CellList& gone) const {
    std::array<bool, 100> off{};
    // Marking cells first makes repeated or empty cells in `gone` harmless.
    for (const Cell& c : gone)
        if (c.Inside()) off[static_cast<size_t>(c.Index())] = true;
    Board out;
    // A new board starts at ten listed columns, and equality compares that number, so it is
    // carried over.
    out.listedColumns_ = listedColumns_;
    for (const Block& b : *this)
        if (!off[static_cast<size_t>(b.cell().Index())]) out.Add(b);
    return out;
}

void Board::SetColor(Cell cell, int color) {
    const int i = IndexAt(cell);
    if (i < 0) return;
    // The colour is held twice, in the block and by cell; both must change together or ColorAt
    // would disagree with the block.
    blocks_[i].color = color;
    colour_[static_cast<size_t>(cell.Index())] = color;
}

void Board::Reorder(const std::array<int, 100>& order) {
    // `order[i]` is the old position of the block that lands at i: {2, 0, 1} puts old block 2
    // first. Without the copy, blocks would be overwritten before they are read.
    const List100<Block> old = blocks_;
    for (int i = 0; i < blocks_.size(); ++i) blocks_[i] = old[order[static_cast<size_t>(i)]];
    Index();
}

void Board::Index() {
    at_.fill(-1);
    colour_.fill(0);
    for (int i = 0; i < blocks_.size(); ++i) {
        const Block& b = blocks_[i];
        const Cell c = b.cell();
        if (!c.Inside()) continue;
        at_[static_cast<size_t>(c.Index())] = static_cast<int8_t>(i);
        colour_[static_cast<size_t>(c.Index())] = b.color;
    }
}

std::vector<CubeData> Board::Records() const {
    std::vector<CubeData> out;
    out.reserve(static_cast<size_t>(size()));
    for (const Block& b : *this) out.push_back({b.color, b.row, b.column});
    return out;
}

Board Board::FromRecords(const std::vector<CubeData>& records) {
    Board out;
    for (size_t i = 0; i < records.size() && i < 100; ++i) {
        const CubeData& r = records[i];
        // Add drops a record whose cell is outside or taken, yet ids follow the record's place: if
        // record 1 is dropped, ids run 1, 3.
        out.Add({r.color, r.row, r.column, r.row, r.column, static_cast<int>(i) + 1});
    }
    return out;
}

std::string Board::Validate(const std::vector<CubeData>& records) {
    bool taken[100] = {};
    int height[10] = {};
    for (size_t i = 0; i < records.size(); ++i) {
        const CubeData& r = records[i];
        const std::string at = "record " + std::to_string(i);
        if (r.row < 0 || r.row > 9 || r.column < 0 || r.column > 9) return at + " lies outside the board";
        if (r.color < 1 || r.color > 5) return at + " has no colour";
        if (taken[r.row * 10 + r.column]) return at + " shares its cell";
        // `height` holds the next row due in each column: rows 0, 1 pass, but 0, 2 stops at 2.
        taken[r.row * 10 + r.column] = true;
        // Records list each column bottom first; anything else leaves a gap or a wrong order.
        if (r.row != height[r.column])
            return "the block at row " + std::to_string(r.row) + " column " + std::to_string(r.column) + " floats";
        ++height[r.column];
    }
    if (records.size() > 100) return "more than 100 records";
    for (int c = 1; c < 10; ++c)
        if (height[c] > 0 && height[c - 1] == 0)
            return "column " + std::to_string(c) + " stands right of an empty column";
    return {};
}

// Board order counts, as do ids and former cells.
bool Board::operator==(const Board& o) const { return listedColumns_ == o.listedColumns_ && blocks_ == o.blocks_; }
