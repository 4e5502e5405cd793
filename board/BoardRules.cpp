// The board's rules on values (see BoardRules.h).
#include "board/BoardRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rules {

namespace {

// Cell numbers (row * 10 + column) back to cells, without dividing on the search's way.
constexpr std::array<Cell, 100> kCells = [] {
    std::array<Cell, 100> cells{};
    for (int i = 0; i < 100; ++i) cells[static_cast<size_t>(i)] = {i / 10, i % 10};
    return cells;
}();

// The depth-first search on cell numbers (row * 10 + column). `found` marks what is in a
// result: a census runs one search after another over the same marks, as groups never share a block.
struct Search {
    const Board& board;
    CellList& result;
    std::array<bool, 100> done{};
    std::array<bool, 100> found{};

    void Start(int cell) {
        found[static_cast<size_t>(cell)] = true;
        result.push_back(kCells[static_cast<size_t>(cell)]);
        Visit(cell, board.ColorAtIndex(cell));
    }

    // One step: the block's like-coloured neighbours, below, left, right, above; each new one
    // joins the result, then is searched in turn.
    void Visit(int cell, int color) {
        done[static_cast<size_t>(cell)] = true;
        const int row = kCells[static_cast<size_t>(cell)].row, column = kCells[static_cast<size_t>(cell)].column;
        int around[4];
        int n = 0;
        if (row > 0 && board.ColorAtIndex(cell - 10) == color) around[n++] = cell - 10;
        if (column > 0 && board.ColorAtIndex(cell - 1) == color) around[n++] = cell - 1;
        if (column < 9 && board.ColorAtIndex(cell + 1) == color) around[n++] = cell + 1;
        if (row < 9 && board.ColorAtIndex(cell + 10) == color) around[n++] = cell + 10;
        for (int k = 0; k < n; ++k) {
            const int x = around[k];
            if (!found[static_cast<size_t>(x)]) {
                found[static_cast<size_t>(x)] = true;
                result.push_back(kCells[static_cast<size_t>(x)]);
            }
            if (!done[static_cast<size_t>(x)]) Visit(x, color);
        }
    }
};

bool BoardOrder(const Cell& a, const Cell& b) {
    if (a.row != b.row) return a.row < b.row;
    return b.column < a.column;
}

CellList Reversed(const CellList& list) {
    CellList out;
    for (int i = list.size() - 1; i >= 0; --i) out.push_back(list[i]);
    return out;
}

}  // namespace

CellList Group(const Board& board, Cell cell) {
    CellList result;
    if (!board.At(cell)) return result;
    Search{board, result}.Start(cell.Index());
    return result;
}

CellList SortedCells(CellList cells) {
    std::sort(cells.begin(), cells.end(), BoardOrder);
    return cells;
}

CellList NormalDestroyOrder(const CellList& group) { return Reversed(SortedCells(group)); }
CellList LightningDestroyOrder(const CellList& group) { return Reversed(group); }

int BlockPoints(int k, int color) { return (10 * k + 5) * (color == kPurple ? 2 : 1); }

int PointsInOrder(const Board& board, const CellList& destroyOrder) {
    int total = 0;
    for (int k = 0; k < destroyOrder.size(); ++k) total += BlockPoints(k, board.ColorAt(destroyOrder[k]));
    return total;
}

int GroupValue(int size, int firstColor) {
    int total = 0;
    for (int i = 0; i < size; ++i) total += 10 * i + 5;
    return size > 0 && firstColor == kPurple ? total * 2 : total;
}

Refresh Settle(const Board& board, const CellList& gone) {
    std::array<bool, 100> off{};
    for (const Cell& c : gone)
        if (c.Inside()) off[static_cast<size_t>(c.Index())] = true;
    // A block's place in its column, counted from the bottom, is its new row; the columns that
    // keep a block, counted from the left, are the new columns.
    std::array<int, 100> rowOf{};
    std::array<int, 10> columnOf{};
    int next = 0;
    for (int c = 0; c < Board::kColumns; ++c) {
        int k = 0;
        for (int r = 0; r < Board::kRows; ++r) {
            const int i = r * 10 + c;
            if (board.IndexAt({r, c}) >= 0 && !off[static_cast<size_t>(i)]) rowOf[static_cast<size_t>(i)] = k++;
        }
        if (k > 0) columnOf[static_cast<size_t>(c)] = next++;
    }
    Refresh out;
    out.fallen.SetListedColumns(board.listedColumns());
    // In board order; a changed row first remembers the old one.
    bool slides = false;
    for (const Block& b : board) {
        const int i = b.cell().Index();
        if (off[static_cast<size_t>(i)]) continue;
        Block fell = b;
        if (const int row = rowOf[static_cast<size_t>(i)]; fell.row != row) {
            fell.originalRow = fell.row;
            fell.row = row;
        }
        out.fallen.Add(fell);
        slides = slides || columnOf[static_cast<size_t>(b.column)] != b.column;
    }
    out.closed = out.fallen;
    if (slides) out.closed.MoveAll([&](const Block& b) { return Cell{b.row, columnOf[static_cast<size_t>(b.column)]}; });
    // The board's lists may still hold empty columns (a restored board keeps ten): closing
    // them takes a step as much as closing a column this clear emptied.
    out.columnsClosed = board.listedColumns() > next;
    out.closed.SetListedColumns(next);
    return out;
}

