// What one frame costs the game: the scene's update and the draw list built from it, on a
// full idle board (its hint pulsing, as after 5 idle seconds) and over the frames of a
// 30-block lightning clear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/BenchScene.h"

namespace {

using Clock = std::chrono::steady_clock;

void CountDrawList(benchmark::State& state, const fw::DrawList& list) {
    state.counters["quads"] = static_cast<double>(list.quads());
    state.counters["batches"] = static_cast<double>(list.batches.size());
}

void BM_FrameIdleFullBoard(benchmark::State& state) {
    bench::Game game;
    game.Idle();
    for (auto _ : state) game.scene().Frame(bench::kStep);
    if (bench::Game::Moving()) state.SkipWithError("the idle board moved");
    state.counters["animating"] = game.scene().Busy() ? 1 : 0;
}
BENCHMARK(BM_FrameIdleFullBoard);

// The same with the pools filled as the desktop game fills them, and the loop's question
// whether anything moves (asked twice a loop), which both walk every component.
void BM_FrameIdleFullBoardPrewarmed(benchmark::State& state) {
    bench::Game game;
    while (game.game().Prewarm(64)) {
    }
    game.Idle();
    for (auto _ : state) game.scene().Frame(bench::kStep);
}
BENCHMARK(BM_FrameIdleFullBoardPrewarmed);

void BM_ActivityPrewarmed(benchmark::State& state) {
    bench::Game game;
    while (game.game().Prewarm(64)) {
    }
    game.Idle();
    for (auto _ : state) benchmark::DoNotOptimize(game.scene().CurrentActivity());
}
BENCHMARK(BM_ActivityPrewarmed);

// The same with the mouse resting over a block of a group, as a player leaves it: the board's
// aim looks at what is under it every frame.
void BM_FrameIdleFullBoardHover(benchmark::State& state) {
    bench::Game game;
    game.Idle();
    game.scene().PointerMoved(bench::CellPoint(3, 4));
    for (auto _ : state) game.scene().Frame(bench::kStep);
}
BENCHMARK(BM_FrameIdleFullBoardHover);

void BM_DrawListIdleFullBoard(benchmark::State& state) {
    bench::Tables tables;
    const fw::DrawListBuilder builder = tables.Builder();
    bench::Game game;
    game.Idle();
    fw::DrawList list;
    for (auto _ : state) {
        builder.Build(game.scene(), list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    CountDrawList(state, list);
}
BENCHMARK(BM_DrawListIdleFullBoard);

// One iteration is the whole clear, from the tap until the board is still, on a board put
// on afresh with the same seed; only the measured part of each frame is timed, and the
// counters give it per frame.
enum class Part { Frame, DrawList };

void ClearBench(benchmark::State& state, Part part) {
    bench::Tables tables;
    const fw::DrawListBuilder builder = tables.Builder();
    bench::Game game;
    const int window = bench::ClearWindow(game);
    fw::DrawList list;
    double quads = 0, batches = 0, peakQuads = 0, seconds = 0;
    for (auto _ : state) {
        game.PutBoard();
        game.TapGroup();
        Clock::duration spent{};
        for (int f = 0; f < window; ++f) {
            if (part == Part::Frame) {
                const auto t0 = Clock::now();
                game.scene().Frame(bench::kStep);
                spent += Clock::now() - t0;
            } else {
                game.scene().Frame(bench::kStep);
                const auto t0 = Clock::now();
                builder.Build(game.scene(), list);
                benchmark::DoNotOptimize(list.vertices.data());
                spent += Clock::now() - t0;
                quads += static_cast<double>(list.quads());
                batches += static_cast<double>(list.batches.size());
                peakQuads = std::max(peakQuads, static_cast<double>(list.quads()));
            }
        }
        if (bench::Game::Moving()) {
            state.SkipWithError("the clear outlasted its window");
            break;
        }
        const double s = std::chrono::duration<double>(spent).count();
        seconds += s;
        state.SetIterationTime(s);
    }
    const double frames = static_cast<double>(window) * static_cast<double>(state.iterations());
    state.counters["frames"] = window;
    state.counters["us_per_frame"] = frames > 0 ? seconds / frames * 1e6 : 0;
    if (part == Part::DrawList) {
        state.counters["quads"] = frames > 0 ? quads / frames : 0;
        state.counters["batches"] = frames > 0 ? batches / frames : 0;
        state.counters["peak_quads"] = peakQuads;
    }
}

void BM_FrameLightningClear(benchmark::State& state) { ClearBench(state, Part::Frame); }
BENCHMARK(BM_FrameLightningClear)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawListLightningClear(benchmark::State& state) { ClearBench(state, Part::DrawList); }
BENCHMARK(BM_DrawListLightningClear)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The first big clear of a run: a new game each iteration (made untimed), the board put on,
// the group tapped, every frame timed until the board is still. `prewarm` fills the pools first
// and again in a slice after each frame, as the desktop game does between its frames; those
// slices are timed apart (the longest is a counter), as they fall in the wait between frames.
// The counters give the longest frame and when it came, in seconds after the tap.
void FirstClearBench(benchmark::State& state, const char* board, bool prewarm) {
    constexpr double kSlice = 0.004;  // the desktop loop's prewarm slice
    double longest = 0, longestAt = 0, longestSlice = 0, total = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<bench::Game>();
        if (prewarm)
            while (game->game().Prewarm(64)) {
            }
        game->Command(std::string("board ") + board);
        game->TapGroup();
        state.ResumeTiming();
        int f = 0;
        do {
            const auto t0 = Clock::now();
            game->scene().Frame(bench::kStep);
            const auto t1 = Clock::now();
            const double s = std::chrono::duration<double>(t1 - t0).count();
            if (s > longest) {
                longest = s;
                longestAt = f * bench::kStep;
            }
            total += s;
            ++f;
            if (prewarm && game->game().PoolsWantMore()) {
                state.PauseTiming();
                const auto s0 = Clock::now();
                while (game->game().Prewarm(1) && std::chrono::duration<double>(Clock::now() - s0).count() < kSlice) {
                }
                longestSlice = std::max(longestSlice, std::chrono::duration<double>(Clock::now() - s0).count());
                state.ResumeTiming();
            }
        } while (bench::Game::Moving() && f < 600);
        frames += f;
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["longest_frame_at_s"] = longestAt;
    if (prewarm) state.counters["longest_slice_ms"] = longestSlice * 1e3;
    state.counters["us_per_frame"] = frames > 0 ? total / frames * 1e6 : 0;
}

const char* kAllRed = "RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR";

void BM_FirstLightningClearCold(benchmark::State& state) { FirstClearBench(state, bench::kFullBoard, false); }
void BM_FirstLightningClearPrewarmed(benchmark::State& state) { FirstClearBench(state, bench::kFullBoard, true); }
void BM_First100BlockClearCold(benchmark::State& state) { FirstClearBench(state, kAllRed, false); }
void BM_First100BlockClearPrewarmed(benchmark::State& state) { FirstClearBench(state, kAllRed, true); }
BENCHMARK(BM_FirstLightningClearCold)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLightningClearPrewarmed)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_First100BlockClearCold)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_First100BlockClearPrewarmed)->Iterations(10)->Unit(benchmark::kMillisecond);

// Filling the pools as the desktop game does after its first frame: the whole job, and its
// longest single instance.
void BM_PrewarmPools(benchmark::State& state) {
    double longest = 0, made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<bench::Game>();
        state.ResumeTiming();
        for (;;) {
            const auto t0 = Clock::now();
            const bool more = game->game().Prewarm(1);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
            if (!more) break;
            ++made;
        }
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["instances"] = made / static_cast<double>(state.iterations());
    state.counters["longest_instance_ms"] = longest * 1e3;
}
BENCHMARK(BM_PrewarmPools)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
