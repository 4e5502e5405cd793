// The playing bot: whole games at full speed through the game's own code and the headless
// driver's operations, over many seeds. Every frame it checks what must always hold; at the end
// it writes the balancing report (win rate and score margin per level) as a table and a picture.
//
//   cubefall_bot [--levels N] [--seed S] [--levels-per-game N] [--out DIR]
//
// A broken rule is written with the commands that led to it, a driver script that replays it:
//   cubefall --headless --seed S < DIR/repro-N.txt
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/HeadlessDriver.h"
#include "presentation/Cube.h"
#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "platform/core/Log.h"
#include "platform/headless/RecordingAudio.h"
#include "support/Tools.h"
#include "tools/bot/AutoPlayer.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kFramesPerLook = 10;          // a decision every sixth of a second
constexpr double kLevelTimeLimit = 1800;    // simulated seconds: a level that runs longer never ends
constexpr double kDeadBoardLimit = 8;       // seconds a board without a group may wait to be settled

// Resident memory of this process: the second number in statm counts pages, so it is multiplied by
// the page size. If the file cannot be read the result is 0.
double RssMb() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A play is one ending, won or lost. A level that is lost, revived and then ended again therefore
// counts as two plays.
struct LevelStats {
    int plays = 0, wins = 0;
    double margin = 0;  // sum of final score minus target
};

// One entry per rule, however often it breaks; only the first case keeps its details.
struct Finding {
    std::string rule;
    int count = 0;
    std::string first;  // where it was first seen
};

// Plays one game at a time through the driver and checks the game after each frame. The findings
// and totals add up over all games, while the script and the bookkeeping start afresh in PlayGame.
class Bot {
public:
    Bot(uint32_t seed, int levelsPerGame, fs::path out) : levelsPerGame_(levelsPerGame), out_(std::move(out)), seed_(seed) {}

    // Plays one game (a scene from start to quit) on this seed; returns the levels it ended.
    int PlayGame(uint32_t seed, std::map<int, LevelStats>& stats, int& levelsEnded, const std::function<void(int)>& onLevel);
    // Keyed by the text of the rule, so that text must stay the same from case to case; what
    // varies goes into the detail.
    std::map<std::string, Finding> findings;
    long frames = 0, decisions = 0;

private:
    void Broke(const std::string& rule, const std::string& detail);
    void CheckFrame();
    void Run(const std::string& command);
    bool Open(const char* name) const { return driver_->Screen(name) != nullptr; }

    int levelsPerGame_;
    fs::path out_;
    uint32_t seed_;
    // The seed of the running game, quoted in the replay line of a finding.
    uint32_t gameSeed_ = 0;
    // Declared before driver_, which is built on a reference to it: members are destroyed in
    // reverse order, so the driver goes first.
    std::unique_ptr<GameScene> game_;
    std::unique_ptr<HeadlessDriver> driver_;
    std::vector<std::string> script_;  // every command of this game, with the frames between
    // Frames played since the last command, not yet in script_.
    long pendingFrames_ = 0;
    // Per-frame bookkeeping.
    int level_ = 0;
    int lastScore_ = 0;
    // Makes the next CheckFrame skip the score comparison once, for moments when a lower score is
    // legitimate.
    bool scoreBaseReset_ = true;
    // Scene time at which the board was first seen without a group; -1 while it has one or is not
    // being judged.
    double deadSince_ = -1;
    // Scene time at which the level began, or at which it was last reported as too long.
    double levelSince_ = 0;
};

// Sends a command and records it for replay. The frames that passed before it are written first,
// so the replay gives the command at the same moment: three looks without a command become "frames
// 30".
void Bot::Run(const std::string& command) {
    if (pendingFrames_) {
        script_.push_back("frames " + std::to_string(pendingFrames_));
        pendingFrames_ = 0;
    }
    script_.push_back(command);
    // A new level, a revive or a way back to the menu may lower the score; a clear never does.
    for (const char* reset : {"Reborn", "Restart", "NewGame", "LoadGame", "BackToMenu", "Purchase", "OnRewardVideoPlayed"})
        if (command.find(reset) != std::string::npos) scoreBaseReset_ = true;
    driver_->Handle(command);
}

