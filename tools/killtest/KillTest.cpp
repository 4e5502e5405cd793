// Kill test: plays short sessions of the real game on one data folder and kills each with
// SIGKILL, at a random moment of that session or the moment it creates or renames a temporary
// file of a save. Each session is first replayed unkilled on a copy of the folder, stopped after
// every rename to log what it committed; after the kill the folder must hold exactly the last
// write whose rename came before the kill (or what was there before, when none did), and nothing
// may have been moved aside as damaged.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kSettings = "settings.json";
const std::string kTemporary = "settings.json.tmp";

// The file's bytes, or nothing when there is no such file.
std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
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

// Starts the game on `data` with `script` on its standard input. With `traced` the child stops
// for its parent's tracer before it runs the game.
pid_t Start(const std::string& game, const fs::path& data, uint32_t seed, const std::string& script, bool traced) {
    int in[2];
    if (::pipe(in) != 0) std::exit(3);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::close(in[0]);
        ::close(in[1]);
        if (traced) {
            // A sanitized build's leak check stops the world with ptrace, which a traced
            // process cannot: the replay leaves it to the untraced runs.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::raise(SIGSTOP);
        }
        const std::string s = std::to_string(seed);
        const std::string d = data.string();
        ::execl(game.c_str(), game.c_str(), "--headless", "--seed", s.c_str(), "--data", d.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    // Sessions are a few kilobytes: the pipe takes them whole before the game reads a line.
    size_t off = 0;
    while (off < script.size()) {
        const ssize_t n = ::write(in[1], script.data() + off, script.size() - off);
        if (n <= 0) break;
        off += static_cast<size_t>(n);
    }
    ::close(in[1]);
    return pid;
}

struct Replay {
    bool ok = false;
    std::vector<std::string> writes;  // settings.json after each committed rename, in order
    double seconds = 0;
};

// Runs the session to its end under ptrace, stopping after every successful rename to read what
// it put in place: the committed writes, in order, exactly.
Replay RunReplay(const std::string& game, const fs::path& data, uint32_t seed, const std::string& script) {
    Replay r;
    const auto t0 = Clock::now();
    const pid_t pid = Start(game, data, seed, script, true);
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid || !WIFSTOPPED(st)) return r;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool inCall = false;
    int signal = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
        signal = 0;
        if (::waitpid(pid, &st, 0) != pid) return r;
        if (WIFEXITED(st)) {
            r.ok = WEXITSTATUS(st) == 0;
            break;
        }
        if (WIFSIGNALED(st)) return r;
        if (!WIFSTOPPED(st)) continue;
        if (WSTOPSIG(st) != (SIGTRAP | 0x80)) {
            // A signal for the game itself (the exec's SIGTRAP is the tracer's own).
            if (WSTOPSIG(st) != SIGTRAP) signal = WSTOPSIG(st);
            continue;
        }
        inCall = !inCall;
        if (inCall) continue;
        user_regs_struct regs{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        const long call = static_cast<long>(regs.orig_rax);
        if ((call == SYS_rename || call == SYS_renameat || call == SYS_renameat2) && static_cast<long>(regs.rax) == 0) {
            if (std::optional<std::string> now = ReadFile(data / kSettings)) r.writes.push_back(*now);
        }
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return r;
}

// The folder's files, copied over `to` (emptied first).
void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

// When the killed run is killed: at a moment of its session, or as it creates or puts in place
// the temporary file of its n-th write.
enum class Trigger { Time, Create, Rename };
const char* const kTriggerNames[] = {"a random moment", "a temporary file's creation", "a rename"};

// What the folder's watch saw of a run, read once the run is gone (so every event is queued).
struct Seen {
    int created = 0;  // temporary files created
    int renamed = 0;  // temporary files put in place as settings.json
    int gone = 0;     // temporary files removed without a rename (a failed write)
};

void Count(const char* buf, ssize_t len, Seen& seen, Trigger trigger, int nth, bool& hit) {
    for (ssize_t off = 0; off < len;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
        off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        const std::string name = ev->len ? ev->name : "";
        const bool temporary = name.rfind(kTemporary, 0) == 0;
        if ((ev->mask & IN_CREATE) && temporary) {
            ++seen.created;
            if (trigger == Trigger::Create && seen.created == nth) hit = true;
        } else if ((ev->mask & IN_MOVED_TO) && name == kSettings) {
            ++seen.renamed;
            if (trigger == Trigger::Rename && seen.renamed == nth) hit = true;
        } else if ((ev->mask & IN_DELETE) && temporary) {
            ++seen.gone;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string game;
    long kills = 200;
    uint32_t seed = 1;
    fs::path dir;
    const char* usage = "usage: cubefall_killtest --game PATH [--kills N] [--seed S] [--dir DIR]\n";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--game") game = argv[i + 1];
        else if (a == "--kills") kills = std::strtol(argv[i + 1], nullptr, 10);
        else if (a == "--seed") seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--dir") dir = argv[i + 1];
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (game.empty() || kills < 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (dir.empty()) dir = fs::temp_directory_path() / ("cubefall-killtest-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path data = dir / "data", replayData = dir / "replay";
    fs::create_directories(data);
    std::mt19937 rng(seed);

    long losses = 0, inside = 0, ended = 0, unchanged = 0, sessionWrites = 0;
    long byTrigger[3] = {}, insideByTrigger[3] = {}, endedByTrigger[3] = {};
    double sessionSeconds = 0;
    for (long k = 0; k < kills; ++k) {
        const std::string script = Session(rng);
        const uint32_t sessionSeed = seed + static_cast<uint32_t>(k);
        const std::optional<std::string> before = ReadFile(data / kSettings);

        CopyFolder(data, replayData);
        const Replay replay = RunReplay(game, replayData, sessionSeed, script);
        if (!replay.ok) {
            std::fprintf(stderr, "killtest: the unkilled replay of session %ld did not end well: %s\n", k, game.c_str());
            return 2;
        }
        sessionSeconds += replay.seconds;
        sessionWrites += static_cast<long>(replay.writes.size());

        // A third each: a random moment of this session, a temporary file's creation, a rename.
        Trigger trigger = static_cast<Trigger>(k % 3);
        if (replay.writes.empty()) trigger = Trigger::Time;
        const int nth = replay.writes.empty() ? 0 : 1 + static_cast<int>(rng() % replay.writes.size());
        double at = 0;
        if (trigger == Trigger::Time) {
            // The traced replay runs slower than the game does: the moment is drawn from the
            // length of an untraced run of the same session.
            CopyFolder(data, replayData);
            const auto t0 = Clock::now();
            int st = 0;
            ::waitpid(Start(game, replayData, sessionSeed, script, false), &st, 0);
            at = std::uniform_real_distribution<double>(0, std::chrono::duration<double>(Clock::now() - t0).count())(rng);
        }
        ++byTrigger[static_cast<int>(trigger)];

        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, data.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE) < 0) {
            std::perror("killtest: inotify");
            return 2;
        }
        Seen seen;
        alignas(inotify_event) char buf[64 * 1024];
        const pid_t pid = Start(game, data, sessionSeed, script, false);
        const auto t0 = Clock::now();
        for (bool hit = false; !hit;) {
            if (trigger == Trigger::Time) {
                const double left = at - std::chrono::duration<double>(Clock::now() - t0).count();
                if (left <= 0) break;
                ::usleep(static_cast<useconds_t>(std::min(left, 0.05) * 1e6));
                continue;
            }
            pollfd p{watch, POLLIN, 0};
            ::poll(&p, 1, 50);
            for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;) Count(buf, n, seen, trigger, nth, hit);
            // A run that ends first (fewer writes than its replay would be a fault below).
            if (!hit && ::waitpid(pid, nullptr, WNOHANG) == pid) break;
        }
        ::kill(pid, SIGKILL);
        int st = 0;
        if (::waitpid(pid, &st, 0) == pid && WIFEXITED(st)) {
            ++ended;
            ++endedByTrigger[static_cast<int>(trigger)];
        }
        bool ignored = false;
        for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;) Count(buf, n, seen, trigger, 0, ignored);
        ::close(watch);
        // Removed leftovers of the previous session are not this run's.
        const bool inWrite = seen.created > seen.renamed + seen.gone;
        if (inWrite) {
            ++inside;
            ++insideByTrigger[static_cast<int>(trigger)];
        }

        // What the next start finds: exactly the last committed write, or what was there.
        std::string fault;
        const std::optional<std::string> now = ReadFile(data / kSettings);
        if (seen.renamed > static_cast<int>(replay.writes.size())) {
            fault = "the run committed " + std::to_string(seen.renamed) + " writes, its replay " +
                    std::to_string(replay.writes.size());
        } else {
            const std::optional<std::string> expected =
                seen.renamed == 0 ? before : std::optional<std::string>(replay.writes[seen.renamed - 1]);
            if (!now) fault = expected ? "settings.json is gone" : "";
            else if (!expected) fault = "settings.json appeared without a committed write";
            else if (*now != *expected)
                fault = "settings.json is not the last committed write (" + std::to_string(seen.renamed) + " of " +
                        std::to_string(replay.writes.size()) + ")";
        }
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().find("damaged") != std::string::npos) {
                fault = "moved aside: " + e.path().filename().string();
                fs::remove(e.path());
            }
        if (!fault.empty()) {
            ++losses;
            std::fprintf(stderr, "killtest: kill %ld (at %s, seed %u): %s\n", k, kTriggerNames[static_cast<int>(trigger)],
                         sessionSeed, fault.c_str());
        } else if (seen.renamed == 0) {
            ++unchanged;
        }
    }
    std::printf("kills %ld, losses %ld; kills inside a write %ld (at a random moment %ld of %ld, at a temporary file's "
                "creation %ld of %ld, at a rename %ld of %ld); record left as before the session %ld; sessions that "
                "ended before their kill %ld (%ld, %ld, %ld); %.1f committed writes and %.0f ms a session unkilled\n",
                kills, losses, inside, insideByTrigger[0], byTrigger[0], insideByTrigger[1], byTrigger[1],
                insideByTrigger[2], byTrigger[2], unchanged, ended, endedByTrigger[0], endedByTrigger[1],
                endedByTrigger[2], double(sessionWrites) / kills,
                sessionSeconds * 1000 / kills);
    fs::remove_all(dir);
    return losses == 0 ? 0 : 1;
}
