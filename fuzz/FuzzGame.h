// What the fuzz targets share: a quiet, seeded headless game on given stored settings, and a
// finding that stops the run where a sanitizer would.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameScene.h"
#include "app/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/headless/RecordingAudio.h"

namespace fuzz {

// The game's own log lines are expected noise here.
inline void Quiet() {
    static const bool once = [] {
        fw::Log::SetSink([](const std::string&) {});
        return true;
    }();
    (void)once;
}

[[noreturn]] inline void Finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

// Coarse frames: every sequence still runs its steps in order, with fewer frames an input.
constexpr double kStep = 1.0 / 20.0;

struct Game {
    explicit Game(std::unique_ptr<fw::Settings> settings, uint32_t seed = 1) {
        Quiet();
        GameOptions options;
        options.seed = seed;
        options.seeded = true;
        auto audio = std::make_unique<fw::RecordingAudio>();
        fw::RecordingAudio& recorder = *audio;
        scene = std::make_unique<GameScene>(options, std::move(settings), std::move(audio));
        driver = std::make_unique<HeadlessDriver>(*scene, recorder, kStep);
    }
    ~Game() {
        driver.reset();
        scene.reset();
    }
    nlohmann::json operator()(const std::string& command) { return driver->Handle(command); }

    std::unique_ptr<GameScene> scene;
    std::unique_ptr<HeadlessDriver> driver;
};

}  // namespace fuzz