// Counts a broken rule, and on its first case writes the replay script. Later cases only raise the
// count, so a rule broken on every frame does not flood the disk or the log.
void Bot::Broke(const std::string& rule, const std::string& detail) {
    Finding& f = findings[rule];
    f.rule = rule;
    if (f.count++ == 0) {
        // The entry was already added by findings[rule], so the first rule to break gets repro-1.
        const fs::path repro = out_ / ("repro-" + std::to_string(findings.size()) + ".txt");
        std::ofstream s(repro);
        for (const std::string& c : script_) s << c << "\n";
        // These frames are not in script_ yet. They are written without being cleared, because the
        // game goes on after the finding.
        if (pendingFrames_) s << "frames " << pendingFrames_ << "\n";
        s << "state\n";
        std::ostringstream where;
        where << "seed " << gameSeed_ << ", frame " << game_->scene().frameCount() << ": " << detail << " (replay: cubefall --headless --seed "
              << gameSeed_ << " < " << repro.string() << ")";
        f.first = where.str();
        std::fprintf(stderr, "bot: %s: %s\n", rule.c_str(), f.first.c_str());
    }
}

// Runs after each frame. The counts, the score and the cells are checked every time; the checks
// after the early return run only on frames whose number is a multiple of kFramesPerLook.
void Bot::CheckFrame() {
    GameManager* gm = game_->game();
    CubeManager* cm = gm->cubeManager;
    GameStatus* status = gm->gameStatus;
    const GameData& d = gm->gameData;
    if (d.diamond < 0 || d.item1Count < 0 || d.item2Count < 0 || d.item3Count < 0)
        Broke("a negative count", "diamonds " + std::to_string(d.diamond) + ", items " + std::to_string(d.item1Count) + " " +
                                      std::to_string(d.item2Count) + " " + std::to_string(d.item3Count));
    if (status->currentScore < 0) Broke("a negative score", std::to_string(status->currentScore));
    // PlayGame sets level_ to 0, so the first real level of a game also counts as a change and
    // starts the clock.
    if (status->currentLevel != level_) {
        level_ = status->currentLevel;
        scoreBaseReset_ = true;
        levelSince_ = game_->scene().time();
    }
    if (!scoreBaseReset_ && GameManager::isGaming() && status->currentScore < lastScore_)
        Broke("the score went down within a level", std::to_string(lastScore_) + " -> " + std::to_string(status->currentScore));
    lastScore_ = status->currentScore;
    scoreBaseReset_ = false;

    // Marks the occupied cells, first to find doubles and later to build the text board.
    bool cell[10][10] = {};
    bool twice = false;
    for (Cube* c : cm->AllCubeList) {
        if (!c->OnBoard()) continue;
        // Must come before cell is indexed: a row or column outside 0 to 9 would write past the
        // array.
        if (c->row < 0 || c->row > 9 || c->column < 0 || c->column > 9 || c->color < 1 || c->color > 5) {
            Broke("a block outside the board", "row " + std::to_string(c->row) + " column " + std::to_string(c->column) +
                                                   " colour " + std::to_string(c->color));
            continue;
        }
        // Blocks may share a cell while they move, so only a board at rest is judged. The flag
        // makes it one report per frame, however many cells are doubled.
        if (!GameManager::cubeIsMoving() && cell[c->row][c->column]) twice = true;
        cell[c->row][c->column] = true;
    }
    if (twice) Broke("two blocks in one cell", "");

    const double now = game_->scene().time();
    if (game_->scene().frameCount() % kFramesPerLook != 0) return;  // the slower checks, at each look
    // A board is judged only while it waits for the player: with blocks in motion, an item in use
    // or a popup open, a missing group says nothing, and the clock is reset.
    if (GameManager::isGaming() && !GameManager::cubeIsMoving() && !GameManager::gameOver() && !GameManager::isUsingItem1() &&
        !GameManager::isUsingItem2() && !Open("PausePopup") && !Open("GiftPopup") && !Open("AdPopup")) {
        json board = json::array();
        // The same form as the board in the driver's state, top row first, so row 0 becomes
        // rows[9]. The letter is picked by colour, 1 for R up to 5 for P, which LargestGroup turns
        // back into the same numbers.
        std::vector<std::string> rows(10, std::string(10, '.'));
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                if (cell[r][c]) rows[9 - r][c] = 'x';
        // Colours matter for groups: take them from the blocks themselves.
        for (Cube* c : cm->AllCubeList)
            if (c->OnBoard() && c->row >= 0 && c->row < 10 && c->column >= 0 && c->column < 10) rows[9 - c->row][c->column] = ".RYGBP"[c->color];
        for (auto& r : rows) board.push_back(r);
        // A board with no blocks at all has no group either and is timed in the same way.
        if (AutoPlayer::LargestGroup(board).second < 2) {
            if (deadSince_ < 0) deadSince_ = now;
            else if (now - deadSince_ > kDeadBoardLimit) {
                Broke("a dead board is never settled", "level " + std::to_string(level_));
                // Starts the wait again, so a board that stays dead is counted once per limit and
                // not at every look.
                deadSince_ = now;
            }
        } else {
            deadSince_ = -1;
        }
    } else {
        deadSince_ = -1;
    }
    if (GameManager::isGaming() && now - levelSince_ > kLevelTimeLimit) {
        Broke("a level that never ends", "level " + std::to_string(level_));
        // Starts the limit again here too, for one report per 1800 simulated seconds.
        levelSince_ = now;
    }
    if (Open("MainMenuPanel") && (Open("GameOverPopup") || Open("PausePopup") || Open("MainGamePanel")))
        Broke("a level's screen over the main menu", "");
    if (Open("MainMenuPanel") && GameManager::isGaming()) Broke("the main menu during play", "");
}

