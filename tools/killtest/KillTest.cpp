// Kill test: plays short sessions of the real game on one data folder and kills each with
// SIGKILL at a random moment, often in the middle of a save. After every kill the folder must
// hold a readable record, the one before the save or the one after it, never a torn or empty
// one, and nothing may be moved aside as damaged.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/SaveManager.h"
#include "platform/core/Log.h"
#include "platform/desktop/FileSettings.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A session that passes many save points quickly: menu, play, pause and back, level ends, quit.
std::string Session(std::mt19937& rng) {
    static const char* const parts[] = {
        "press MainMenuPanel NewGame\nadvance 2.5\n",
        "press MainMenuPanel LoadGame\nadvance 2.5\n",
        "tap 0 0\nadvance 1\ntap 1 1\nadvance 1\ntap 0 2\nadvance 1\n",
        "press MainGamePanel Pause\nadvance 0.5\npress PausePopup BackToMenu\nadvance 0.5\n",
        "press MainGamePanel UseItem3\nadvance 2\n",
        "press MainGamePanel UseItem1\ntap 4 4\ntap 4 4\nadvance 2\n",
        "board ........../........../........../........../........../........../........../........../RR......../GB........\n"
        "tap 0 0\nadvance 12\n",
        "press GameOverPopup Restart\nadvance 2.5\n",
        "press GameOverPopup BackToMenu\nadvance 1\n",
        "press GiftPopup Close\nadvance 0.5\n",
    };
    std::string s;
    const int n = 4 + static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i) s += std::string(parts[rng() % std::size(parts)]) + "save\n";
    return s + "quit\n";
}

struct Child {
    pid_t pid = -1;
    fs::path out;
};

Child Start(const std::string& game, const fs::path& data, const fs::path& out, uint32_t seed, const std::string& script) {
    int in[2];
    if (::pipe(in) != 0) std::exit(3);
    Child c{::fork(), out};
    if (c.pid == 0) {
        ::dup2(in[0], 0);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        ::close(in[0]);
        ::close(in[1]);
        const std::string s = std::to_string(seed);
        const std::string d = data.string();
        ::execl(game.c_str(), game.c_str(), "--headless", "--seed", s.c_str(), "--data", d.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    size_t off = 0;
    while (off < script.size()) {
        const ssize_t n = ::write(in[1], script.data() + off, script.size() - off);
        if (n <= 0) break;
        off += static_cast<size_t>(n);
    }
    ::close(in[1]);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    std::string game;
    long kills = 200;
    uint32_t seed = 1;
    fs::path dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--game") game = argv[i + 1];
        else if (a == "--kills") kills = std::strtol(argv[i + 1], nullptr, 10);
        else if (a == "--seed") seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--dir") dir = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: cubefall_killtest --game PATH [--kills N] [--seed S] [--dir DIR]\n");
            return 2;
        }
    }
    if (game.empty() || kills < 1) {
        std::fprintf(stderr, "usage: cubefall_killtest --game PATH [--kills N] [--seed S] [--dir DIR]\n");
        return 2;
    }
    if (dir.empty()) dir = fs::temp_directory_path() / ("cubefall-killtest-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path data = dir / "data", settingsPath = data / "settings.json";
    fs::create_directories(data);
    fw::Log::SetSink([](const std::string&) {});
    std::mt19937 rng(seed);

    // How long an unkilled session takes here, so the kills spread over all of one.
    const auto t0 = std::chrono::steady_clock::now();
    {
        Child c = Start(game, data, dir / "out.txt", seed, Session(rng));
        int st = 0;
        ::waitpid(c.pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            std::fprintf(stderr, "killtest: the game does not run: %s\n", game.c_str());
            return 2;
        }
    }
    const double full = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::string previous;  // the stored record before this session
    {
        fw::MemorySettings values;
        fw::FileSettings::ParseText(ReadFile(settingsPath), values, nullptr);
        previous = values.GetString("savedata", "");
    }
    long losses = 0, unchanged = 0, printed = 0, newer = 0, finished = 0;
    for (long k = 0; k < kills; ++k) {
        const std::string script = Session(rng);
        Child c = Start(game, data, dir / "out.txt", seed + static_cast<uint32_t>(k), script);
        const double at = std::uniform_real_distribution<double>(0, full * 1.2)(rng);
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        ::kill(c.pid, SIGKILL);
        int st = 0;
        ::waitpid(c.pid, &st, 0);
        if (WIFEXITED(st)) ++finished;

        // What the next start finds.
        std::string fault;
        fw::MemorySettings values;
        std::string why;
        const bool exists = fs::exists(settingsPath);
        if (!exists && !previous.empty()) fault = "settings.json is gone";
        else if (exists && !fw::FileSettings::ParseText(ReadFile(settingsPath), values, &why)) fault = "settings.json " + why;
        else if (!why.empty()) fault = "settings.json " + why;
        const std::string now = values.GetString("savedata", "");
        if (fault.empty() && !previous.empty() && now.empty()) fault = "the record is gone";
        if (fault.empty() && !now.empty() && !SaveManager::DeserializeProperties(now, &why)) fault = "the record is torn: " + why;
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().find("damaged") != std::string::npos) fault = "moved aside: " + e.path().filename().string();
        if (!fault.empty()) {
            ++losses;
            std::fprintf(stderr, "killtest: kill %ld after %.1f ms: %s\n", k, at * 1000, fault.c_str());
            for (const auto& e : fs::directory_iterator(data))
                if (e.path().filename().string().find("damaged") != std::string::npos) fs::remove(e.path());
        } else if (now == previous) {
            ++unchanged;
        } else {
            // The session's own answers to `save` name the records it had stored by then.
            std::set<std::string> said;
            std::istringstream lines(ReadFile(c.out));
            for (std::string line; std::getline(lines, line);) {
                const auto j = nlohmann::json::parse(line, nullptr, false);
                if (j.is_object() && j.contains("savedata") && j["savedata"].is_string()) said.insert(j["savedata"]);
            }
            ++(said.count(now) ? printed : newer);
        }
        previous = now;
    }
    std::printf("kills %ld, losses %ld (record unchanged %ld, a newer record %ld, one the session reported %ld; "
                "sessions that ended before their kill %ld); session %.0f ms\n",
                kills, losses, unchanged, newer, printed, finished, full * 1000);
    fs::remove_all(dir);
    return losses == 0 ? 0 : 1;
}
