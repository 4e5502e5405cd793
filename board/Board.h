// The board as a value: up to 100 blocks in board order (the order the board lists and saves
// them in), each with its colour, cell, the cell it stood in before it last moved and its
// creation number, plus an index from cell to block. Row 0 is the bottom row, column 0 the left.
// Copying a board is cheap (fixed arrays, no allocation), so rules return new boards.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "board/CubeData.h"

struct Cell {
    int row = 0;
    int column = 0;
    bool operator==(const Cell&) const = default;
    bool Inside() const { return row >= 0 && row < 10 && column >= 0 && column < 10; }
    int Index() const { return row * 10 + column; }
};

struct Block {
    int color = 0;  // 1 red, 2 yellow, 3 green, 4 blue, 5 purple
    int row = 0;
    int column = 0;
    int originalRow = 0;     // the row before the block's last change of row
    int originalColumn = 0;  // likewise for the column
    int id = 0;              // creation number in its board (1..100): how a view finds its block
    Cell cell() const { return {row, column}; }
    bool operator==(const Block&) const = default;
};

// A list of at most 100 items without allocation: groups, orders, areas. Places past the end
// are never read, so they are left as they are: making or copying a list costs only what it holds.
template <class T>
class List100 {
public:
    List100() = default;
    List100(const List100& o) : size_(o.size_) { std::memcpy(raw_, o.raw_, sizeof(T) * static_cast<size_t>(size_)); }
    List100& operator=(const List100& o) {
        size_ = o.size_;
        std::memmove(raw_, o.raw_, sizeof(T) * static_cast<size_t>(size_));
        return *this;
    }
    void push_back(const T& v) { data()[size_++] = v; }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](int i) const { return data()[i]; }
    T& operator[](int i) { return data()[i]; }
    const T& front() const { return data()[0]; }
    const T& back() const { return data()[size_ - 1]; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    bool contains(const T& v) const {
        for (const T& x : *this)
            if (x == v) return true;
        return false;
    }
    bool operator==(const List100& o) const {
        if (size_ != o.size_) return false;
        for (int i = 0; i < size_; ++i)
            if (!(data()[i] == o.data()[i])) return false;
        return true;
    }

private:
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    T* data() { return std::launder(reinterpret_cast<T*>(raw_)); }
    const T* data() const { return std::launder(reinterpret_cast<const T*>(raw_)); }
    alignas(T) unsigned char raw_[sizeof(T) * 100];
    int size_ = 0;
};

using CellList = List100<Cell>;

class Board {
public:
    static constexpr int kRows = 10;
    static constexpr int kColumns = 10;

    Board() { at_.fill(-1); }

    int size() const { return blocks_.size(); }
    bool empty() const { return blocks_.empty(); }
    // The i-th block in board order.
    const Block& operator[](int i) const { return blocks_[i]; }
    const Block* begin() const { return blocks_.begin(); }
    const Block* end() const { return blocks_.end(); }
    // Position in board order of the block in `cell`, or -1 (also outside the board).
    int IndexAt(Cell cell) const { return cell.Inside() ? at_[static_cast<size_t>(cell.Index())] : -1; }
    const Block* At(Cell cell) const {
        const int i = IndexAt(cell);
        return i < 0 ? nullptr : &blocks_[i];
    }
    int ColorAt(Cell cell) const { return cell.Inside() ? colour_[static_cast<size_t>(cell.Index())] : 0; }
    // The colour in cell `index` (row * 10 + column, 0..99), 0 when it is empty.
    int ColorAtIndex(int index) const { return colour_[static_cast<size_t>(index)]; }
    int ColumnHeight(int column) const;
    // How many column lists the board keeps: ten for a new or restored board, the columns
    // with blocks once a refresh or shuffle has closed the empty ones.
    int listedColumns() const { return listedColumns_; }
    void SetListedColumns(int n) { listedColumns_ = n; }
    int NonEmptyColumns() const;

    // Appends a block at the end of board order; false (and nothing changes) when its cell is
    // outside the board or taken, or the board is full.
    bool Add(const Block& block);
    // The same board with the blocks in `gone` taken off, the others keeping their order.
    Board Without(const CellList& gone) const;
    // Recolours the block in `cell` (nothing when there is none).
    void SetColor(Cell cell, int color);
    // Moves every block to new cells at once, the board order kept: mover(block) returns the
    // block's new cell, which it takes with the rule of the board's lists (a changed row or
    // column first remembers the old one).
    template <class F>
    void MoveAll(F&& mover);
    // Puts the blocks in a new board order (a permutation of 0..size-1), cells unchanged.
    void Reorder(const std::array<int, 100>& order);

    // The records a save keeps, in board order; and a board from them (ids 1..n).
    std::vector<CubeData> Records() const;
    static Board FromRecords(const std::vector<CubeData>& records);
    // Why these records cannot be a board (a cell outside the board or taken twice, a colour
    // outside 1..5, a floating block, an empty column left of a full one), or empty when they can.
    static std::string Validate(const std::vector<CubeData>& records);

    bool operator==(const Board& o) const;

private:
    void Index();
    List100<Block> blocks_;
    std::array<int8_t, 100> at_{};     // by cell: position in board order, -1 empty
    std::array<int, 100> colour_{};    // by cell: the block's colour, 0 empty (what the rules compare)
    int listedColumns_ = 10;
};

// In the header: the rules build boards block by block, and this keeps that cheap.
inline bool Board::Add(const Block& block) {
    const Cell cell = block.cell();
    if (blocks_.size() >= 100 || !cell.Inside() || IndexAt(cell) >= 0) return false;
    at_[static_cast<size_t>(cell.Index())] = static_cast<int8_t>(blocks_.size());
    colour_[static_cast<size_t>(cell.Index())] = block.color;
    blocks_.push_back(block);
    return true;
}

template <class F>
void Board::MoveAll(F&& mover) {
    for (int i = 0; i < blocks_.size(); ++i) {
        Block& b = blocks_[i];
        const Cell to = mover(static_cast<const Block&>(b));
        if (b.row != to.row) {
            b.originalRow = b.row;
            b.row = to.row;
        }
        if (b.column != to.column) {
            b.originalColumn = b.column;
            b.column = to.column;
        }
    }
    Index();
}
