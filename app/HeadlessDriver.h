// The headless driver: one command a line in, one JSON object a line out. The way tests,
// bots and people play the game without a screen. docs/driver.md documents the protocol.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameScene.h"
#include "platform/headless/RecordingAudio.h"

class HeadlessDriver {
public:
    HeadlessDriver(GameScene& game, fw::RecordingAudio& audio, double step);
    ~HeadlessDriver();
    // Answers one command; never throws. `quit` sets done().
    nlohmann::json Handle(const std::string& line);
    bool done() const { return done_; }
    // The open screen object of that name under "UI Root" or the effects layer (the newest), or null.
    fw::SceneObject* Screen(const std::string& name) const;
    // Given by a backend with a screen: saves what is drawn as a PNG (`screenshot PATH`).
    std::function<bool(const std::string& path)> screenshot;
    // Reads commands until `quit` or the end of input; returns the exit code.
    int Run(std::istream& in, std::ostream& out);

    // The most frames one command runs.
    static constexpr long kMaxFrames = 10'000'000;
    // The words of a command line; none for a blank line (which gets no answer).
    static std::vector<std::string> Words(const std::string& line);
    // "RRYGB...../..." pictures, top row first, into saved-board records; empty on success.
    static std::string ParseBoard(const std::string& picture, std::vector<struct CubeData>& out);

private:
    nlohmann::json Advance(long frames);
    nlohmann::json Board(const std::string& picture);
    nlohmann::json Tap(int row, int column);
    nlohmann::json State();
    nlohmann::json Labels();
    nlohmann::json Press(const std::vector<std::string>& words);
    nlohmann::json Text(const std::string& object, const std::string& key);
    double TapsFrom(const fw::SceneObject* obj) const;  // unscaled time from which it takes taps

    GameScene& game_;
    fw::RecordingAudio& audio_;
    double step_;
    size_t soundsSeen_ = 0;
    std::vector<std::string> log_;
    bool done_ = false;
};
