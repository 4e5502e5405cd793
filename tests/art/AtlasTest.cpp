// The built atlas holds every listed sprite at its natural size, packed with clean borders,
// and its pictures are what the game expects where a machine can tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <stb/stb_image.h>  // implemented once, in platform/stb

namespace {

// Loads the sprite list, the atlas description and the decoded picture once for the whole suite,
// then checks them against each other: first sizes and layout from the numbers, then borders,
// colours, digit lines and button shades from the pixels. The tests share that loaded data and
// only read it, so their order does not matter. The last test stands apart and runs the art
// generator as a separate program in a temporary folder. The padding is the border, in pixels, on
// each side of a sprite, and lies outside its rectangle.
constexpr int kPadding = 2;

// Throws for a file that cannot be opened, with its path, and the parser throws for malformed
// text, so callers get a whole document or an exception.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return nlohmann::json::parse(in);
}

struct Rect {
    int x, y, w, h;
};

// The size the description claims and the size of the decoded picture are kept apart, so that a
// test can compare them.
struct Atlas {
    int width = 0, height = 0;
    std::map<std::string, Rect> rects;
    std::vector<unsigned char> rgba;
    int pngW = 0, pngH = 0;

    // Returns the four bytes of one pixel. Rows are pngW pixels long, so in a picture 1024 wide,
    // pixel (3, 2) starts at byte (2 * 1024 + 3) * 4 = 8204. Nothing checks the range: x and y
    // must lie inside the picture.
    const unsigned char* Px(int x, int y) const { return &rgba[(size_t(y) * pngW + x) * 4]; }
};

class AtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        listed_ = ReadJson(std::string(CUBEFALL_SOURCE_DIR) + "/assets/sprites.json");
        const nlohmann::json j = ReadJson(std::string(CUBEFALL_BUILD_DIR) + "/assets/atlas.json");
        atlas_.width = j.at("width").get<int>();
        atlas_.height = j.at("height").get<int>();
        for (auto& [name, r] : j.at("sprites").items())
            atlas_.rects[name] = {r.at("x").get<int>(), r.at("y").get<int>(), r.at("w").get<int>(), r.at("h").get<int>()};
        int n = 0;
        const std::string png = std::string(CUBEFALL_BUILD_DIR) + "/assets/atlas.png";
        // The final 4 asks for RGBA whatever the file holds, which Px relies on; n receives the
        // file's own channel count.
        unsigned char* data = stbi_load(png.c_str(), &atlas_.pngW, &atlas_.pngH, &n, 4);
        ASSERT_NE(data, nullptr) << png << ": " << stbi_failure_reason();
        // The pixels are copied because the loader's buffer has to go back through
        // stbi_image_free.
        atlas_.rgba.assign(data, data + size_t(atlas_.pngW) * atlas_.pngH * 4);
        stbi_image_free(data);
    }

    static nlohmann::json listed_;
    static Atlas atlas_;
};
nlohmann::json AtlasTest::listed_;
Atlas AtlasTest::atlas_;

// A power of two has a single bit set, so clearing the lowest one leaves zero: 8 & 7 is 0, but 12
// & 11 is 8. Zero would pass that test too, hence v > 0.
bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST_F(AtlasTest, ListsEverySpriteAtItsNaturalSize) {
    // Big smooth pictures are stored at the listed fraction of their size.
    const auto& shrunk = listed_.contains("resolution") ? listed_.at("resolution") : decltype(listed_)::object();
    for (auto& [name, size] : listed_.at("sprites").items()) {
        ASSERT_TRUE(atlas_.rects.count(name)) << name << " is missing from the atlas";
        const Rect r = atlas_.rects.at(name);
        const double k = shrunk.contains(name) ? shrunk.at(name).get<double>() : 1.0;
        // The cast cuts the fraction off: a listed width of 101 at 0.5 must be stored as 50.
        EXPECT_EQ(r.w, static_cast<int>(size[0].get<int>() * k)) << name;
        EXPECT_EQ(r.h, static_cast<int>(size[1].get<int>() * k)) << name;
    }
    // Every listed name was found above, so equal counts mean the atlas holds no extra sprite.
    EXPECT_EQ(atlas_.rects.size(), listed_.at("sprites").size());
}

