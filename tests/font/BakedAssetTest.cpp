// The font baked by the build: it covers the game's texts, its boxes are sound and its
// texels are distance fields around the glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/gles2/BakedFont.h"

#include <stb/stb_image.h>  // implemented once, in platform/stb

namespace {

using fw::BakedFont;

// Loads the baked font.json and font.png once for the whole suite, then checks the table, the
// picture and the build's settings against each other. SetUpTestSuite fills the shared static
// members, and SetUp stops a test early if the table was refused or the picture is not one
// channel, so the tests can index texels directly. The boxes are parsed a second time straight
// from the JSON, because BakedFont is asked here only for single glyphs and totals.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One glyph's rectangle in texels: x and y are the corner with the smallest coordinates, so the
// box covers x up to but not including x + w.
struct Box {
    char32_t cp;
    int x, y, w, h;
};

class BakedAssetTest : public ::testing::Test {
protected:
    // Problems are only recorded here. A picture that cannot be read leaves pngComp_ at 0, and
    // SetUp turns that into a failure of each test.
    static void SetUpTestSuite() {
        const std::string dir = std::string(CUBEFALL_BUILD_DIR) + "/assets/";
        jsonText_ = ReadText(dir + "font.json");
        std::string error;
        loaded_ = font_.Load(jsonText_, &error);
        loadError_ = error;
        int comp = 0;
        // The last argument 0 keeps the channel count of the file itself; asking for 1 would
        // convert a colour picture silently and the check in SetUp could never fail. The buffer
        // belongs to stb, hence the copy before it is freed.
        if (unsigned char* p = stbi_load((dir + "font.png").c_str(), &pngW_, &pngH_, &comp, 0)) {
            pngComp_ = comp;
            texels_.assign(p, p + size_t(pngW_) * size_t(pngH_) * size_t(comp));
            stbi_image_free(p);
        }
        if (loaded_) {
            // ordered_json keeps the keys in file order. The plain json type sorts them as
            // strings, with "100" before "32", which would make the order test meaningless.
            const auto j = nlohmann::ordered_json::parse(jsonText_);
            for (const auto& [key, g] : j["glyphs"].items())
                boxes_.push_back({static_cast<char32_t>(std::stoul(key)), g["x"].get<int>(), g["y"].get<int>(),
                                  g["w"].get<int>(), g["h"].get<int>()});
        }
    }
    void SetUp() override {
        ASSERT_TRUE(loaded_) << loadError_;
        ASSERT_EQ(pngComp_, 1) << "font.png must be one grey channel";
    }
    // No bounds check: the caller must stay inside the picture. At a width of 512, texel (3, 2) is
    // byte 2 * 512 + 3 = 1027.
    static int Texel(int x, int y) { return texels_[size_t(y) * size_t(pngW_) + size_t(x)]; }

    static inline std::string jsonText_, loadError_;
    static inline BakedFont font_;
    static inline bool loaded_ = false;
    static inline int pngW_ = 0, pngH_ = 0, pngComp_ = 0;
    static inline std::vector<unsigned char> texels_;
    static inline std::vector<Box> boxes_;
};

TEST_F(BakedAssetTest, HoldsEveryCharacterOfTheGamesTexts) {
    for (const char* text : {"4连消 +160分", "60.00 FPS", "暂停", "继续游戏", "×：！"})
        for (char32_t cp : BakedFont::DecodeUtf8(text))
            EXPECT_NE(font_.Find(cp), nullptr) << text << ": U+" << std::hex << uint32_t(cp);
    for (char32_t cp = 32; cp <= 126; ++cp) EXPECT_NE(font_.Find(cp), nullptr) << "ASCII " << uint32_t(cp);
}

TEST_F(BakedAssetTest, GlyphsComeInCodePointOrderOncePerCharacter) {
    ASSERT_EQ(boxes_.size(), font_.glyphCount());
    // Strictly less, so a repeated code point fails as well as one out of order.
    for (size_t i = 1; i < boxes_.size(); ++i) EXPECT_LT(boxes_[i - 1].cp, boxes_[i].cp);
}

TEST_F(BakedAssetTest, TextureIsAPowerOfTwoAndMatchesThePicture) {
    // v & (v - 1) clears the lowest set bit: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass that
    // part, hence v > 0.
    auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    EXPECT_TRUE(pow2(font_.width)) << font_.width;
    EXPECT_TRUE(pow2(font_.height)) << font_.height;
    EXPECT_EQ(pngW_, font_.width);
    EXPECT_EQ(pngH_, font_.height);
    EXPECT_EQ(font_.size, CUBEFALL_FONT_PX);
    EXPECT_GT(font_.ascent, 0);
    EXPECT_LT(font_.descent, 0);
    // The descent is negative, so subtracting it adds: an ascent of 28 and a descent of -8 need a
    // line of at least 36.
    EXPECT_GE(font_.lineHeight, font_.ascent - font_.descent);
    // At this loss per texel the field falls from onedge to 0 just across the padding, for example
    // 128 / 4 = 32.
    EXPECT_NEAR(font_.sdf.scale, font_.sdf.onedge / font_.sdf.padding, 0.01);
}

TEST_F(BakedAssetTest, BoxesLieInsideTheTextureApart) {
    std::vector<Box> drawn;
    for (const Box& b : boxes_) {
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.x + b.w, font_.width) << uint32_t(b.cp);
        EXPECT_LE(b.y + b.h, font_.height) << uint32_t(b.cp);
        if (b.w > 0 && b.h > 0) drawn.push_back(b);
    }
    ASSERT_GT(drawn.size(), 150u);
    // Sweep by left edge: only boxes that start before another ends can meet it.
    std::sort(drawn.begin(), drawn.end(), [](const Box& a, const Box& b) { return a.x < b.x; });
    // After the sort, the first box that starts at or past the right edge of box i ends the inner
    // loop, since those behind it start no earlier.
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t k = i + 1; k < drawn.size() && drawn[k].x < drawn[i].x + drawn[i].w; ++k) {
            const Box &a = drawn[i], &b = drawn[k];
            // The loop condition already makes the two share columns, so only a vertical gap can
            // separate them. Touching is allowed: rows 0 to 29 and a box starting at row 30 are
            // apart.
            const bool apart = b.y >= a.y + a.h || a.y >= b.y + b.h;
            EXPECT_TRUE(apart) << "U+" << std::hex << uint32_t(a.cp) << " and U+" << uint32_t(b.cp);
        }
}

