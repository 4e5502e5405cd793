// The font loader on its own: UTF-8 decoding, reading font.json, measuring a line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/gles2/BakedFont.h"

namespace {

using fw::BakedFont;

// Tests BakedFont without the built assets: the decoder against a table of byte strings, and both
// loaders against one tiny font. That font exists twice, as the JSON in kSmallFont and as the
// binary table SmallCompact builds, and the two must stay equal in content. Most refused inputs
// are a good one with a single change, and each is loaded over a working font to show that a
// failure leaves the old one in place. The expected widths and fields are worked out from
// kSmallFont, so a change there has to be carried into them.
TEST(BakedFontDecode, MultiByteAndBadBytes) {
    // A truncated but so far valid sequence gives one replacement: E8 BF followed by A is one bad
    // mark, then A. A byte that cannot continue its lead is judged anew, so E0 80 AF gives three,
    // because 80 may not follow E0.
    const char32_t bad = U'\uFFFD';
    // Some literals are split, as in "a\x80" "b", because a hex escape takes every hex digit that
    // follows and would swallow the b.
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string want;
    } cases[] = {
        {"empty", "", U""},
        {"ascii", "60.00 FPS", U"60.00 FPS"},
        {"two bytes", "\xC3\x97", U"\u00D7"},
        {"three bytes", "4\xE8\xBF\x9E\xE6\xB6\x88", U"4\u8FDE\u6D88"},
        {"four bytes", "\xF0\x9F\x98\x80!", U"\U0001F600!"},
        {"lone continuation", "a\x80" "b", {U'a', bad, U'b'}},
        {"bad lead bytes", "\xFF\xFE\xC0\xC1", {bad, bad, bad, bad}},
        {"overlong two bytes", "\xC0\xAF", {bad, bad}},
        {"overlong three bytes", "\xE0\x80\xAF", {bad, bad, bad}},
        {"surrogate", "\xED\xA0\x80", {bad, bad, bad}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {bad, bad, bad, bad}},
        {"cut off at the end", "x\xE8\xBF", {U'x', bad}},
        {"cut off before ascii", "\xE8\xBF" "A\xF0\x9F\x98" "B", {bad, U'A', bad, U'B'}},
        {"highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(BakedFont::DecodeUtf8(c.bytes), c.want) << c.name;
}

// Two glyphs, one kerning pair, 32 px baked size: numbers easy to check by hand.
const char* const kSmallFont = R"({
  "size": 32, "lineHeight": 40, "ascent": 28, "descent": -8,
  "sdf": {"padding": 4, "onedge": 128, "scale": 32},
  "width": 64, "height": 32,
  "glyphs": {
    "32": {"x": 0, "y": 0, "w": 0, "h": 0, "xoff": 0, "yoff": 0, "advance": 8},
    "65": {"x": 0, "y": 0, "w": 24, "h": 30, "xoff": -4, "yoff": -26, "advance": 20},
    "86": {"x": 25, "y": 0, "w": 24, "h": 30, "xoff": -4, "yoff": -26, "advance": 18}
  },
  "kerning": {"65,86": -3}
})";

TEST(BakedFontLoad, ReadsEveryField) {
    BakedFont f;
    std::string error;
    ASSERT_TRUE(f.Load(kSmallFont, &error)) << error;
    EXPECT_EQ(f.size, 32);
    EXPECT_EQ(f.lineHeight, 40);
    EXPECT_EQ(f.ascent, 28);
    EXPECT_EQ(f.descent, -8);
    EXPECT_EQ(f.width, 64);
    EXPECT_EQ(f.height, 32);
    EXPECT_EQ(f.sdf.padding, 4);
    EXPECT_EQ(f.sdf.onedge, 128);
    EXPECT_EQ(f.sdf.scale, 32);
    EXPECT_EQ(f.glyphCount(), 3u);
    const BakedFont::Glyph* v = f.Find(U'V');
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, 25);
    EXPECT_EQ(v->w, 24);
    EXPECT_EQ(v->yoff, -26);
    EXPECT_EQ(v->advance, 18);
    EXPECT_EQ(f.Find(U'B'), nullptr);
    EXPECT_EQ(f.Kerning(U'A', U'V'), -3);
    // Pairs are ordered: the table holds A before V only, and a pair it lacks counts as 0.
    EXPECT_EQ(f.Kerning(U'V', U'A'), 0);
}