bool HasMove(const Board& board) {
    for (int r = 0; r < Board::kRows; ++r)
        for (int c = 0; c < Board::kColumns; ++c) {
            const int i = r * 10 + c, colour = board.ColorAtIndex(i);
            if (colour == 0) continue;
            if ((r + 1 < Board::kRows && board.ColorAtIndex(i + 10) == colour) ||
                (c + 1 < Board::kColumns && board.ColorAtIndex(i + 1) == colour))
                return true;
        }
    return false;
}

CellList Census::GroupCells(int g) const {
    CellList out;
    if (g < 0 || g >= groups.size()) return out;
    for (int i = 0; i < groups[g].size; ++i) out.push_back(cells[groups[g].start + i]);
    return out;
}

std::vector<std::pair<int, int>> Census::SizeCounts() const {
    std::vector<std::pair<int, int>> out;
    for (const Group& g : groups) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == g.size; });
        if (it == out.end()) out.push_back({g.size, 1});
        else ++it->second;
    }
    return out;
}

Census TakeCensus(const Board& board) {
    Census census;
    Search search{board, census.cells};
    int best = 0;
    for (const Block& b : board) {
        // A block of a recorded group would only find that group again.
        const int cell = b.cell().Index();
        if (search.found[static_cast<size_t>(cell)]) continue;
        const int start = census.cells.size();
        search.Start(cell);
        const int size = census.cells.size() - start;
        census.groups.push_back({size, start});
        if (size > best) {
            best = size;
            census.largest = census.groups.size() - 1;
        }
    }
    return census;
}

CellList HintGroup(const Board& board) {
    const Census census = TakeCensus(board);
    CellList group = census.GroupCells(census.largest);
    if (group.size() < 2) group.clear();
    return group;
}

bool TwoNeighbourRedraw(int c, int left, int below, const std::array<float, 5>& tendency, float& p) {
    const float tL = tendency[static_cast<size_t>(left - 1)], tB = tendency[static_cast<size_t>(below - 1)];
    const float V = std::fabs(tL), U = std::fabs(tB);
    const bool eqL = c == left, eqB = c == below;
    const bool objectsL = (tL < 0 && eqL) || (tL > 0 && !eqL);
    const bool objectsB = (tB < 0 && eqB) || (tB > 0 && !eqB);
    if (objectsL && objectsB) {
        p = U + V - U * V;  // either of two independent tests
        return true;
    }
    // The single objections that count; any other combination lets the pick stand.
    if (objectsL && tB < 0 && !eqB) {
        p = V;
        return true;
    }
    if (objectsB && tL < 0 && !eqL) {
        p = U;
        return true;
    }
    return false;
}

int PickColour(const std::array<int, 5>& counts, int placed, fw::Random& random) {
    const int pick = random.Range(1, 100 - placed + 1);
    int temp = 0;
    for (int i = 0; i < 5; ++i) {
        temp += counts[static_cast<size_t>(i)];
        if (temp >= pick) return i + 1;
    }
    return 1;
}

CellList SweepOrder(const Board& board) {
    CellList all;
    for (const Block& b : board) all.push_back(b.cell());
    return NormalDestroyOrder(all);
}

int RewardAfterStep(int reward) { return reward > 0 ? reward - kRewardStep : reward; }

int RewardFor(int leftOver) {
    int reward = kLevelReward;
    for (int i = 0; i < leftOver && i < 10; ++i) reward = RewardAfterStep(reward);
    return reward;
}

int TargetFor(int level) {
    if (level <= 1) return 1000;
    if (level == 2) return 2500;
    // In 64 bits: past level 14560 the target no longer fits an int, and then no score reaches it.
    const long long l = std::min(level, 100000);
    const long long target = 2000 * l - 1500 + 20 * ((l - 2) * (l - 3) / 2);
    return static_cast<int>(std::min<long long>(target, std::numeric_limits<int>::max()));
}

int GradeOf(int level) { return ((level - 1) % kGradeCycle) / 5; }

}  // namespace rules