TEST_F(BakedAssetTest, EachBoxIsAFieldAroundItsGlyph) {
    const int onedge = static_cast<int>(font_.sdf.onedge);
    for (const Box& b : boxes_) {
        if (b.w == 0 || b.h == 0) continue;
        // The padding ring is outside the glyph; somewhere inside it is the glyph itself.
        int border = 0, inside = 0;
        for (int x = b.x; x < b.x + b.w; ++x) border = std::max({border, Texel(x, b.y), Texel(x, b.y + b.h - 1)});
        for (int y = b.y; y < b.y + b.h; ++y) border = std::max({border, Texel(b.x, y), Texel(b.x + b.w - 1, y)});
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) inside = std::max(inside, Texel(x, y));
        // A border texel at or above onedge would mean the outline reaches the box edge and is cut
        // off there. With this check passed, the maximum found next must come from the interior.
        EXPECT_LT(border, onedge) << "U+" << std::hex << uint32_t(b.cp);
        EXPECT_GT(inside, onedge) << "U+" << std::hex << uint32_t(b.cp);
    }
}

TEST_F(BakedAssetTest, SpaceAdvancesWithoutABox) {
    const BakedFont::Glyph* space = font_.Find(U' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->w, 0);
    EXPECT_GT(space->advance, 0);
}

TEST_F(BakedAssetTest, KerningOnlyForLetterAndDigitPairs) {
    const auto j = nlohmann::json::parse(jsonText_);
    ASSERT_TRUE(j.contains("kerning"));
    // The range test must come first: std::isalnum is undefined for values that do not fit an
    // unsigned char, such as a Chinese code point.
    auto alnum = [](unsigned long c) { return c < 128 && std::isalnum(static_cast<int>(c)); };
    for (const auto& [key, adj] : j["kerning"].items()) {
        const size_t comma = key.find(',');
        ASSERT_NE(comma, std::string::npos) << key;
        EXPECT_TRUE(alnum(std::stoul(key.substr(0, comma))) && alnum(std::stoul(key.substr(comma + 1)))) << key;
        EXPECT_NE(adj.get<double>(), 0) << key;
    }
}

TEST_F(BakedAssetTest, WidthGrowsWithTheTextAndTheSize) {
    const std::vector<std::string> texts = {"6", "60", "60.00", "60.00 FPS", "4", "4连", "4连消", "4连消 +160分"};
    for (size_t i = 1; i < texts.size(); ++i) {
        // The list holds two chains, and "4" does not begin with "60.00 FPS", so that step is
        // skipped.
        if (texts[i].find(texts[i - 1]) != 0) continue;  // only compare a text with its own prefix
        EXPECT_GT(font_.MeasureWidth(BakedFont::DecodeUtf8(texts[i]), 30),
                  font_.MeasureWidth(BakedFont::DecodeUtf8(texts[i - 1]), 30))
            << texts[i];
    }
    const std::u32string combo = BakedFont::DecodeUtf8("4连消 +160分");
    EXPECT_NEAR(font_.MeasureWidth(combo, 60), 2 * font_.MeasureWidth(combo, 30), 1e-3);
    // A Chinese character is about a full em wide, a digit about half.
    EXPECT_NEAR(font_.MeasureWidth(U"连", 40), 40, 6);
    EXPECT_NEAR(font_.MeasureWidth(U"0", 40), 20, 6);
}

}  // namespace