// Each turn of the loop is one look: read the state, book a level that ended, let the player
// decide, send the commands, then run ten frames. The return value counts this game's levels,
// while levelsEnded is the running total over all games, which onLevel receives.
int Bot::PlayGame(uint32_t seed, std::map<int, LevelStats>& stats, int& levelsEnded, const std::function<void(int)>& onLevel) {
    gameSeed_ = seed;
    script_.clear();
    pendingFrames_ = 0;
    GameOptions options;
    // The game and the player get the same seed, so a run can be repeated from that one number.
    options.seed = seed;
    options.seeded = true;
    auto audio = std::make_unique<fw::RecordingAudio>();
    // The reference is taken before the pointer is moved into the scene, because the driver needs
    // the recorder as well.
    fw::RecordingAudio& recorder = *audio;
    game_ = std::make_unique<GameScene>(options, std::make_unique<fw::MemorySettings>(), std::move(audio));
    driver_ = std::make_unique<HeadlessDriver>(*game_, recorder, kStep);
    AutoPlayer player(seed);
    // Scene time starts again with the new scene, so the old clocks must not carry over.
    // lastScore_ needs no reset, as the flag makes the first check skip the comparison.
    level_ = 0;
    scoreBaseReset_ = true;
    deadSince_ = -1;
    levelSince_ = 0;

    // lastLevel 0 means that no level is being followed, and then neither a win nor a loss can be
    // booked.
    int ended = 0, lastLevel = 0, lastTarget = 0;
    bool lossCounted = false;
    long sinceLevelEnd = 0;
    while (ended < levelsPerGame_) {
        json state = driver_->Handle("state");
        script_.push_back("state");
        ++decisions;
        const int lvl = state["level"].get<int>(), score = state["score"].get<int>(), target = state["target"].get<int>();
        const bool gaming = state["flags"]["isGaming"].get<bool>();
        // A level won shows as the next one starting; a lost one as its lost view.
        if (gaming && lastLevel > 0 && lvl == lastLevel + 1 && !lossCounted) {
            // If level 3 was followed and the state now says 4, level 3 was won. The margin uses
            // lastTarget because target already belongs to level 4.
            LevelStats& s = stats[lastLevel];
            ++s.plays;
            ++s.wins;
            s.margin += score - lastTarget;
            ++ended;
            ++levelsEnded;
            sinceLevelEnd = 0;
            onLevel(levelsEnded);
        }
        // Cleared only when play resumes, so a lost view that stays open over several looks is
        // booked once.
        if (gaming) lossCounted = false;
        if (gaming) {
            // Must come after the win test above: updated earlier, lastLevel would equal lvl and
            // no win would ever be seen.
            lastLevel = lvl;
            lastTarget = target;
        }
        // Decided before the loss is booked, because the test below relies on the intent of this
        // very decision.
        std::vector<std::string> commands = player.Decide(state);
        // The won level shows the same popup while its reward flies in; only the lost view has "lose".
        if (player.lastIntent() == "lost" && !lossCounted && lastLevel > 0 &&
            driver_->Handle("text GameOverPopup lose").value("shown", false)) {
            // Booked before the commands are sent, since they may revive or restart and so leave
            // the lost view.
            LevelStats& s = stats[lastLevel];
            ++s.plays;
            s.margin += score - lastTarget;
            lossCounted = true;
            ++ended;
            ++levelsEnded;
            sinceLevelEnd = 0;
            onLevel(levelsEnded);
            lastLevel = 0;  // whatever comes next (revive, restart, menu) starts a level afresh
        }
        // Decide gives the intent "lost" for the won view too. Its buttons must not be pressed, so
        // the commands are dropped until the next level starts.
        if (player.lastIntent() == "lost" && !lossCounted) commands.clear();  // the won view: wait
        for (const std::string& c : commands) Run(c);
        for (int i = 0; i < kFramesPerLook; ++i) {
            game_->scene().Frame(kStep);
            ++pendingFrames_;
            ++frames;
            CheckFrame();
        }
        // Counts looks, not frames: 40000 looks of 10 frames are about 6667 simulated seconds,
        // well past kLevelTimeLimit. Giving up here lets the caller go on with the next seed.
        if (++sinceLevelEnd > 40000) {
            Broke("no level ends any more", "screens " + state["screens"].dump());
            break;
        }
    }
    // Sent through Run so that the last pending frames enter the script ahead of it.
    Run("quit");
    // The driver refers to the game, so it is released first.
    driver_.reset();
    game_.reset();
    return ended;
}

