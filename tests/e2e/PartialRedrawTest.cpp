// Frames that repaint only what changed look exactly like frames drawn whole: the same script
// run in the real window three ways (every frame whole; changes repainted in a kept texture;
// changes repainted in the kept back buffer and presented alone), screenshots compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gles2/Image.h"

namespace {

namespace fs = std::filesystem;

// Runs the script with `env` set; returns the screenshots' folder.
fs::path RunScript(const std::string& name, const std::string& env) {
    const fs::path dir = fs::path(CUBEFALL_BUILD_DIR) / "partial" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt")
        << "press MainMenuPanel NewGame\nadvance 2\n"
        << "board YYGGBBPPYY/GGBBPPYYGG/BBPPYYGGBB/PPYYGGBBPP/YYGGBBPPYY/GGBBPPYYGG/BBPPYYGGBB/RRGRRRRRRR/RRRRRGRRRR/RRRRRRRRRR\n"
        << "advance 4.4\nscreenshot " << (dir / "hint.png").string() << "\n"  // the hint pulses, a little changes each frame
        << "tap 0 0\nadvance 0.3\nscreenshot " << (dir / "clear.png").string() << "\n"
        << "advance 3\nscreenshot " << (dir / "after.png").string() << "\nquit\n";
    const std::string cmd = "env " + env + " xvfb-run -a -s '-screen 0 1024x1024x24' " + std::string(CUBEFALL_BINARY) +
                            " --hidden --seed 5 --data " + (dir / "data").string() + " --script " + (dir / "script.txt").string() +
                            " > " + (dir / "driver.log").string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "driver.log");
    return dir;
}

TEST(PartialRedrawTest, RepaintingOnlyWhatChangedLooksLikeDrawingEverything) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path whole = RunScript("whole", "CUBEFALL_WHOLE_FRAMES=1 CUBEFALL_SWAP_ONLY=1");
    const fs::path texture = RunScript("texture", "CUBEFALL_SWAP_ONLY=1");
    const fs::path kept = RunScript("backbuffer", "");
    for (const char* shot : {"hint.png", "clear.png", "after.png"}) {
        fw::Image ref;
        std::string err;
        ASSERT_TRUE(fw::LoadPng((whole / shot).string(), 4, ref, &err)) << err;
        for (const fs::path& dir : {texture, kept}) {
            SCOPED_TRACE(dir.filename().string() + "/" + shot);
            fw::Image img;
            ASSERT_TRUE(fw::LoadPng((dir / shot).string(), 4, img, &err)) << err;
            ASSERT_EQ(img.width, ref.width);
            ASSERT_EQ(img.height, ref.height);
            // Render targets may round a blend differently by a step or two; nothing more.
            long off = 0;
            int worst = 0;
            for (size_t i = 0; i < ref.pixels.size(); i += 4)
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(ref.pixels[i + c] - img.pixels[i + c]);
                    worst = std::max(worst, d);
                    off += d > 0 && c == 0;
                }
            EXPECT_LE(worst, 4);
            EXPECT_LT(off, static_cast<long>(ref.pixels.size() / 4 / 500));
        }
    }
}

}  // namespace
