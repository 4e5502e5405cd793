// The board's rules per call, each beside the same operation on a plain 10 x 10 array of
// colours (the anchor: what the work itself costs without the game's lists and blocks): the
// rules on board values (BM_Rules*). bench/board.sh prints each
// rules figure as a ratio to its anchor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "bench/BenchScene.h"
#include "board/BoardRules.h"

namespace {

// ---- the anchor: colours in a 10 x 10 array, row 0 at the bottom, 0 empty

using Grid = std::array<std::array<int, 10>, 10>;  // [column][row]

Grid GridOf(const char* picture) {  // rows top first, like the driver's board command
    Grid g{};
    for (int r = 9, i = 0; r >= 0; --r, ++i)
        for (int c = 0; c < 10; ++c) {
            const char ch = picture[i * 11 + c];
            const char* at = std::strchr("RYGBP", ch);
            g[c][r] = ch != '.' && at ? static_cast<int>(at - "RYGBP") + 1 : 0;
        }
    return g;
}

int Flood(const Grid& g, int c0, int r0, std::array<std::array<bool, 10>, 10>& seen) {
    const int colour = g[c0][r0];
    int stack[100][2], n = 0, size = 0;
    stack[n][0] = c0, stack[n][1] = r0, ++n;
    seen[c0][r0] = true;
    while (n) {
        --n;
        const int c = stack[n][0], r = stack[n][1];
        ++size;
        const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int x = c + dc[k], y = r + dr[k];
            if (x < 0 || x > 9 || y < 0 || y > 9 || seen[x][y] || g[x][y] != colour) continue;
            seen[x][y] = true;
            stack[n][0] = x, stack[n][1] = y, ++n;
        }
    }
    return size;
}

// The largest group (first found wins), as the census picks it.
int GridCensus(const Grid& g) {
    std::array<std::array<bool, 10>, 10> seen{};
    int best = 0;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            if (g[c][r] && !seen[c][r]) best = std::max(best, Flood(g, c, r, seen));
    return best;
}

bool GridHasMove(const Grid& g) {
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r) {
            if (!g[c][r]) continue;
            if ((r < 9 && g[c][r + 1] == g[c][r]) || (c < 9 && g[c + 1][r] == g[c][r])) return true;
        }
    return false;
}

// Clears the group at (c, r), lets blocks fall and closes empty columns leftwards.
void GridClear(Grid& g, int c0, int r0) {
    std::array<std::array<bool, 10>, 10> seen{};
    Flood(g, c0, r0, seen);
    int out = 0;
    Grid next{};
    for (int c = 0; c < 10; ++c) {
        int k = 0;
        for (int r = 0; r < 10; ++r)
            if (g[c][r] && !seen[c][r]) next[out][k++] = g[c][r];
        if (k) ++out;
    }
    g = next;
}

void GridGenerate(Grid& g, std::minstd_rand& rng, std::array<int, 5> counts) {
    for (int i = 0; i < 100; ++i) {
        int pick = std::uniform_int_distribution<int>(1, 100 - i)(rng), colour = 0;
        for (int t = 0; colour < 5; ++colour)
            if ((t += counts[colour]) >= pick) break;
        --counts[colour];
        g[i % 10][i / 10] = colour + 1;
    }
}

// ---- boards

const char* kAllRed = "RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR";
// No two neighbours alike but for the pair at the very end of the block list (top right).
const char* kLastMove = "RYGBPRYGBB/YGBPRYGBPR/GBPRYGBPRY/BPRYGBPRYG/PRYGBPRYGB/RYGBPRYGBP/YGBPRYGBPR/GBPRYGBPRY/BPRYGBPRYG/PRYGBPRYGB";

// The same picture as a board value, listed in record order as a saved board is.
::Board RulesBoardOf(const char* picture) {
    std::vector<CubeData> records;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            const char* at = std::strchr("RYGBP", picture[(9 - r) * 11 + c]);
            if (picture[(9 - r) * 11 + c] != '.' && at) records.push_back({static_cast<int>(at - "RYGBP") + 1, r, c});
        }
    return ::Board::FromRecords(records);
}



void BM_GroupSearchArray(benchmark::State& state) {
    const Grid g = GridOf(bench::kFullBoard);
    int size = 0;
    for (auto _ : state) {
        std::array<std::array<bool, 10>, 10> seen{};
        benchmark::DoNotOptimize(size = Flood(g, 0, 0, seen));
    }
    state.counters["blocks"] = size;
}
BENCHMARK(BM_GroupSearchArray);