// Writes the same figures three ways, as a Markdown table, as CSV and as an SVG picture. The
// folder must already exist; main creates it.
void WriteReport(const fs::path& out, const std::map<int, LevelStats>& stats, const std::string& heading) {
    std::ofstream md(out / "balance.md");
    std::ofstream csv(out / "balance.csv");
    md << heading << "\n\n| level | target | plays | wins | win rate | mean margin |\n| ---: | ---: | ---: | ---: | ---: | ---: |\n";
    csv << "level,plays,wins,win_rate,mean_margin\n";
    // Both maxima start at 1 because they are divisors below; without any plays, or with margins
    // of 0, the scales still work.
    int maxLevel = 1;
    double maxMargin = 1;
    for (const auto& [level, s] : stats) {
        if (s.plays == 0) continue;
        maxLevel = std::max(maxLevel, level);
        maxMargin = std::max(maxMargin, std::abs(s.margin / s.plays));
        char line[256];
        std::snprintf(line, sizeof line, "| %d | %d | %d | %d | %.0f %% | %+.0f |\n", level, Tools::CalcTargetScoreByLevel(level), s.plays,
                      s.wins, 100.0 * s.wins / s.plays, s.margin / s.plays);
        md << line;
        csv << level << "," << s.plays << "," << s.wins << "," << static_cast<double>(s.wins) / s.plays << "," << s.margin / s.plays << "\n";
    }
    // The picture: win rate as bars (left scale), mean margin as a line (right scale, 0 in the middle).
    const int w = 900, h = 420, left = 60, right = 70, top = 40, bottom = 50;
    // The drawing area inside the margins: 900 - 60 - 70 = 770 wide and 420 - 40 - 50 = 330 high.
    const double pw = w - left - right, ph = h - top - bottom;
    std::ofstream svg(out / "balance.svg");
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h << "' font-family='sans-serif' font-size='12'>\n"
        << "<rect width='100%' height='100%' fill='white'/>\n"
        << "<text x='" << left << "' y='22' font-size='15'>Win rate (bars) and mean score margin (line) per level</text>\n";
    for (int k = 0; k <= 4; ++k) {
        // SVG y grows downwards, so 0 % lies at 370 and 100 % at 40. On the right the same five
        // lines read from -maxMargin through 0 to +maxMargin.
        const double y = top + ph * (1 - k / 4.0);
        svg << "<line x1='" << left << "' x2='" << left + pw << "' y1='" << y << "' y2='" << y << "' stroke='#ddd'/>\n"
            << "<text x='" << left - 8 << "' y='" << y + 4 << "' text-anchor='end'>" << k * 25 << "%</text>\n"
            << "<text x='" << left + pw + 8 << "' y='" << y + 4 << "'>" << static_cast<int>(maxMargin * (k / 2.0 - 1)) << "</text>\n";
    }
    // Every level up to the highest gets a slot, so one that was never played leaves a gap among
    // the bars.
    const double bw = pw / maxLevel;
    std::string line;
    for (const auto& [level, s] : stats) {
        if (s.plays == 0) continue;
        const double rate = static_cast<double>(s.wins) / s.plays;
        const double x = left + bw * (level - 1);
        // A bar fills the middle 80 % of its slot and stands on the bottom line: a rate of 0.5 is
        // 165 high and starts at y 205.
        svg << "<rect x='" << x + bw * 0.1 << "' y='" << top + ph * (1 - rate) << "' width='" << bw * 0.8 << "' height='" << ph * rate
            << "' fill='#6aa6e8'/>\n";
        // A margin of 0 falls at half height, y 205; +maxMargin reaches the top and -maxMargin the
        // bottom.
        const double my = top + ph * (0.5 - 0.5 * (s.margin / s.plays) / maxMargin);
        // The first point opens the path with M and the later ones add L, so the line runs
        // straight across levels without plays.
        line += (line.empty() ? "M" : " L") + std::to_string(x + bw / 2) + " " + std::to_string(my);
    }
    svg << "<line x1='" << left << "' x2='" << left + pw << "' y1='" << top + ph / 2 << "' y2='" << top + ph / 2
        << "' stroke='#e07a30' stroke-dasharray='4 3'/>\n"
        << "<path d='" << line << "' fill='none' stroke='#e07a30' stroke-width='2'/>\n";
    // About fifteen labels at most fit: 60 levels give a step of 4 (1, 5, 9 and so on). Below 15
    // the division gives 0, which max raises to 1.
    for (int level = 1; level <= maxLevel; level += std::max(1, maxLevel / 15))
        svg << "<text x='" << left + bw * (level - 0.5) << "' y='" << top + ph + 18 << "' text-anchor='middle'>" << level << "</text>\n";
    svg << "<text x='" << left + pw / 2 << "' y='" << h - 12 << "' text-anchor='middle'>level</text>\n</svg>\n";
}

}  // namespace

