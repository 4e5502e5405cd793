// Boards from pictures and back, for the rules' tests: rows top first, one letter a colour
// (R Y G B P, '.' empty), like the driver's board command. A picture with fewer than ten rows
// is the bottom of the board. Blocks come in board order as a saved board lists them: row by
// row from the bottom, each row left to right.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "board/Board.h"

inline int ColourOfLetter(char ch) {
    const std::string letters = ".RYGBP";
    const size_t at = letters.find(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The records of a picture, bottom row first; a letter that is no colour fails the test.
inline std::vector<CubeData> RecordsOf(std::initializer_list<std::string> rows) {
    std::vector<std::string> lines(rows);
    std::vector<CubeData> out;
    const int n = static_cast<int>(lines.size());
    for (int r = 0; r < n; ++r) {
        const std::string& line = lines[static_cast<size_t>(n - 1 - r)];
        for (int c = 0; c < static_cast<int>(line.size()); ++c) {
            const int colour = ColourOfLetter(line[static_cast<size_t>(c)]);
            EXPECT_GE(colour, 0) << "unknown letter in " << line;
            if (colour > 0) out.push_back({colour, r, c});
        }
    }
    return out;
}

// A board as a saved board restores it: ids 1..n, ten column lists.
inline Board BoardOf(std::initializer_list<std::string> rows) {
    const std::vector<CubeData> records = RecordsOf(rows);
    const std::string fault = Board::Validate(records);
    EXPECT_EQ(fault, "") << "the picture is no board";
    return Board::FromRecords(records);
}

// A board as a refresh leaves it: the column lists hold only the columns with blocks.
inline Board SettledBoardOf(std::initializer_list<std::string> rows) {
    Board b = BoardOf(rows);
    b.SetListedColumns(b.NonEmptyColumns());
    return b;
}

// The lowest `rows` rows of a board, top first.
inline std::vector<std::string> PictureOf(const Board& board, int rows = 10) {
    std::vector<std::string> out(static_cast<size_t>(rows), std::string(10, '.'));
    for (const Block& b : board)
        if (b.row < rows) out[static_cast<size_t>(rows - 1 - b.row)][static_cast<size_t>(b.column)] = ".RYGBP"[b.color];
    return out;
}

// Rows as PictureOf writes them: each padded to ten cells.
inline std::vector<std::string> Padded(std::vector<std::string> rows) {
    for (std::string& r : rows) r.resize(10, '.');
    return rows;
}
inline std::vector<std::string> Rows(std::initializer_list<std::string> rows) { return Padded(rows); }

inline CellList CellsOf(std::initializer_list<Cell> cells) {
    CellList out;
    for (const Cell& c : cells) out.push_back(c);
    return out;
}

inline std::vector<Cell> Vec(const CellList& cells) { return {cells.begin(), cells.end()}; }

// The cells of a board in board order.
inline std::vector<Cell> BoardOrder(const Board& board) {
    std::vector<Cell> out;
    for (const Block& b : board) out.push_back(b.cell());
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const Cell& c) { return os << "(" << c.row << "," << c.column << ")"; }
