// The board's rules on values: group search, clearing order and points, gravity and column
// closing, the move test, the census behind the hint, generation, and the end-of-level sweep.
// Values in, values out: no scene, no drawing, no I/O. Random draws go to the source passed in,
// in the order the game has always made them.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "board/Board.h"
#include "platform/core/Random.h"

namespace rules {

constexpr int kPurple = 5;  // its blocks score double
constexpr int kLightningFrom = 9;  // a group this large clears with the lightning

// ---- group search and clearing

// The group of the block in `cell` (same colour, joined through edges) in the order the
// depth-first search reaches it: the block itself, then for each block its neighbours below,
// left, right and above. Empty when the cell is empty.
CellList Group(const Board& board, Cell cell);
// The cells sorted the board's way: ascending row, then descending column.
CellList SortedCells(CellList cells);
// A normal clear destroys the sorted group from its end: top row first, left to right.
CellList NormalDestroyOrder(const CellList& group);
// The lightning destroys the group from the end of its search order.
CellList LightningDestroyOrder(const CellList& group);
// The points of the block destroyed k-th (from 0): 10 k + 5, doubled for purple.
int BlockPoints(int k, int color);
// The points of blocks destroyed in this order.
int PointsInOrder(const Board& board, const CellList& destroyOrder);
// A group's value as the combo tip and the lit group show it: its first block's colour decides
// whether all of it counts double.
int GroupValue(int size, int firstColor);

// ---- gravity, column closing, move test

struct Refresh {
    Board fallen;  // the blocks taken off and the others fallen down their columns
    Board closed;  // then the empty columns closed up towards the left
    bool columnsClosed = false;
};
// What a board becomes once `gone` is taken off it.
Refresh Settle(const Board& board, const CellList& gone);
// Whether two blocks of one colour share an edge.
bool HasMove(const Board& board);

// ---- census and hint

struct Census {
    struct Group {
        int size = 0;
        int start = 0;  // where its cells begin in `cells`
    };
    List100<Group> groups;  // in order of first block in board order
    CellList cells;         // every group's cells in search order, one group after another
    int largest = -1;       // the first group of the largest size, -1 on an empty board
    CellList GroupCells(int g) const;
    // Sizes in order of first sight, with how many groups have that size.
    std::vector<std::pair<int, int>> SizeCounts() const;
};
Census TakeCensus(const Board& board);
// The blocks that pulse as the hint: the largest group when it has two or more blocks.
CellList HintGroup(const Board& board);

// ---- generation

// The chance that a pick of colour c, next to a block of colour left and one of colour below,
// is drawn again; false when no neighbour objects (then no fraction is drawn at all).
bool TwoNeighbourRedraw(int c, int left, int below, const std::array<float, 5>& tendency, float& p);

// A new board of 100 blocks from the colour counts (consumed: all 0 afterwards) and the
// tendencies. `placed(block)` runs after each block is placed, before the next draw, so that
// what a view draws for a new block comes in the same place of the random sequence as always.
template <class Placed>
Board Generate(std::array<int, 5>& counts, const std::array<float, 5>& tendency, fw::Random& random, Placed&& placed);
inline Board Generate(std::array<int, 5>& counts, const std::array<float, 5>& tendency, fw::Random& random) {
    return Generate(counts, tendency, random, [](const Block&) {});
}

// ---- the end-of-level sweep

constexpr int kLevelReward = 3800;
constexpr int kRewardStep = 380;  // less for each of the first ten left-over blocks
// The order the sweep takes the left-over blocks away: top row first, left to right.
CellList SweepOrder(const Board& board);
// The reward after one step down from `reward` (never below 0).
int RewardAfterStep(int reward);
// The level-end reward once `leftOver` blocks are swept.
int RewardFor(int leftOver);

// ---- targets and grades

int TargetFor(int level);
constexpr int kGradeCycle = 30;  // levels in a cycle of grades
int GradeOf(int level);

// ---- implementation of the template

int PickColour(const std::array<int, 5>& counts, int placed, fw::Random& random);

template <class Placed>
Board Generate(std::array<int, 5>& counts, const std::array<float, 5>& tendency, fw::Random& random, Placed&& placed) {
    Board board;
    auto place = [&](int index, int color) {
        const Block b{color, (index - 1) / 10, (index - 1) % 10, (index - 1) / 10, (index - 1) % 10, index};
        board.Add(b);
        --counts[static_cast<size_t>(color - 1)];
        placed(b);
    };
    auto redraw = [&](int picked, float p) {
        return random.Range(0.f, 1.f) <= p ? PickColour(counts, board.size(), random) : picked;
    };
    place(1, random.Range(1, 6));  // the first colour is uniform, not weighted
    for (int index = 2; index <= 100; ++index) {
        int c = PickColour(counts, board.size(), random);
        const int column = (index - 1) % 10;
        if (index <= 10) {
            const int left = board[index - 2].color;
            const float t = tendency[static_cast<size_t>(c - 1)];  // the picked colour's own tendency
            if (c == left && t < 0) c = redraw(c, -t);
            else if (c != left && t > 0) c = redraw(c, t);
        } else if (column == 0) {
            const int below = board[index - 11].color;
            const float t = tendency[static_cast<size_t>(below - 1)];
            if (c == below && t < 0) c = redraw(c, -t);
            else if (c != below && t > 0) c = redraw(c, t);
        } else {
            // A neighbour that objects always costs a draw, even when the chance comes out 0.
            float p = 0;
            if (TwoNeighbourRedraw(c, board[index - 2].color, board[index - 11].color, tendency, p)) c = redraw(c, p);
        }
        place(index, c);
    }
    return board;
}

}  // namespace rules
