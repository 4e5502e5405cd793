// The headless driver's command reader: one line at a time, each followed by a frame. Every line
// gets one JSON answer and the game goes on.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzGame.h"

namespace {

// Long waits only cost time; a few seconds reach the end of every sequence.
bool TooLong(const std::vector<std::string>& words) {
    if (words.size() < 2 || (words[0] != "advance" && words[0] != "frames")) return false;
    const double limit = words[0] == "advance" ? 3 : 60;
    return std::strtod(words[1].c_str(), nullptr) > limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    fuzz::Game game(std::make_unique<fw::MemorySettings>());
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    int lines = 0;
    for (std::string line; std::getline(in, line) && lines < 40; ++lines) {
        const std::vector<std::string> words = HeadlessDriver::Words(line);
        if (words.empty() || TooLong(words)) continue;
        const nlohmann::json answer = game(line);
        if (!answer.is_object() || !answer.contains("ok")) fuzz::Finding("no answer to: " + line);
        if (game.driver->done()) return 0;
        game.scene->scene().Frame(fuzz::kStep);
    }
    return 0;
}