TEST(BakedFontLoad, MeasuresAdvancesKerningAndScale) {
    BakedFont f;
    ASSERT_TRUE(f.Load(kSmallFont, nullptr));
    // The width is the sum of advances and kerning times px / 32, the baked size. "AV" gives 20 +
    // 18 - 3 = 35 at 32 px, 70 at 64 and 17.5 at 16. In "A V" the space parts the pair, so no
    // kerning applies: 20 + 8 + 18 = 46.
    struct Case {
        std::u32string text;
        float px, want;
    } cases[] = {
        {U"", 32, 0},
        {U"A", 32, 20},
        {U"AV", 32, 20 + 18 - 3},
        {U"VA", 32, 38},
        {U"A V", 32, 46},
        {U"AV", 64, 70},
        {U"AV", 16, 17.5f},
        {U"A\u4E00V", 32, 38},  // a character the font lacks takes no room
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(f.MeasureWidth(c.text, c.px), c.want) << c.px;
}

TEST(BakedFontLoad, BadInputIsRefusedWithAReasonAndKeepsTheOldFont) {
    const std::string base = kSmallFont;
    // Replaces the first match in a copy of the good text. A pattern that no longer occurs is
    // reported, since the case would otherwise test an undamaged font.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = base;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // The glyph moved to x 50 ends at 50 + 24 = 74, past the width of 64; at its own x of 25 it
    // ends at 49.
    struct Case {
        const char* name;
        std::string json;
    } cases[] = {
        {"not json", "size: 32"},
        {"cut short", base.substr(0, base.size() / 2)},
        {"an array", "[1, 2]"},
        {"no size", with("\"size\": 32,", "")},
        {"size as text", with("\"size\": 32", "\"size\": \"32\"")},
        {"zero width", with("\"width\": 64", "\"width\": 0")},
        {"no sdf", with("\"sdf\": {\"padding\": 4, \"onedge\": 128, \"scale\": 32},", "")},
        {"no glyphs", with("\"glyphs\"", "\"glyph\"")},
        {"glyph key not a number", with("\"65\":", "\"A\":")},
        {"glyph field missing", with("\"advance\": 20", "\"adv\": 20")},
        {"glyph outside the texture", with("\"x\": 25", "\"x\": 50")},
        {"kerning without a comma", with("\"65,86\"", "\"6586\"")},
        {"kerning not a number", with("-3", "\"-3\"")},
    };
    for (const Case& c : cases) {
        BakedFont f;
        ASSERT_TRUE(f.Load(kSmallFont, nullptr));
        std::string error;
        EXPECT_FALSE(f.Load(c.json, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // The kerning cases are damaged only near the end of the text, so a loader that filled its
        // members while still reading would be caught here.
        EXPECT_EQ(f.glyphCount(), 3u) << c.name;
        EXPECT_EQ(f.size, 32) << c.name;
    }
}

// kSmallFont laid out as the page's build lays it out (little-endian words).
struct Compact {
    std::string bytes = "CFT1";
    // Shifts write the low byte first on any host: 86 becomes 56 00 00 00 in hex.
    Compact& u32(uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
        return *this;
    }
    // Copies the bit pattern. Converting the value instead would store 32.f as the integer 32
    // rather than as 0x42000000.
    Compact& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(bits);
    }
    // The loader takes seven values in the order x, y, w, h, xoff, yoff, advance. The length of v
    // is not checked here, and a wrong one would shift everything written after it.
    Compact& glyph(uint32_t cp, std::vector<float> v) {
        u32(cp);
        for (float x : v) f32(x);
        return *this;
    }
};

// The defaults reproduce kSmallFont; each argument spoils one spot. The counts are only written
// down: three glyphs and one pair follow whatever they say. The good table has 4 bytes of magic, 8
// of counts, 36 of metrics, 3 * 32 of glyphs and 12 of kerning, 156 in all.
Compact SmallCompact(uint32_t glyphs = 3, uint32_t pairs = 1, float width = 64, float vx = 25, uint32_t vcp = 86) {
    Compact c;
    c.u32(glyphs).u32(pairs);
    // Order matters: size, lineHeight, ascent, descent, width, height, then the padding, onedge
    // and scale of the field.
    for (float v : {32.f, 40.f, 28.f, -8.f, width, 32.f, 4.f, 128.f, 32.f}) c.f32(v);
    c.glyph(32, {0, 0, 0, 0, 0, 0, 8}).glyph(65, {0, 0, 24, 30, -4, -26, 20}).glyph(vcp, {vx, 0, 24, 30, -4, -26, 18});
    c.u32(65).u32(86).f32(-3);
    return c;
}

TEST(BakedFontLoad, TheCompactTableReadsAsTheText) {
    BakedFont text, compact;
    std::string error;
    ASSERT_TRUE(text.Load(kSmallFont, &error)) << error;
    ASSERT_TRUE(compact.LoadCompact(SmallCompact().bytes, &error)) << error;
    EXPECT_EQ(compact.size, text.size);
    EXPECT_EQ(compact.lineHeight, text.lineHeight);
    EXPECT_EQ(compact.ascent, text.ascent);
    EXPECT_EQ(compact.descent, text.descent);
    EXPECT_EQ(compact.width, text.width);
    EXPECT_EQ(compact.height, text.height);
    EXPECT_EQ(compact.sdf.padding, text.sdf.padding);
    EXPECT_EQ(compact.sdf.onedge, text.sdf.onedge);
    EXPECT_EQ(compact.sdf.scale, text.sdf.scale);
    EXPECT_EQ(compact.glyphCount(), text.glyphCount());
    for (char32_t cp : {U' ', U'A', U'V'}) {
        const BakedFont::Glyph *a = compact.Find(cp), *b = text.Find(cp);
        ASSERT_TRUE(a && b);
        // Compares the whole struct bytewise, so a member added later is covered too. This needs a
        // Glyph without padding bytes, whose contents could differ between equal glyphs.
        EXPECT_EQ(std::memcmp(a, b, sizeof *a), 0) << static_cast<uint32_t>(cp);
    }
    EXPECT_EQ(compact.Kerning(U'A', U'V'), -3);
    EXPECT_FLOAT_EQ(compact.MeasureWidth(U"AV", 32), 35);
}

TEST(BakedFontLoad, ADamagedCompactTableIsRefusedAndKeepsTheOldFont) {
    // Comparisons with NaN are false, so a plain "greater than the width" test would let it
    // through; the loader has to refuse it explicitly or by a test that must hold.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string wrongMagic = SmallCompact().bytes;
    wrongMagic[3] = '2';
    const std::string good = SmallCompact().bytes;
    // The length must match the counts exactly, so one byte less or more is refused. The wrapping
    // count is 0x08000000 + 3: times 32 bytes per glyph, the large part is 2^32 and vanishes in
    // 32-bit arithmetic, leaving the 96 bytes that are really there. 0x110000 is the first value
    // past the last code point.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a text table", kSmallFont},
        {"wrong magic", wrongMagic},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte too many", good + '\0'},
        {"counts larger than the table", SmallCompact(4).bytes},
        {"counts that wrap around", SmallCompact(0x08000000u + 3).bytes},
        {"zero width", SmallCompact(3, 1, 0).bytes},
        {"width not a number", SmallCompact(3, 1, nan).bytes},
        {"glyph outside the texture", SmallCompact(3, 1, 64, 50).bytes},
        {"glyph not a number", SmallCompact(3, 1, 64, nan).bytes},
        {"code point out of range", SmallCompact(3, 1, 64, 25, 0x110000).bytes},
    };
    for (const Case& c : cases) {
        BakedFont f;
        ASSERT_TRUE(f.Load(kSmallFont, nullptr));
        std::string error;
        EXPECT_FALSE(f.LoadCompact(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(f.glyphCount(), 3u) << c.name;
        EXPECT_EQ(f.size, 32) << c.name;
    }
}

}  // namespace
