// A seeded headless game for the benchmarks: a full board put on through the driver, the
// generated atlas and font for the draw list, and one large group to clear with lightning.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/DataDir.h"
#include "app/GameScene.h"
#include "app/HeadlessDriver.h"
#include "game/GameManager.h"
#include "platform/gles2/BakedFont.h"
#include "platform/gles2/DrawList.h"
#include "platform/headless/RecordingAudio.h"
#include "support/MyDebug.h"

namespace bench {

constexpr double kStep = 1.0 / 60.0;
constexpr uint32_t kSeed = 7;

// Rows 0-2 are one red group of 30 (rows top first); above it, pairs of four other colours
// so the board stays playable and nothing else joins the red.
inline const char* kFullBoard =
    "YYGGBBPPYY/GGBBPPYYGG/BBPPYYGGBB/PPYYGGBBPP/YYGGBBPPYY/GGBBPPYYGG/BBPPYYGGBB/"
    "RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR";

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The renderer's tables as the desktop game loads them; the font is optional, like there.
struct Tables {
    fw::AtlasTable atlas;
    fw::BakedFont font;
    bool haveFont = false;
    Tables() {
        const std::string gen = FindDataDir();
        std::string err;
        if (!atlas.Load(ReadFile(gen + "/atlas.json"), &err)) throw std::runtime_error("atlas " + gen + ": " + err);
        haveFont = font.Load(ReadFile(gen + "/font.json"), &err);
    }
    fw::DrawListBuilder Builder() const { return fw::DrawListBuilder(atlas, haveFont ? &font : nullptr); }
};

class Game {
public:
    Game() { Reset(); }
    ~Game() {
        driver_.reset();
        game_.reset();
    }

    fw::Scene& scene() { return game_->scene(); }

    // The same seed and the same board: every run after it repeats exactly.
    void Reset() {
        driver_.reset();
        game_.reset();
        GameOptions options;
        options.seed = kSeed;
        options.seeded = true;
        auto rec = std::make_unique<fw::RecordingAudio>();
        audio_ = rec.get();
        game_ = std::make_unique<GameScene>(options, std::make_unique<fw::MemorySettings>(), std::move(rec));
        driver_ = std::make_unique<HeadlessDriver>(*game_, *audio_, kStep);
        MyDebug::observer = nullptr;  // the driver's log would only grow here
        PutBoard();
    }

    void PutBoard() {
        scene().random().Seed(kSeed);
        Command(std::string("board ") + kFullBoard);
        audio_->played.clear();
    }

    // Runs 5 s untouched: the hint has started pulsing, as in a game left alone.
    void Idle() {
        for (int i = 0; i < 300; ++i) scene().Frame(kStep);
    }

    // Taps the red group; the lightning clear starts in the next frame.
    void TapGroup() { Command("tap 0 0"); }

    static bool Moving() { return GameManager::cubeIsMoving(); }

    void Command(const std::string& line) {
        auto answer = driver_->Handle(line);
        if (!answer.value("ok", false)) throw std::runtime_error(line + ": " + answer.dump());
    }

    GameScene& game() { return *game_; }

private:
    std::unique_ptr<GameScene> game_;
    std::unique_ptr<HeadlessDriver> driver_;
    fw::RecordingAudio* audio_ = nullptr;
};

// The middle of a cell (row 0 at the bottom) in the scene's world units, where a mouse over it is.
inline fw::Vec3 CellPoint(int row, int column) { return {70.f * column - 315, 70.f * row - 411, 0}; }

// Frames from the tap until the board is still again: the clear's window, the same each run.
inline int ClearWindow(Game& g) {
    g.PutBoard();
    g.TapGroup();
    int frames = 0;
    g.scene().Frame(kStep);
    ++frames;
    while (Game::Moving() && frames < 600) {
        g.scene().Frame(kStep);
        ++frames;
    }
    if (Game::Moving()) throw std::runtime_error("the clear did not end");
    return frames;
}

}  // namespace bench