// Exits with 0 when no rule broke, 1 when one did and 2 for bad arguments, so a calling script can
// tell them apart.
int main(int argc, char** argv) {
    int levels = 1000, perGame = 60;
    uint32_t seed = 1;
    fs::path out = "bot-report";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--levels") levels = std::atoi(argv[i + 1]);
        else if (a == "--levels-per-game") perGame = std::atoi(argv[i + 1]);
        else if (a == "--seed") seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--out") out = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: cubefall_bot [--levels N] [--seed S] [--levels-per-game N] [--out DIR]\n");
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, so such values are refused here as well. With
    // perGame below 1 no game would end a level, and the loop below would never finish.
    if (levels < 1 || perGame < 1) {
        std::fprintf(stderr, "cubefall_bot: --levels and --levels-per-game take a number of 1 or more\n");
        return 2;
    }
    // Needed before the first game, since a broken rule writes its replay file there at once.
    fs::create_directories(out);
    // Drops the game's log lines; the bot's own messages go straight to stderr and stdout.
    fw::Log::SetSink([](const std::string&) {});
    std::map<int, LevelStats> stats;
    Bot bot(seed, perGame, out);
    int ended = 0, games = 0;
    double rss100 = 0, rss1000 = 0;
    // Called once for each total, so the readings at 100 and 1000 are each taken once; compared in
    // the summary, they show whether memory grows from game to game. In a shorter run they stay 0.
    auto onLevel = [&](int n) {
        if (n == 100) rss100 = RssMb();
        if (n == 1000) rss1000 = RssMb();
        if (n % 100 == 0) std::fprintf(stderr, "bot: %d levels, RSS %.1f MB\n", n, RssMb());
    };
    // Tested only between games, so the run can pass the wanted number: 1000 levels at 60 per game
    // take 17 full games and end at 1020.
    while (ended < levels) {
        // Each game has its own seed, counted up from the given one, and a finding names the seed
        // of its game.
        bot.PlayGame(seed + static_cast<uint32_t>(games), stats, ended, onLevel);
        ++games;
    }
    int wins = 0, plays = 0;
    for (const auto& [l, s] : stats) {
        wins += s.wins;
        plays += s.plays;
    }
    char heading[512];
    std::snprintf(heading, sizeof heading,
                  "Bot (largest group first, items now and then): %d levels in %d games from seed %u, %d won (%.0f %%), %ld frames",
                  plays, games, seed, wins, plays ? 100.0 * wins / plays : 0.0, bot.frames);
    WriteReport(out, stats, heading);
    std::printf("%s\n", heading);
    std::printf("RSS at level 100: %.1f MB, at level 1000: %.1f MB, at the end: %.1f MB\n", rss100, rss1000, RssMb());
    int broken = 0;
    for (const auto& [rule, f] : bot.findings) {
        std::printf("broken: %s, %d times; first at %s\n", rule.c_str(), f.count, f.first.c_str());
        // Adds up every case, not the number of different rules.
        broken += f.count;
    }
    std::printf("invariant breaks: %d; report in %s (balance.md, balance.csv, balance.svg)\n", broken, out.c_str());
    return broken == 0 ? 0 : 1;
}
