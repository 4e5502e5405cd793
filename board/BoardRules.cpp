// The board's rules on values (see BoardRules.h).
#include "board/BoardRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rules {

namespace {

struct Search {
    const Board& board;
    std::array<bool, 100> done{};
    std::array<bool, 100> found{};
    CellList& result;

    // One step of the search: the block's like-coloured neighbours, below, left, right, above.
    void Visit(Cell cell, int color) {
        if (done[static_cast<size_t>(cell.Index())]) return;
        Cell around[4];
        int n = 0;
        for (const Cell next : {Cell{cell.row - 1, cell.column}, Cell{cell.row, cell.column - 1},
                                Cell{cell.row, cell.column + 1}, Cell{cell.row + 1, cell.column}})
            if (board.ColorAt(next) == color) around[n++] = next;
        done[static_cast<size_t>(cell.Index())] = true;
        for (int k = 0; k < n; ++k) {
            const Cell x = around[k];
            if (!found[static_cast<size_t>(x.Index())]) {
                found[static_cast<size_t>(x.Index())] = true;
                result.push_back(x);
            }
            Visit(x, color);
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
    const Block* start = board.At(cell);
    if (!start) return result;
    result.push_back(cell);
    Search search{board, {}, {}, result};
    search.found[static_cast<size_t>(cell.Index())] = true;
    search.Visit(cell, start->color);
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
    Refresh out;
    out.fallen = board.Without(gone);
    // A block's place in its column, counted from the bottom, is its new row.
    std::array<int, 100> rowOf{};
    for (int c = 0; c < Board::kColumns; ++c) {
        int k = 0;
        for (int r = 0; r < Board::kRows; ++r)
            if (out.fallen.IndexAt({r, c}) >= 0) rowOf[static_cast<size_t>(r * 10 + c)] = k++;
    }
    out.fallen.MoveAll([&](const Block& b) { return Cell{rowOf[static_cast<size_t>(b.cell().Index())], b.column}; });
    std::array<int, 10> columnOf{};
    int next = 0;
    for (int c = 0; c < Board::kColumns; ++c)
        if (out.fallen.IndexAt({0, c}) >= 0) columnOf[static_cast<size_t>(c)] = next++;
    // The board's lists may still hold empty columns (a restored board keeps ten): closing
    // them takes a step as much as closing a column this clear emptied.
    out.columnsClosed = board.listedColumns() > next;
    out.closed = out.fallen;
    out.closed.MoveAll([&](const Block& b) { return Cell{b.row, columnOf[static_cast<size_t>(b.column)]}; });
    out.closed.SetListedColumns(next);
    return out;
}

bool HasMove(const Board& board) {
    for (const Block& b : board) {
        if (board.ColorAt({b.row + 1, b.column}) == b.color) return true;
        if (board.ColorAt({b.row, b.column + 1}) == b.color) return true;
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
    std::array<bool, 100> known{};
    int best = 0;
    for (const Block& b : board) {
        // A block of a recorded group would only find that group again.
        if (known[static_cast<size_t>(b.cell().Index())]) continue;
        const CellList group = Group(board, b.cell());
        census.groups.push_back({group.size(), census.cells.size()});
        for (const Cell& c : group) {
            known[static_cast<size_t>(c.Index())] = true;
            census.cells.push_back(c);
        }
        if (group.size() > best) {
            best = group.size();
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
