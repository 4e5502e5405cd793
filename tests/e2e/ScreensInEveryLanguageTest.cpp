// Every screen in every language, photographed in the real window under Xvfb and kept in the
// build tree (screens/<lang>/), so a change to a text or a layout can be looked at. One test per
// screen, so ctest takes them side by side.
#include <gtest/gtest.h>

#include "Xvfb.h"
#include "support/Texts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gles2/Image.h"

namespace {

namespace fs = std::filesystem;

// A board of one colour: the first tap clears it all and wins the level.
const char* kAllRed = "RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR";
// Fifteen reds reach level 1's target with groups left to play.
const char* kReached = "........../........../........../........../........../........../........../GGGBB...../RRRRRYYYBB/RRRRRRRRRR";
// One pair and eight single blocks: even with its bonus the level ends below its target.
const char* kLast = "........../........../........../........../........../........../........../........../........../RRGBYPGBYP";

// A fresh start shows how to play over the menu; the menu's own shots close it first.
const std::string kSeen = "advance 0.5\npress HowToPlayPopup Close\nadvance 0.5\n";

// Each shot: the commands that lead to it (from the menu of a fresh start), and its name.
struct Shot {
    std::string name, commands;
};
// ctest lists a shot by its name.
void PrintTo(const Shot& shot, std::ostream* os) { *os << shot.name; }

const std::vector<Shot>& Shots() {
    static const std::vector<Shot> shots = {
        {"howtoplay", "advance 1.5"},
        {"howtoplay_items", "advance 1\npress HowToPlayPopup ShowPage 4\nadvance 1"},
        {"menu", kSeen + "advance 1"},
        {"advert", kSeen + "press MainMenuPanel PlayAD\nadvance 1"},
        {"menu_gift", kSeen + "press MainMenuPanel OpenGift\nadvance 1"},
        {"game", "press MainMenuPanel NewGame\nadvance 3"},
        {"keyboard", "press MainMenuPanel NewGame\nadvance 3\nkey up\nkey up\nkey right\nadvance 0.5"},
        {"quit", kSeen + "key escape\nadvance 1"},
        {"pause", "press MainMenuPanel NewGame\nadvance 3\npress MainGamePanel Pause\nadvance 1"},
        {"pause_howtoplay", "press MainMenuPanel NewGame\nadvance 3\npress MainGamePanel Pause\nadvance 1\npress PausePopup ShowHelp\nadvance 1"},
        {"gift", "press MainMenuPanel NewGame\nadvance 3\npress MainGamePanel OpenGift\nadvance 1"},
        {"combo_tip", std::string("press MainMenuPanel NewGame\nadvance 3\nboard ") + kAllRed + "\ntap 0 0\nadvance 1.2"},
        {"won", std::string("press MainMenuPanel NewGame\nadvance 3\nboard ") + kAllRed + "\ntap 0 0\nadvance 3.2"},
        {"play_on", std::string("press MainMenuPanel NewGame\nadvance 3\nboard ") + kReached + "\ntap 0 0\nadvance 2.9"},
        {"target_mark", std::string("press MainMenuPanel NewGame\nadvance 3\nboard ") + kReached + "\ntap 0 0\nadvance 6"},
        {"revive_gift", std::string("press MainMenuPanel NewGame\nadvance 3\nboard ") + kLast + "\ntap 0 0\nadvance 4"},
        {"game_over", std::string("press MainMenuPanel NewGame\nadvance 3\nboard ") + kLast +
                          "\ntap 0 0\nadvance 4\npress GiftPopup Close\nadvance 1"},
        {"diamonds_short", std::string("press MainMenuPanel NewGame\nadvance 3\nboard ") + kLast +
                               "\ntap 0 0\nadvance 4\npress GiftPopup Close\nadvance 1\npress GameOverPopup Reborn\nadvance 1"},
        {"focus", kSeen + "key down\nadvance 0.5"},
        {"focus_pause", "press MainMenuPanel NewGame\nadvance 3\nkey escape\nadvance 1\nkey up\nadvance 0.3"},
    };
    return shots;
}

class ScreensInEveryLanguage : public ::testing::TestWithParam<Shot> {};

// The shot in both languages, each run from a fresh start of its own (its own data folder), so
// no shot depends on another and they can run at once.
TEST_P(ScreensInEveryLanguage, IsPhotographedInEachLanguage) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const Shot& shot = GetParam();
    const fs::path root = fs::path(CUBEFALL_BUILD_DIR) / "screens";
    std::vector<fw::Image> shots;
    for (const std::string& lang : kLanguages) {
        const fs::path dir = root / lang, data = dir / ("data-" + shot.name);
        fs::create_directories(dir);
        fs::remove_all(data);
        const fs::path script = dir / (shot.name + ".txt"), png = dir / (shot.name + ".png");
        fs::remove(png);
        std::ofstream(script) << shot.commands << "\nscreenshot " << png.string() << "\nquit\n";
        const std::string cmd = "xvfb-run -a -s '-screen 0 1024x1024x24' " + std::string(CUBEFALL_BINARY) +
                                " --hidden --seed 3 --clear-data --lang " + lang + " --data " + data.string() +
                                " --script " + script.string() + " > " + (dir / (shot.name + ".log")).string() + " 2>&1";
        ASSERT_EQ(RunUnderXvfb(cmd, dir / (shot.name + ".log")), 0) << "see " << (dir / (shot.name + ".log"));
        fw::Image img;
        std::string err;
        ASSERT_TRUE(fw::LoadPng(png.string(), 4, img, &err)) << shot.name << ": " << err;
        shots.push_back(std::move(img));
        fs::remove(script);
        fs::remove_all(data);
    }
    // The language changes what the screens say.
    for (const char* name : {"menu", "pause", "game_over", "howtoplay", "diamonds_short"}) {
        if (shot.name == name) {
            EXPECT_NE(shots[0].pixels, shots[1].pixels) << name << " looks the same in both languages";
        }
    }
}

std::string ShotName(const ::testing::TestParamInfo<Shot>& shot) { return shot.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreensInEveryLanguage, ::testing::ValuesIn(Shots()), ShotName);

}  // namespace
