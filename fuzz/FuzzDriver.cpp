// The headless driver's command reader: one line at a time, each followed by a frame. Every line
// gets one JSON answer and the game goes on.
//
// Under libFuzzer one game is played across inputs: booting a scene costs more than a hundred
// inputs, and a level takes seconds of frames to reach, so each input goes on from where the
// last one left the game, with a few lines and a few frames. The game starts again after `quit`
// or a long session. What was played since its start is one driver script, kept line by line
// (before each line runs, so a crash, a timeout or a kill leaves it whole) in
// CUBEFALL_FUZZ_SESSIONS/driver-session-PID.txt when that folder is given; the replay program
// runs it from a fresh start: `replay_driver driver-session-PID.txt`.
// The replay program (and ./check) plays every input as a whole session of its own.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzGame.h"

namespace {

// Long waits only cost time; a few seconds reach the end of every sequence.
bool TooLong(const std::vector<std::string>& words) {
    if (words.size() < 2 || (words[0] != "advance" && words[0] != "frames")) return false;
    const double limit = words[0] == "advance" ? 3 : 60;
    return std::strtod(words[1].c_str(), nullptr) > limit;
}

struct Session {
    std::unique_ptr<fuzz::Game> game;
    int record = -1;  // where the played lines are kept, or -1
    long lines = 0;

    void Restart() {
        game.reset();
        lines = 0;
        if (record >= 0 && ::ftruncate(record, 0) != 0) Keep(-1);
        game = std::make_unique<fuzz::Game>(std::make_unique<fw::MemorySettings>());
    }
    // Keeps the played lines in the file open at `fd` (-1: nowhere).
    void Keep(int fd) {
        if (record >= 0) ::close(record);
        record = fd;
    }
    // Handles one line and runs the frame after it; false once the game has ended.
    bool Play(const std::string& line) {
        if (record >= 0) {
            const std::string kept = line + "\n";
            if (::write(record, kept.data(), kept.size()) != static_cast<ssize_t>(kept.size())) Keep(-1);
        }
        ++lines;
        const nlohmann::json answer = (*game)(line);
        if (!answer.is_object() || !answer.contains("ok")) fuzz::Finding("no answer to: " + line);
        if (game->driver->done()) return false;
        game->scene->scene().Frame(fuzz::kStep);
        return true;
    }
};

#ifdef CUBEFALL_LIBFUZZER
// The frames a waiting command runs (the driver's own rounding), or 0 for any other line.
long FramesOf(const std::vector<std::string>& words) {
    if (words.size() != 2) return 0;
    const double v = std::strtod(words[1].c_str(), nullptr);
    if (!(v > 0)) return 0;
    if (words[0] == "frames") return static_cast<long>(v);
    if (words[0] == "advance") return static_cast<long>(v / fuzz::kStep + 0.5);
    return 0;
}

// Per input: a few lines and at most this many frames, the waits' frames included.
constexpr int kLinesPerInput = 4;
constexpr long kFramesPerInput = 3;
// A session this long starts again, so no state builds up for ever.
constexpr long kSessionLines = 4000;

Session& Shared() {
    static Session* s = [] {
        auto* made = new Session;
        if (const char* dir = std::getenv("CUBEFALL_FUZZ_SESSIONS"); dir && *dir) {
            const std::string path = std::string(dir) + "/driver-session-" + std::to_string(::getpid()) + ".txt";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
            if (fd < 0) std::fprintf(stderr, "driver: cannot keep the session in %s\n", path.c_str());
            made->Keep(fd);
        }
        made->Restart();
        return made;
    }();
    return *s;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
#ifdef CUBEFALL_LIBFUZZER
    Session& session = Shared();
    long frames = 0;
    int lines = 0;
    for (std::string line; std::getline(in, line) && lines < kLinesPerInput && frames < kFramesPerInput; ++lines) {
        std::vector<std::string> words = HeadlessDriver::Words(line);
        // Quitting is what every restart of the session does (the scene's destroy handling).
        if (words.empty() || TooLong(words) || words[0] == "quit") continue;
        // A wait past what is left of this input's frames waits what is left; the script says so.
        const long wants = FramesOf(words);
        if (wants > kFramesPerInput - frames) line = "frames " + std::to_string(kFramesPerInput - frames);
        frames += std::min(wants, kFramesPerInput - frames) + 1;
        if (!session.Play(line) || session.lines >= kSessionLines) {
            session.Restart();
            break;
        }
    }
#else
    Session session;
    session.Restart();
    int lines = 0;
    for (std::string line; std::getline(in, line) && lines < 10000; ++lines) {
        const std::vector<std::string> words = HeadlessDriver::Words(line);
        if (words.empty() || TooLong(words)) continue;
        if (!session.Play(line)) break;
    }
#endif
    return 0;
}
