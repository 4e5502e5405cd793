// Apply: a move on a level value (see LevelRules.h).
#include "board/LevelRules.h"

#include <algorithm>
#include <limits>

namespace rules {

// Adds in long long, since two large ints could overflow before the cap applies. With a cap of
// 2,000,000,000, 1,999,999,000 + 5,000 gives the cap.
int AddCapped(int value, int add, int cap) {
    const long long sum = static_cast<long long>(value) + add;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), cap));
}

namespace {

// Only what reaches the score is owed to the display: at the cap the display must not fall back.
void Earn(LevelState& s, int points) {
    // In that case only 1,000 is owed, not 5,000.
    const int before = s.score;
    s.score = AddCapped(s.score, points, kMaxScore);
    s.owed += s.score - before;
}

void Clear(Outcome& out, const Board& board, const CellList& group, const CellList& destroyOrder) {
    out.acted = true;
    out.group = group;
    out.destroyOrder = destroyOrder;
    // `board` is still the position before the move, which both the points and Settle need; the
    // new board is stored last.
    out.points = PointsInOrder(board, destroyOrder);
    Earn(out.state, out.points);
    out.refresh = Settle(board, group);
    out.state.board = out.refresh.closed;
}

}  // namespace

void EndLevel(Outcome& out) {
    LevelState& s = out.state;
    out.dead = true;
    out.sweepOrder = SweepOrder(s.board);
    int reward = kLevelReward;
    for (int k = 0; k < 10; ++k) {
        // With 3 blocks left the reward changes for k = 0 to 2, and the other seven entries repeat
        // the third value.
        if (k < s.board.size()) reward = RewardAfterStep(reward);
        out.rewardSteps[static_cast<size_t>(k)] = reward;
    }
    s.reward = RewardFor(s.board.size());
    // Must come before Earn, which adds the reward to the score; afterwards it would count twice.
    // Reaching the target exactly wins.
    out.won = static_cast<long long>(s.score) + s.reward >= s.target;
    s.phase = out.won ? LevelState::Phase::Won : LevelState::Phase::Lost;
    // The reward is the score's as soon as the level has ended, won or lost (a lost level's
    // final score shows it too); it reaches the display last.
    Earn(s, s.reward);
}

ResumePoint ResumeFrom(const LevelState& s) {
    switch (s.phase) {
        // The score already includes the reward, because EndLevel earned it.
        case LevelState::Phase::Won: return {std::min(s.level + 1, kMaxLevel), s.score, false, {}};
        case LevelState::Phase::Lost: return {s.level, s.originalScore, false, {}};
        case LevelState::Phase::Playing: break;
    }
    return {s.level, s.score, s.placed, s.placed ? s.board : Board()};
}

Outcome Apply(const LevelState& state, const Move& move, fw::Random& random) {
    Outcome out;
    out.state = state;
    // Each refused move returns like this: acted false and the state as it came in.
    if (state.Ended() || !state.placed) return out;
    const Board& board = state.board;
    switch (move.kind) {
        case Move::Kind::Tap: {
            const CellList group = Group(board, move.cell);
            if (group.size() < 2) return out;
            // The two kinds of clear destroy in different orders, and the points are counted along
            // that order.
            out.lightning = group.size() >= kLightningFrom;
            Clear(out, board, group, out.lightning ? LightningDestroyOrder(group) : NormalDestroyOrder(group));
            break;
        }
        case Move::Kind::Bomb: {
            const CellList area = SortedCells(BombArea(board, move.cell));
            // One block is enough for a bomb, while a tap needs two.
            if (area.empty()) return out;
            Clear(out, board, area, NormalDestroyOrder(area));
            break;
        }
        case Move::Kind::SwitchColour: {
            const Block* b = board.At(move.cell);
            // The null test comes first, as an empty cell has no colour to compare.
            if (!b || move.color < 1 || move.color > 5 || move.color == b->color) return out;
            out.acted = true;
            out.state.board = SwitchColour(board, move.cell, move.color);
            break;
        }
        case Move::Kind::Shuffle: {
            out.acted = true;
            out.shuffle = Shuffle(board, random);
            // Taken even if the shuffle found no move; the test below then ends the level.
            out.state.board = out.shuffle.board;
            break;
        }
    }
    // Tests the board after the move, so the move that removes the last pair also ends the level
    // in the same Outcome.
    if (!HasMove(out.state.board)) EndLevel(out);
    return out;
}

}  // namespace rules
