// Every screen in every language, photographed in the real window under Xvfb and kept in the
// build tree (screens/<lang>/), so a change to a text or a layout can be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    };
    return shots;
}

TEST(ScreensInEveryLanguage, EachScreenIsPhotographedInEachLanguage) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path root = fs::path(CUBEFALL_BUILD_DIR) / "screens";
    for (const char* lang : {"zh", "en"}) {
        const fs::path dir = root / lang;
        fs::remove_all(dir);
        fs::create_directories(dir);
        // One run per shot, each from a fresh start, so no shot depends on another.
        for (const Shot& shot : Shots()) {
            const fs::path script = dir / (shot.name + ".txt"), png = dir / (shot.name + ".png");
            std::ofstream(script) << shot.commands << "\nscreenshot " << png.string() << "\nquit\n";
            const std::string cmd = "xvfb-run -a -s '-screen 0 1024x1024x24' " + std::string(CUBEFALL_BINARY) +
                                    " --hidden --seed 3 --clear-data --lang " + lang + " --data " + (dir / "data").string() +
                                    " --script " + script.string() + " > " + (dir / (shot.name + ".log")).string() + " 2>&1";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / (shot.name + ".log"));
            fw::Image img;
            std::string err;
            ASSERT_TRUE(fw::LoadPng(png.string(), 4, img, &err)) << shot.name << ": " << err;
            fs::remove(script);
        }
    }
    // The language changes what the screens say.
    for (const char* name : {"menu", "pause", "game_over", "howtoplay"}) {
        fw::Image zh, en;
        std::string err;
        ASSERT_TRUE(fw::LoadPng((root / "zh" / (std::string(name) + ".png")).string(), 4, zh, &err));
        ASSERT_TRUE(fw::LoadPng((root / "en" / (std::string(name) + ".png")).string(), 4, en, &err));
        EXPECT_NE(zh.pixels, en.pixels) << name << " looks the same in both languages";
    }
}

}  // namespace