TEST_F(AtlasTest, RectsWithTheirBordersStayInsideAndApart) {
    EXPECT_TRUE(PowerOfTwo(atlas_.width) && PowerOfTwo(atlas_.height)) << atlas_.width << " x " << atlas_.height;
    EXPECT_EQ(atlas_.pngW, atlas_.width);
    EXPECT_EQ(atlas_.pngH, atlas_.height);
    std::vector<std::pair<std::string, Rect>> all(atlas_.rects.begin(), atlas_.rects.end());
    for (size_t i = 0; i < all.size(); ++i) {
        const Rect a = all[i].second;
        EXPECT_GE(a.x - kPadding, 0) << all[i].first;
        EXPECT_GE(a.y - kPadding, 0) << all[i].first;
        EXPECT_LE(a.x + a.w + kPadding, atlas_.width) << all[i].first;
        EXPECT_LE(a.y + a.h + kPadding, atlas_.height) << all[i].first;
        for (size_t k = i + 1; k < all.size(); ++k) {
            const Rect b = all[k].second;
            // Both rectangles are grown by their borders and must be clear of each other along at
            // least one axis. A sprite at x 2 with width 10 ends at 14 with its border, so a
            // neighbour on its right starts at 16 or later.
            const bool apart = a.x + a.w + kPadding <= b.x - kPadding || b.x + b.w + kPadding <= a.x - kPadding ||
                               a.y + a.h + kPadding <= b.y - kPadding || b.y + b.h + kPadding <= a.y - kPadding;
            EXPECT_TRUE(apart) << all[i].first << " and " << all[k].first << " overlap";
        }
    }
}

// Bilinear sampling at a sprite's edge reads its border, which must repeat the edge pixels.
TEST_F(AtlasTest, BordersRepeatTheEdgePixels) {
    for (const auto& [name, r] : atlas_.rects) {
        int wrong = 0;
        for (int y = -kPadding; y < r.h + kPadding; ++y)
            for (int x = -kPadding; x < r.w + kPadding; ++x) {
                if (x >= 0 && y >= 0 && x < r.w && y < r.h) continue;
                const unsigned char* border = atlas_.Px(r.x + x, r.y + y);
                // Clamping finds the nearest pixel of the sprite: x of -2 gives column 0, and a
                // corner of the border gives the sprite's corner pixel. It needs a width and
                // height of at least 1.
                const unsigned char* edge = atlas_.Px(r.x + std::clamp(x, 0, r.w - 1), r.y + std::clamp(y, 0, r.h - 1));
                if (!std::equal(border, border + 4, edge)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << name;
    }
}

// Gives the hue in degrees from 0 up to 360; a grey has none and returns 0, which also avoids
// dividing by zero. For 248, 42, 45 red is largest and (42 - 45) / 206 * 60 is about -0.9, which
// wraps to 359.1.
float Hue(float r, float g, float b) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), c = mx - mn;
    if (c <= 0) return 0;
    float h = mx == r ? std::fmod((g - b) / c, 6.f) : mx == g ? (b - r) / c + 2 : (r - g) / c + 4;
    h *= 60;
    return h < 0 ? h + 360 : h;
}

TEST_F(AtlasTest, BlockFacesAreSolidAndOfTheirColour) {
    struct Case {
        const char* sprite;
        int r, g, b;
    };
    const Case cases[] = {{"cube1", 248, 42, 45}, {"cube2", 248, 220, 44}, {"cube3", 171, 248, 44},
                          {"cube4", 42, 187, 248}, {"cube5", 215, 44, 248}};
    for (const Case& c : cases) {
        ASSERT_TRUE(atlas_.rects.count(c.sprite)) << c.sprite;
        const Rect r = atlas_.rects.at(c.sprite);
        double sr = 0, sg = 0, sb = 0;
        // total goes up in the loop header, so pixels skipped by continue count as well and a
        // see-through one makes the two numbers differ.
        int solid = 0, total = 0;
        // The face's middle, away from the rim and the shadow.
        for (int y = r.h / 5; y < r.h * 4 / 5; ++y)
            for (int x = r.w / 5; x < r.w * 4 / 5; ++x, ++total) {
                const unsigned char* p = atlas_.Px(r.x + x, r.y + y);
                if (p[3] < 250) continue;
                ++solid;
                sr += p[0], sg += p[1], sb += p[2];
            }
        EXPECT_EQ(solid, total) << c.sprite << ": the face's middle is not opaque";
        if (solid == 0) continue;
        const float want = Hue(float(c.r), float(c.g), float(c.b));
        const float got = Hue(float(sr / solid), float(sg / solid), float(sb / solid));
        // Hues lie on a circle, so the shorter way round counts: 359 and 2 are 3 degrees apart,
        // not 357.
        const float diff = std::min(std::abs(want - got), 360 - std::abs(want - got));
        EXPECT_LT(diff, 12.f) << c.sprite << ": hue " << got << " instead of about " << want;
        const float mx = float(std::max({sr, sg, sb}) / solid), mn = float(std::min({sr, sg, sb}) / solid);
        // This is the saturation of the mean colour. The red wanted above, 248, 42, 45, would give
        // 206 / 248, about 0.83.
        EXPECT_GT((mx - mn) / mx, 0.45f) << c.sprite << " is washed out";
    }
}

