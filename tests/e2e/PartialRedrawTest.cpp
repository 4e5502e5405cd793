// What the window shows when frames repaint and present only what changed is what it shows when
// every frame is drawn whole: one scripted session (menus, popups closed by their ✕ and by
// Escape, the sound and music switches, clears with sound on and off, an item) played in the
// real window three ways (every frame whole and swapped; changes repainted in a kept texture;
// changes repainted in the kept back buffer and only they presented), the screen read back from
// the X server after every step and compared. Frames of 1/20 s keep the three runs short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "Xvfb.h"
#include "platform/gles2/Image.h"

namespace {

namespace fs = std::filesystem;

// A step of the session, then a look at the screen. The board keeps two reds at the bottom
// left and a yellow pair above them, for the clears; the rest is a checker that never moves.
const std::vector<std::string> kSteps = {
    "advance 1",                                  // how to play, over the menu (first run)
    "press HowToPlayPopup Close\nadvance 0.6",   // closed by its ✕
    "press MainMenuPanel NewGame\nadvance 2\n"
    "board ........../........../........../........../........../..YBGBPGBP/YGBPRYGBPR/YYGBRBPGBP/BRGBPRPBGR/RRBPGYBPRY",
    "tap 0 0\nadvance 2.5",                       // a clear, with its sound
    "press MainGamePanel Pause\nadvance 0.6",
    "press PausePopup ChangeSetting sound\nadvance 0.6",  // sound off: no sequence plays for a click
    "press PausePopup ChangeSetting music\nadvance 0.6",
    "key escape\nadvance 0.6",                    // the pause closed by Escape
    "tap 2 0\nadvance 2.5",                       // a clear in silence
    "key 1\nadvance 0.6",                         // the bomb armed
    "tap 1 4\nadvance 0.6",                       // its target chosen
    "tap 1 4\nadvance 2.5",                       // and blown up
    "press MainGamePanel Pause\nadvance 0.6",
    "press PausePopup BackToMenu\nadvance 1",     // the menu, and the gift offer over it
    "press GiftPopup Close\nadvance 0.6",         // closed by its ✕ in silence
    "press MainMenuPanel OpenGift\nadvance 0.6",
    "key escape\nadvance 0.6",                    // closed by Escape
    "press MainMenuPanel LoadGame\nadvance 2",
    "press MainGamePanel Pause\nadvance 0.6",
    "press PausePopup ChangeSetting sound\nadvance 0.6",  // sound on again
    "press PausePopup ChangeSetting music\nadvance 0.6",
    "press PausePopup Close\nadvance 0.6",
};

// Plays the session with `env` set; returns the screenshots' folder.
fs::path Play(const std::string& name, const std::string& env) {
    const fs::path dir = fs::path(CUBEFALL_BUILD_DIR) / "partial" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream script(dir / "script.txt");
        for (size_t i = 0; i < kSteps.size(); ++i)
            script << kSteps[i] << "\nscreenshot " << (dir / (std::to_string(i) + ".png")).string() << "\n";
        script << "quit\n";
    }
    const std::string cmd = "env " + env + " xvfb-run -a -s '-screen 0 800x1000x24' " + std::string(CUBEFALL_BINARY) +
                            " --seed 5 --step 0.05 --data " + (dir / "data").string() + " --script " + (dir / "script.txt").string() +
                            " > " + (dir / "driver.log").string() + " 2>&1";
    EXPECT_EQ(RunUnderXvfb(cmd, dir / "driver.log"), 0) << "see " << (dir / "driver.log");
    std::ifstream log(dir / "driver.log");
    for (std::string line; std::getline(log, line);)
        EXPECT_EQ(line.find("\"ok\":false"), std::string::npos) << name << ": " << line;
    return dir;
}

TEST(PartialRedrawTest, WhatTheScreenShowsIsWhatWholeFramesShow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    // Three servers side by side: each run is long, and they share nothing.
    auto wholeRun = std::async(std::launch::async, Play, "whole", "CUBEFALL_WHOLE_FRAMES=1");
    auto textureRun = std::async(std::launch::async, Play, "texture", "CUBEFALL_SWAP_ONLY=1");
    const fs::path kept = Play("backbuffer", "");
    const fs::path whole = wholeRun.get(), texture = textureRun.get();
    for (size_t i = 0; i < kSteps.size(); ++i) {
        const std::string shot = std::to_string(i) + ".png";
        fw::Image ref;
        std::string err;
        ASSERT_TRUE(fw::LoadPng((whole / shot).string(), 4, ref, &err)) << err;
        ASSERT_EQ(ref.width, 450);
        for (const fs::path& dir : {texture, kept}) {
            SCOPED_TRACE(dir.filename().string() + "/" + shot + " after: " + kSteps[i]);
            fw::Image img;
            ASSERT_TRUE(fw::LoadPng((dir / shot).string(), 4, img, &err)) << err;
            ASSERT_EQ(img.width, ref.width);
            ASSERT_EQ(img.height, ref.height);
            // The kept texture may round a blend differently, by a few steps at an odd pixel of a
            // glyph's edge; nothing more.
            // A stale part of the screen (a popup still drawn, a switch in its old state) is far off.
            long off = 0;
            int worst = 0;
            for (size_t p = 0; p < ref.pixels.size(); p += 4)
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(ref.pixels[p + c] - img.pixels[p + c]);
                    worst = std::max(worst, d);
                    off += d > 4 && c == 0;
                }
            EXPECT_LE(worst, dir == kept ? 0 : 12);
            EXPECT_LE(off, dir == kept ? 0 : 8);  // a stale popup or switch is thousands of pixels
        }
    }
}

}  // namespace
