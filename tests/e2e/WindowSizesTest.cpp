// The window under a real window manager (Xvfb and openbox): in the middle of a level it is
// grown, shrunk, maximised, made fullscreen by F11 and by the manager, and back, and minimised. After each
// change the program still runs, the screen shows the board where the letterbox puts it, and a
// click on a block clears that block's group and nothing else. The game is driven by its
// script commands on a pipe; sizes and clicks come from the X server, as a player's would.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Canvas.h"
#include "platform/gles2/Image.h"
#include "support/BlockPalette.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Have(const char* tool) { return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0; }

// Xvfb with openbox on a display of their own; both ended with the test.
class Desktop {
public:
    explicit Desktop(const fs::path& dir) {
        const fs::path number = dir / "display";
        fs::remove(number);
        const std::string start = "Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>" + number.string() +
                                  " >/dev/null 2>&1 & echo $! > " + (dir / "xvfb.pid").string();
        std::system(start.c_str());
        for (int i = 0; i < 100 && display_.empty(); ++i) {
            std::this_thread::sleep_for(50ms);
            std::ifstream in(number);
            std::string n;
            if (in >> n) display_ = ":" + n;
        }
        std::ifstream(dir / "xvfb.pid") >> xvfb_;
        if (display_.empty()) return;
        Run("openbox --sm-disable >/dev/null 2>&1 & echo $! > " + (dir / "wm.pid").string());
        std::this_thread::sleep_for(500ms);
        std::ifstream(dir / "wm.pid") >> wm_;
    }
    ~Desktop() {
        for (int pid : {wm_, xvfb_})
            if (pid > 0) kill(pid, SIGTERM);
    }
    const std::string& display() const { return display_; }
    // A shell command on this display; its output.
    std::string Run(const std::string& command) const {
        std::string out;
        if (FILE* p = popen(("export DISPLAY=" + display_ + "; " + command).c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out;
    }

private:
    std::string display_;
    int xvfb_ = 0, wm_ = 0;
};

// The program reading driver commands from a pipe, its answers read one line each.
class Game {
public:
    Game(const Desktop& desktop, const fs::path& dir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        const std::string data = (dir / "data").string(), display = "DISPLAY=" + desktop.display();
        std::vector<std::string> args = {CUBEFALL_BINARY, "--seed", "7", "--data", data, "--script", "/dev/stdin"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {display};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, CUBEFALL_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~Game() {
        if (to_) fclose(to_);  // the end of input ends the run like quit
        if (from_) fclose(from_);
        if (pid_ > 0) {
            for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(50ms);
            if (waitpid(pid_, nullptr, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
    }
    int pid() const { return pid_; }
    bool Alive() const { return pid_ > 0 && kill(pid_, 0) == 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // One command, its answer; null when the program is gone.
    nlohmann::json Send(const std::string& command) {
        if (!to_ || !from_) return nullptr;
        std::fprintf(to_, "%s\n", command.c_str());
        std::fflush(to_);
        char buf[16384];
        if (!fgets(buf, sizeof buf, from_)) return nullptr;
        nlohmann::json answer = nlohmann::json::parse(buf, nullptr, false);
        EXPECT_NE(answer.value("ok", true), false) << command << ": " << buf;
        return answer;
    }

private:
    pid_t pid_ = 0;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// A checker of the five colours with no two alike side by side, but for two pairs: the block
// at (row, column) with its right neighbour, and another far from it, so that the level goes
// on once the first has gone. Rows top first, as the driver takes them.
std::vector<std::string> BoardWithPair(int row, int column) {
    std::vector<std::string> rows(10, std::string(10, '.'));
    const char kLetters[] = "RYGBP";
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) rows[9 - r][c] = kLetters[(c + 2 * r) % 5];
    const int otherRow = row < 5 ? 8 : 1, otherColumn = column < 5 ? 7 : 1;
    rows[9 - row][column + 1] = rows[9 - row][column];
    rows[9 - otherRow][otherColumn + 1] = rows[9 - otherRow][otherColumn];
    return rows;
}

std::string Joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows) s += (s.empty() ? "" : "/") + r;
    return s;
}

// The board once the pair has gone and the blocks above it have fallen.
std::vector<std::string> WithoutPair(std::vector<std::string> rows, int row, int column) {
    for (int c : {column, column + 1}) {
        for (int r = row; r < 9; ++r) rows[9 - r][c] = rows[9 - (r + 1)][c];
        rows[0][c] = '.';
    }
    return rows;
}

// The window pixel (from its top left) of a cell's block centre, through the letterbox.
void CellPixel(int w, int h, int row, int column, int& x, int& y) {
    const fw::PixelRect box = fw::Letterbox(w, h);
    const float cx = -315.f + 70.f * column, cy = -411.f + 70.f * row;  // the board layer's origin and step
    x = box.x + static_cast<int>((cx + fw::kCanvasWidth / 2) / fw::kCanvasWidth * box.w);
    y = h - (box.y + static_cast<int>((cy + fw::kCanvasHeight / 2) / fw::kCanvasHeight * box.h));
}

// The block colour letter most of a small patch in a cell's lower right is closest to, or '?'.
char ColourAt(const fw::Image& img, int row, int column) {
    int x, y;
    CellPixel(img.width, img.height, row, column, x, y);
    const float cell = 70.f * fw::Letterbox(img.width, img.height).w / fw::kCanvasWidth;
    int votes[5] = {};
    for (int dy = 0; dy < 5; ++dy)
        for (int dx = 0; dx < 5; ++dx) {
            const int px = x + static_cast<int>(cell * (0.18f + 0.03f * dx)), py = y + static_cast<int>(cell * (0.05f + 0.03f * dy));
            if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
            const uint8_t* p = &img.pixels[(static_cast<size_t>(py) * img.width + px) * 4];
            int best = -1;
            float bestD = 0.03f;
            for (int i = 0; i < 5; ++i) {
                const float dr = (p[0] - kBlockPalette[i].r) / 255.f, dg = (p[1] - kBlockPalette[i].g) / 255.f,
                            db = (p[2] - kBlockPalette[i].b) / 255.f;
                if (const float d = dr * dr + dg * dg + db * db; d < bestD) {
                    best = i;
                    bestD = d;
                }
            }
            if (best >= 0) ++votes[best];
        }
    int best = 0;
    for (int i = 1; i < 5; ++i)
        if (votes[i] > votes[best]) best = i;
    return votes[best] >= 5 ? "RYGBP"[best] : '?';
}

struct Change {
    const char* what;
    std::string command;  // WID stands for the window
    int pairRow, pairColumn;
    int width = 0, height = 0;  // the window's size after it, where the test knows it
};

TEST(WindowSizesTest, EverySizeChangeKeepsThePictureAndTheClicksRight) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl"})
        if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path dir = fs::path(CUBEFALL_BUILD_DIR) / "window-sizes";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Desktop desktop(dir);
    ASSERT_FALSE(desktop.display().empty()) << "no Xvfb";
    Game game(desktop, dir);
    ASSERT_GT(game.pid(), 0);
    game.Send("advance 1");
    game.Send("press HowToPlayPopup Close");
    game.Send("advance 0.5");
    game.Send("press MainMenuPanel NewGame");
    game.Send("advance 2");
    std::string wid = desktop.Run("xdotool search --sync --onlyvisible --pid " + std::to_string(game.pid()) + " | tail -1");
    while (!wid.empty() && (wid.back() == '\n' || wid.back() == ' ')) wid.pop_back();
    ASSERT_FALSE(wid.empty());

    const std::vector<Change> changes = {
        {"as opened", "true", 0, 0, 450, 800},
        {"grown wide", "xdotool windowsize WID 1600 600", 9, 8, 1600, 600},
        {"shrunk", "xdotool windowsize WID 300 500", 4, 0, 300, 500},
        {"grown tall", "xdotool windowsize WID 1000 1100", 0, 8, 1000, 1100},
        {"maximised", "wmctrl -i -r WID -b add,maximized_vert,maximized_horz", 5, 5},
        {"restored", "wmctrl -i -r WID -b remove,maximized_vert,maximized_horz", 2, 3},
        {"fullscreen by F11", "xdotool windowactivate --sync WID key F11", 9, 0, 1600, 1200},
        {"back by F11", "xdotool windowactivate --sync WID key F11", 7, 6},
        {"fullscreen by the manager", "wmctrl -i -r WID -b add,fullscreen", 1, 1, 1600, 1200},
        {"back by the manager", "wmctrl -i -r WID -b remove,fullscreen", 6, 2},
        {"minimised and back", "xdotool windowminimize --sync WID; sleep 0.3; xdotool windowactivate --sync WID", 3, 7, 1000, 1100},
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& ch = changes[i];
        SCOPED_TRACE(ch.what);
        std::string command = ch.command;
        for (size_t at; (at = command.find("WID")) != std::string::npos;) command.replace(at, 3, wid);
        desktop.Run(command);
        // The manager's answer to the request: on a loaded machine it can come later than any
        // fixed wait, and a picture taken while the window still changes size shows neither size.
        std::this_thread::sleep_for(400ms);
        std::string last, now;
        for (int tries = 0; tries < 10 && (now = desktop.Run("xdotool getwindowgeometry " + wid)) != last; ++tries) {
            last = now;
            std::this_thread::sleep_for(300ms);
        }
        game.Send("advance 0.3");
        ASSERT_TRUE(game.Alive()) << "the program died; see " << (dir / "stderr.log");

        const std::vector<std::string> board = BoardWithPair(ch.pairRow, ch.pairColumn);
        game.Send("board " + Joined(board));
        game.Send("advance 0.5");
        const fs::path shot = dir / (std::to_string(i) + ".png");
        ASSERT_TRUE(game.Send("screenshot " + shot.string()).contains("path"));
        fw::Image img;
        std::string err;
        ASSERT_TRUE(fw::LoadPng(shot.string(), 4, img, &err)) << err;
        if (ch.width) {
            EXPECT_EQ(img.width, ch.width);
            EXPECT_EQ(img.height, ch.height);
        } else if (std::string(ch.what) == "maximised") {
            EXPECT_EQ(img.width, 1600);  // the full width; the height less the title bar
            EXPECT_GT(img.height, 1000);
        }
        int wrong = 0;
        std::string seen;
        for (int r = 9; r >= 0; --r) {
            for (int c = 0; c < 10; ++c) {
                const char got = ColourAt(img, r, c);
                seen += got;
                wrong += got != board[9 - r][c];
            }
            seen += r ? "/" : "";
        }
        // Beside the canvas only the darkened sky: nothing left over from an earlier picture.
        const fw::PixelRect box = fw::Letterbox(img.width, img.height);
        long bright = 0;
        for (int y = 0; y < img.height; y += 3)
            for (int x = 0; x < img.width; x += 3) {
                const int fromBottom = img.height - 1 - y;
                if (x >= box.x && x < box.x + box.w && fromBottom >= box.y && fromBottom < box.y + box.h) continue;
                const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
                bright += std::max({p[0], p[1], p[2]}) > 130;
            }
        EXPECT_EQ(bright, 0) << "something bright in the letterbox bars of " << shot;
        EXPECT_EQ(wrong, 0) << "the screen shows " << seen << "\nthe board is   " << Joined(board) << "\nsee " << shot;

        // A click on the pair's left block, where the screen shows it.
        int x, y;
        CellPixel(img.width, img.height, ch.pairRow, ch.pairColumn, x, y);
        desktop.Run("xdotool mousemove --window " + wid + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        std::this_thread::sleep_for(200ms);
        game.Send("advance 2");
        // Off the board, so the next board is not lit where the mouse rests.
        desktop.Run("xdotool mousemove --window " + wid + " 1 1");
        const nlohmann::json state = game.Send("state");
        ASSERT_TRUE(state.contains("board"));
        EXPECT_EQ(Joined(state["board"].get<std::vector<std::string>>()), Joined(WithoutPair(board, ch.pairRow, ch.pairColumn)))
            << "the click at " << x << "," << y << " of " << img.width << "x" << img.height << " missed the pair";
        ASSERT_TRUE(game.Alive());
    }
    game.Send("quit");
    std::ifstream log(dir / "stderr.log");
    std::stringstream all;
    all << log.rdbuf();
    EXPECT_EQ(all.str().find("X Error"), std::string::npos) << all.str();
    EXPECT_EQ(all.str().find("refuses"), std::string::npos) << all.str();
}

}  // namespace