// Numbers are rows of digit pictures side by side, so every digit of a set sits on one line.
TEST_F(AtlasTest, DigitsOfASetShareTheirTopAndBaseline) {
    for (const char* prefix : {"glyph_1_", "glyph_2_"}) {
        // The start values lie outside any real row, so the first digit replaces them.
        int minTop = 1 << 20, maxTop = -1, minBottom = 1 << 20, maxBottom = -1;
        for (char d = '0'; d <= '9'; ++d) {
            const std::string name = prefix + std::string(1, d);
            ASSERT_TRUE(atlas_.rects.count(name)) << name;
            const Rect r = atlas_.rects.at(name);
            int top = -1, bottom = -1;
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x)
                    if (atlas_.Px(r.x + x, r.y + y)[3] >= 200) {
                        // Rows run downwards, so the first solid pixel fixes the top, while the
                        // bottom is overwritten until the last one.
                        if (top < 0) top = y;
                        bottom = y;
                    }
            ASSERT_GE(top, 0) << name << " is empty";
            minTop = std::min(minTop, top), maxTop = std::max(maxTop, top);
            minBottom = std::min(minBottom, bottom), maxBottom = std::max(maxBottom, bottom);
        }
        EXPECT_LE(maxTop - minTop, 1) << prefix;
        EXPECT_LE(maxBottom - minBottom, 1) << prefix;
    }
}

// The screen dim is stretched and tinted at run time, so any colour in it would show.
TEST_F(AtlasTest, DimIsPlainOpaqueWhite) {
    ASSERT_TRUE(atlas_.rects.count("ui_dim"));
    const Rect r = atlas_.rects.at("ui_dim");
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const unsigned char* p = atlas_.Px(r.x + x, r.y + y);
            ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) << "at " << x << ", " << y;
        }
}

// A pressed button swaps in its twin: the same picture, darker.
TEST_F(AtlasTest, PressedTwinsAreDarker) {
    // Weighs each pixel by its alpha, so the unseen colour of clear pixels does not shift the
    // mean. The three factors are the usual Rec. 709 shares of red, green and blue in brightness.
    auto meanLight = [](const Rect& r) {
        double sum = 0, weight = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                const unsigned char* p = atlas_.Px(r.x + x, r.y + y);
                const double a = p[3] / 255.0;
                sum += a * (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]);
                weight += a;
            }
        return weight > 0 ? sum / weight : 0;
    };
    for (const char* up : {"btn_green", "btn_orange", "btn_blue", "btn_purple", "btn_round"}) {
        const std::string down = std::string(up) + "_down";
        ASSERT_TRUE(atlas_.rects.count(up) && atlas_.rects.count(down)) << up;
        const Rect a = atlas_.rects.at(up), b = atlas_.rects.at(down);
        EXPECT_EQ(a.w, b.w) << up;
        EXPECT_EQ(a.h, b.h) << up;
        // At least five percent darker: a mean of 160 needs a twin below 152.
        EXPECT_LT(meanLight(b), meanLight(a) * 0.95) << down << " is not darker than " << up;
    }
}

// A name nobody draws fails the build with that name, instead of shipping a blank picture.
TEST(ArtGenerator, RefusesASpriteItCannotDraw) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cubefall_art_unknown";
    std::filesystem::create_directories(dir);
    {
        // The stream is a temporary, so the file is flushed and closed before the generator reads
        // it. The list pairs a sprite from the real atlas with an unknown one.
        std::ofstream(dir / "sprites.json") << R"({"sprites": {"cube1": [68, 68], "no_such_sprite": [10, 10]}})";
    }
    const std::string cmd = std::string("\"") + CUBEFALL_ARTGEN + "\" --sprites \"" + (dir / "sprites.json").string() +
                            "\" --font \"" + CUBEFALL_FONT_FILE + "\" --png \"" + (dir / "a.png").string() +
                            "\" --json \"" + (dir / "a.json").string() + "\" 2> \"" + (dir / "err.txt").string() + "\"";
    const int status = std::system(cmd.c_str());
    std::stringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    EXPECT_NE(status, 0);
    EXPECT_NE(err.str().find("no_such_sprite"), std::string::npos) << err.str();
    // The known sprite must not lead to a partial picture either.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace
