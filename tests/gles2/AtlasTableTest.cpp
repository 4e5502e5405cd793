// The atlas table, in its text form and its compact form (the page's): the two read alike, and
// either is refused whole, with the reason, when damaged, keeping the table held.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "platform/gles2/DrawList.h"

namespace {

// Checks that the two loaders of the atlas table agree and that a failed load changes nothing. The
// byte builder appends header and sprites to one string through chained calls, and a helper fills
// it with the same three sprites as the JSON text here, so both loads can be compared rectangle by
// rectangle. The refusal tests first load a small table with one sprite, then a damaged one into
// the same object, and look for the first table's size and sprite afterwards.
const char* kAtlas = R"({"width": 128, "height": 64, "sprites": {
    "cube1": {"x": 0, "y": 0, "w": 10, "h": 10, "opaque": true},
    "panel": {"x": 12.5, "y": 3, "w": 100, "h": 60.25},
    "贴图": {"x": 120, "y": 50, "w": 8, "h": 14}}})";

// Writes the layout web/atlas-table.mjs writes.
struct Compact {
    std::string bytes = "CAT1";
    // Appends the low n bytes of v, lowest first; shifting makes the order the same whatever the
    // host's byte order.
    Compact& uint(uint32_t v, int n = 4) {
        for (int k = 0; k < n; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xff);
        return *this;
    }
    // Copies the float's bits unchanged, so a NaN reaches the loader too.
    Compact& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return uint(bits);
    }
    // A record is a two-byte name length, counted in UTF-8 bytes and not characters, the name,
    // four floats and one opaque byte.
    Compact& sprite(const std::string& name, float x, float y, float w, float h, int opaque = 0) {
        uint(static_cast<uint32_t>(name.size()), 2);
        bytes += name;
        f32(x).f32(y).f32(w).f32(h);
        return uint(static_cast<uint32_t>(opaque), 1);
    }
};

// The count goes only into the header: three records follow whatever it says, so Small(4) promises
// one more than there is. The third sprite ends exactly on the atlas edges (120 + 8 = 128, 50 + 14
// = 64), which must still be accepted.
Compact Small(uint32_t count = 3, uint32_t width = 128, float panelX = 12.5f, int opaque = 1, const char* third = "贴图") {
    Compact c;
    c.uint(width).uint(64).uint(count);
    c.sprite("cube1", 0, 0, 10, 10, opaque).sprite("panel", panelX, 3, 100, 60.25f).sprite(third, 120, 50, 8, 14);
    return c;
}

TEST(AtlasTableCompact, ReadsAsTheText) {
    fw::AtlasTable text, compact;
    std::string error;
    ASSERT_TRUE(text.Load(kAtlas, &error)) << error;
    ASSERT_TRUE(compact.LoadCompact(Small().bytes, &error)) << error;
    EXPECT_EQ(compact.width, text.width);
    EXPECT_EQ(compact.height, text.height);
    for (const char* name : {"cube1", "panel", "贴图"}) {
        const fw::AtlasRect *a = compact.Find(name), *b = text.Find(name);
        ASSERT_TRUE(a && b) << name;
        // Exact comparison holds because 12.5 and 60.25 have exact float forms and the atlas sides
        // are powers of two.
        EXPECT_EQ(a->u0, b->u0) << name;
        EXPECT_EQ(a->v0, b->v0) << name;
        EXPECT_EQ(a->u1, b->u1) << name;
        EXPECT_EQ(a->v1, b->v1) << name;
        EXPECT_EQ(a->opaque, b->opaque) << name;
    }
    EXPECT_EQ(compact.Find("cube2"), nullptr);
}

TEST(AtlasTableCompact, ADamagedTableIsRefusedAndTheOldOneKept) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string good = Small().bytes;
    std::string wrongMagic = good;
    wrongMagic[3] = '2';
    // Each entry breaks one thing. The header takes 16 bytes and a name length 2, so the cut at 16
    // + 2 + 3 stops after "cub"; a panel at x 30 ends at 130, past the width of 128.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"the text form", kAtlas},
        {"wrong magic", wrongMagic},
        {"cut short", good.substr(0, good.size() - 1)},
        {"cut inside a name", good.substr(0, 16 + 2 + 3)},
        {"a byte too many", good + '\0'},
        {"a count larger than the table", Small(4).bytes},
        {"a count that cannot fit", Small(0xffffffffu).bytes},
        {"zero width", Small(3, 0).bytes},
        {"a sprite outside the atlas", Small(3, 128, 30).bytes},
        {"a coordinate not a number", Small(3, 128, nan).bytes},
        {"opaque neither 0 nor 1", Small(3, 128, 12.5f, 2).bytes},
        {"a name twice", Small(3, 128, 12.5f, 1, "cube1").bytes},
        {"an empty name", Small(3, 128, 12.5f, 1, "").bytes},
    };
    for (const Case& c : cases) {
        fw::AtlasTable t;
        ASSERT_TRUE(t.LoadCompact(Compact().uint(32).uint(32).uint(1).sprite("old", 1, 2, 3, 4).bytes, nullptr));
        std::string error;
        EXPECT_FALSE(t.LoadCompact(c.bytes, &error)) << c.name;
        // rfind from position 0 matches only at the start, so this tests the prefix.
        EXPECT_EQ(error.rfind("atlas table: ", 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(t.width, 32) << c.name;
        ASSERT_NE(t.Find("old"), nullptr) << c.name;
        EXPECT_EQ(t.Find("old")->u1, 4.f / 32) << c.name;
        // Several damaged tables hold a valid cube1 before their fault; finding it here would mean
        // a half-read table was kept.
        EXPECT_EQ(t.Find("cube1"), nullptr) << c.name;
    }
}

TEST(AtlasTableText, ADamagedTableIsRefusedAndTheOldOneKept) {
    const char* cases[] = {
        "",
        R"({"width": 64})",
        R"({"width": 0, "height": 64, "sprites": {}})",
        R"({"width": 128, "height": 64, "sprites": {"cube1": {"x": 0, "y": 0, "w": 10, "h": 10}, "panel": {"x": 1}}})",
        R"({"width": 128, "height": 64, "sprites": {"cube1": {"x": 0, "y": 0, "w": 10, "h": "ten"}}})",
    };
    for (const char* text : cases) {
        fw::AtlasTable t;
        ASSERT_TRUE(t.Load(R"({"width": 32, "height": 16, "sprites": {"old": {"x": 1, "y": 2, "w": 3, "h": 4}}})", nullptr));
        std::string error;
        EXPECT_FALSE(t.Load(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(t.width, 32) << text;
        EXPECT_EQ(t.height, 16) << text;
        ASSERT_NE(t.Find("old"), nullptr) << text;
        // The right edge is (x + w) / width = (1 + 3) / 32.
        EXPECT_EQ(t.Find("old")->u1, 4.f / 32) << text;
        EXPECT_EQ(t.Find("cube1"), nullptr) << text;
    }
}

}  // namespace