void BM_RulesGroupSearch(benchmark::State& state) {
    const ::Board board = RulesBoardOf(bench::kFullBoard);
    int size = 0;
    for (auto _ : state) {
        const CellList group = rules::Group(board, {0, 0});
        benchmark::DoNotOptimize(size = group.size());
    }
    state.counters["blocks"] = size;
}
BENCHMARK(BM_RulesGroupSearch);


void CensusArrayBench(benchmark::State& state, const char* picture) {
    const Grid g = GridOf(picture);
    int largest = 0;
    for (auto _ : state) benchmark::DoNotOptimize(largest = GridCensus(g));
    state.counters["largest"] = largest;
}
void BM_CensusArray(benchmark::State& state) { CensusArrayBench(state, bench::kFullBoard); }
void BM_CensusAllRedArray(benchmark::State& state) { CensusArrayBench(state, kAllRed); }
BENCHMARK(BM_CensusArray);
BENCHMARK(BM_CensusAllRedArray);

// The census and the hint it picks, as the hint timer asks for them.
void RulesCensusBench(benchmark::State& state, const char* picture) {
    const ::Board board = RulesBoardOf(picture);
    int largest = 0;
    for (auto _ : state) {
        const CellList hint = rules::HintGroup(board);
        benchmark::DoNotOptimize(largest = hint.size());
    }
    state.counters["largest"] = largest;
}
void BM_RulesCensus(benchmark::State& state) { RulesCensusBench(state, bench::kFullBoard); }
void BM_RulesCensusAllRed(benchmark::State& state) { RulesCensusBench(state, kAllRed); }
BENCHMARK(BM_RulesCensus);
BENCHMARK(BM_RulesCensusAllRed);


void BM_MoveTestArray(benchmark::State& state) {
    const Grid g = GridOf(kLastMove);
    for (auto _ : state) benchmark::DoNotOptimize(GridHasMove(g));
}
BENCHMARK(BM_MoveTestArray);

void BM_RulesMoveTest(benchmark::State& state) {
    const ::Board board = RulesBoardOf(kLastMove);
    for (auto _ : state) benchmark::DoNotOptimize(rules::HasMove(board));
}
BENCHMARK(BM_RulesMoveTest);


void BM_ClearGravityCloseArray(benchmark::State& state) {
    const Grid start = GridOf(bench::kFullBoard);
    for (auto _ : state) {
        Grid g = start;
        GridClear(g, 0, 0);
        benchmark::DoNotOptimize(GridHasMove(g));
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_ClearGravityCloseArray)->Unit(benchmark::kMicrosecond);

// The same work as the anchor: the red group's search, the falls and closing, the move test.
void BM_RulesClearGravityClose(benchmark::State& state) {
    const ::Board start = RulesBoardOf(bench::kFullBoard);
    for (auto _ : state) {
        const rules::Refresh r = rules::Settle(start, rules::Group(start, {0, 0}));
        benchmark::DoNotOptimize(rules::HasMove(r.closed));
        benchmark::DoNotOptimize(r.closed.size());
    }
}
BENCHMARK(BM_RulesClearGravityClose)->Unit(benchmark::kMicrosecond);


void BM_GenerationArray(benchmark::State& state) {
    std::minstd_rand rng(bench::kSeed);
    Grid g{};
    for (auto _ : state) {
        GridGenerate(g, rng, {20, 20, 20, 20, 20});
        benchmark::DoNotOptimize(GridCensus(g));
    }
}
BENCHMARK(BM_GenerationArray)->Unit(benchmark::kMicrosecond);

// A new level's board and its census, with the game's counts and no tendency as in the anchor.
void BM_RulesGeneration(benchmark::State& state) {
    fw::Random random(bench::kSeed);
    for (auto _ : state) {
        std::array<int, 5> counts{20, 20, 20, 20, 20};
        const ::Board board = rules::Generate(counts, {0, 0, 0, 0, 0}, random);
        benchmark::DoNotOptimize(rules::TakeCensus(board).largest);
    }
}
BENCHMARK(BM_RulesGeneration)->Unit(benchmark::kMicrosecond);

}  // namespace
