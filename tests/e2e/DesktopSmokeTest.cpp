// The real window under Xvfb: a scripted clear, with screenshots before and after it kept
// in the build tree (smoke/). The pictures must show the board and the clear must change it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Xvfb.h"
#include "platform/core/Math.h"
#include "platform/gles2/Image.h"
#include "support/BlockPalette.h"

namespace {

namespace fs = std::filesystem;


// The board's part of a screenshot: the 700 x 700 square centred at (0, -96) of the canvas.
struct BoardArea {
    int x0, y0, x1, y1;
    explicit BoardArea(const fw::Image& img) {
        const float scale = std::min(img.width / 720.f, img.height / 1280.f);
        const float ox = (img.width - 720 * scale) / 2, oy = (img.height - 1280 * scale) / 2;
        auto px = [&](float cx) { return static_cast<int>(ox + (cx + 360) * scale); };
        auto py = [&](float cy) { return static_cast<int>(oy + (640 - cy) * scale); };
        x0 = px(-350);
        x1 = px(350);
        y0 = py(254);
        y1 = py(-446);
    }
};

int ClosestColour(const uint8_t* p) {
    int best = -1;
    float bestD = 0.02f;  // close to a block colour's body, not to the dark panel
    for (int i = 0; i < 5; ++i) {
        const float dr = (p[0] - kBlockPalette[i].r) / 255.f, dg = (p[1] - kBlockPalette[i].g) / 255.f,
                    db = (p[2] - kBlockPalette[i].b) / 255.f;
        const float d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

TEST(DesktopSmokeTest, WindowShowsTheBoardAndAClearChangesIt) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::path(CUBEFALL_BUILD_DIR) / "smoke";
    fs::create_directories(dir);
    const fs::path before = dir / "before.png", after = dir / "after.png", script = dir / "script.txt";
    fs::remove(before);
    fs::remove(after);
    std::ofstream(script) << "press MainMenuPanel NewGame\nadvance 2\nboard RYGBPRYGBP/YGBPRYGBPR/RRGGBBPPYY/RYGBPRYGBP/PPRRYYGGBB/RYYGBBPRRY/GGBPPRYGBB/"
                             "BRRRRPRYBP/YRRRRRRYGB/PRRRGPRYGB\n"
                          << "screenshot " << before.string() << "\n"
                          << "tap 1 1\nadvance 2.5\n"
                          << "screenshot " << after.string() << "\nquit\n";
    const std::string cmd = "xvfb-run -a -s '-screen 0 1024x1024x24' " + std::string(CUBEFALL_BINARY) +
                            " --hidden --seed 3 --data " + (dir / "data").string() + " --script " + script.string() +
                            " > " + (dir / "driver.log").string() + " 2>&1";
    ASSERT_EQ(RunUnderXvfb(cmd, dir / "driver.log"), 0) << "see " << (dir / "driver.log");

    fw::Image a, b;
    std::string err;
    ASSERT_TRUE(fw::LoadPng(before.string(), 4, a, &err)) << err;
    ASSERT_TRUE(fw::LoadPng(after.string(), 4, b, &err)) << err;
    ASSERT_EQ(a.width, b.width);
    const BoardArea area(a);
    int counts[5] = {};
    long changed = 0, total = 0;
    for (int y = area.y0; y < area.y1; ++y) {
        for (int x = area.x0; x < area.x1; ++x) {
            const uint8_t* pa = &a.pixels[(static_cast<size_t>(y) * a.width + x) * 4];
            const uint8_t* pb = &b.pixels[(static_cast<size_t>(y) * b.width + x) * 4];
            if (int c = ClosestColour(pa); c >= 0) ++counts[c];
            changed += std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]) > 60;
            ++total;
        }
    }
    for (int c = 0; c < 5; ++c) EXPECT_GT(counts[c], total / 200) << "block colour " << c + 1 << " missing on the board";
    // Fourteen reds went and the blocks above fell: a good share of the board looks different.
    EXPECT_GT(changed, total / 20);
}

}  // namespace
