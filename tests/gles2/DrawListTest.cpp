// The draw list: kept sprite look-ups follow every change, opaque pictures skip blending, and
// the comparison of two frames finds what the renderer must repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>

#include "app/DataDir.h"
#include "platform/core/Scene.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/Widgets.h"
#include "platform/gles2/BakedFont.h"
#include "platform/gles2/DrawList.h"

namespace {

// Tests the draw list in two ways: the builder tests change a scene, run DrawListBuilder over it
// and read the vertices and batches that come out, while the others hand lists made without a
// scene to Within, Measure and Compare. Fixture serves most builder tests and refills one list, so
// a result must be copied before the next build if it is still wanted. Quads and Batched place
// unit quads at telling x positions, and QuadsOf reads those positions back. A quad is four
// vertices and six indices throughout: quad 2 starts at vertex 8 and index 12.
const char* kAtlas = R"({"width": 100, "height": 100, "sprites": {
    "a": {"x": 0, "y": 0, "w": 10, "h": 10, "opaque": true},
    "b": {"x": 50, "y": 0, "w": 10, "h": 10},
    "b_down": {"x": 50, "y": 50, "w": 10, "h": 10}}})";

// obj and sprite point into scene, so they are of use only while the fixture lives.
struct Fixture {
    fw::AtlasTable atlas;
    fw::Scene scene;
    fw::DrawList list;
    fw::SceneObject* obj;
    fw::Sprite* sprite;
    // EXPECT and not ASSERT, since gtest's fatal checks return from the function and cannot be
    // used in a constructor.
    Fixture() {
        std::string err;
        EXPECT_TRUE(atlas.Load(kAtlas, &err)) << err;
        obj = scene.CreateObject("s");
        sprite = obj->AddComponent<fw::Sprite>();
        sprite->spriteName = "a";
        sprite->width = sprite->height = 10;
    }
    // The list is filled in place, so a build has to replace what the last one left; the final
    // check for 0 quads after a missing name relies on it.
    void Build(const fw::DrawListBuilder& b) { b.Build(scene, list); }
};

// One builder serves all four builds. A new one for each step would look the pictures up afresh
// and prove nothing about look-ups that are kept.
TEST(DrawListTest, KeptLookUpsFollowNameAndPressedChanges) {
    Fixture f;
    const fw::DrawListBuilder builder(f.atlas, nullptr);
    f.Build(builder);
    // Fatal, because the next line reads vertices[0].
    ASSERT_EQ(f.list.quads(), 1u);
    EXPECT_FLOAT_EQ(f.list.vertices[0].u, 0.f);
    f.sprite->spriteName = "b";
    f.Build(builder);
    // "b" lies at x 50 in an atlas 100 wide, so its left edge is at u = 50 / 100 = 0.5.
    EXPECT_FLOAT_EQ(f.list.vertices[0].u, 0.5f);
    EXPECT_FLOAT_EQ(f.list.vertices[0].v, 0.f);
    auto* button = f.obj->AddComponent<fw::Button>();
    // The sprite's name stays "b" here, so a look-up kept by name alone would go stale. "b_down"
    // lies at y 50 of 100, which gives v 0.5.
    button->pressed = true;
    f.Build(builder);
    EXPECT_FLOAT_EQ(f.list.vertices[0].v, 0.5f) << "a pressed button shows its _down picture";
    button->pressed = false;
    // A name the atlas does not have draws no quad; the picture found for the earlier name must
    // not linger.
    f.sprite->spriteName = "missing";
    f.Build(builder);
    EXPECT_EQ(f.list.quads(), 0u);
}

TEST(DrawListTest, OnlyFullyOpaquePicturesAtFullAlphaSkipBlending) {
    struct Case {
        const char* sprite;
        float alpha;
        fw::BatchKind kind;
    };
    // The second case drops the alpha and the third the atlas's opaque flag, so either one alone
    // must be enough to bring blending back.
    for (const Case& c : {Case{"a", 1.f, fw::BatchKind::Opaque}, Case{"a", 0.5f, fw::BatchKind::Sprite},
                          Case{"b", 1.f, fw::BatchKind::Sprite}}) {
        Fixture f;
        f.sprite->spriteName = c.sprite;
        f.obj->alpha = c.alpha;
        f.Build(fw::DrawListBuilder(f.atlas, nullptr));
        ASSERT_EQ(f.list.batches.size(), 1u);
        EXPECT_EQ(f.list.batches[0].kind, c.kind) << c.sprite << " at alpha " << c.alpha;
    }
}

// A list of unit quads at the given x positions (y from 0 to 1).
fw::DrawList Quads(std::initializer_list<float> xs) {
    fw::DrawList l;
    // The corners go (0, 1), (1, 1), (1, 0), (0, 0), so the first vertex of a quad has the x given
    // here; QuadsOf depends on that. Batches are left empty.
    for (float x : xs)
        for (auto [dx, dy] : {std::pair{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}}) l.vertices.push_back({x + dx, dy, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0});
    return l;
}

// The same, each quad batched as its kind says (consecutive kinds alike share a batch).
fw::DrawList Batched(std::initializer_list<std::pair<float, fw::BatchKind>> quads) {
    fw::DrawList l;
    for (auto [x, kind] : quads) {
        fw::DrawList one = Quads({x});
        l.vertices.insert(l.vertices.end(), one.vertices.begin(), one.vertices.end());
        // The quad is already in the list at this point, hence the - 1: as third quad it starts at
        // index (3 - 1) * 6 = 12.
        const uint32_t first = static_cast<uint32_t>(l.quads() - 1) * 6;
        // Only the last batch may grow. Joining an earlier one of the same kind would change the
        // drawing order.
        if (!l.batches.empty() && l.batches.back().kind == kind) l.batches.back().count += 6;
        else l.batches.push_back({kind, first, 6});
    }
    return l;
}

// Turns a list back into the position and kind of its quads, in drawing order, checking on the way
// that the batches leave no gap and do not overlap. A batch with first 12 and count 6 is quad 2,
// whose x is read from vertex 8.
std::vector<std::pair<float, fw::BatchKind>> QuadsOf(const fw::DrawList& l) {
    std::vector<std::pair<float, fw::BatchKind>> out;
    size_t quads = 0;
    for (const fw::Batch& b : l.batches) {
        EXPECT_EQ(b.first, quads * 6) << "batches follow each other";
        for (uint32_t q = b.first / 6; q < (b.first + b.count) / 6; ++q) out.emplace_back(l.vertices[4 * q].x, b.kind);
        quads += b.count / 6;
    }
    // Catches vertices that were copied but that no batch draws.
    EXPECT_EQ(quads, l.quads());
    return out;
}

TEST(DrawListTest, ARepaintTakesOnlyTheQuadsThatReachIt) {
    using K = fw::BatchKind;
    const fw::DrawList list = Batched({{0, K::Opaque}, {10, K::Sprite}, {20, K::Opaque}, {30, K::Text}, {40, K::Sprite}});
    struct Case {
        const char* what;
        fw::CanvasRect area;
        std::vector<std::pair<float, K>> quads;
    };
    // Areas are x0, y0, x1, y1. The quad at 20 ends at 21, so an area starting at 21 shares just
    // an edge with it and must still take it. The last area starts at y 2, above quads that end at
    // y 1.
    const Case cases[] = {
        {"all of it", {-5, -5, 50, 5}, {{0, K::Opaque}, {10, K::Sprite}, {20, K::Opaque}, {30, K::Text}, {40, K::Sprite}}},
        {"one quad, touched at its edge", {21, 0, 25, 1}, {{20, K::Opaque}}},
        {"across kinds", {15, 0, 35, 1}, {{20, K::Opaque}, {30, K::Text}}},
        {"above them all", {0, 2, 50, 3}, {}},
    };
    for (const Case& c : cases) {
        fw::DrawList part;
        fw::Within(list, c.area, part);
        EXPECT_EQ(QuadsOf(part), c.quads) << c.what;
    }
    // The sprite between two opaque quads lifted out of the area: they share one batch.
    fw::DrawList lifted = Batched({{0, K::Opaque}, {10, K::Sprite}, {20, K::Opaque}});
    // Vertices 4 to 7 are the quad at 10, which now spans y 5 to 6 and is out of reach of an area
    // that ends at y 0.5.
    for (int i = 4; i < 8; ++i) lifted.vertices[i].y += 5;
    fw::DrawList part;
    fw::Within(lifted, {0.5f, 0, 20.5f, 0.5f}, part);
    ASSERT_EQ(part.batches.size(), 1u);
    // Two quads of six indices. Without the sprite between them they are neighbours of one kind,
    // so a single batch must hold both.
    EXPECT_EQ(part.batches[0].count, 12u);
}

TEST(DrawListTest, TheDriftSaysHowFarAFrameStrays) {
    struct Case {
        const char* what;
        fw::DrawList after;
        bool comparable;
        float move;
        int colour;
    };
    const fw::DrawList before = Batched({{0, fw::BatchKind::Sprite}, {10, fw::BatchKind::Sprite}});
    // Works on a copy of before, so a case differs from it in just the one thing its lambda does.
    auto changed = [&](auto change) {
        fw::DrawList l = before;
        change(l);
        return l;
    };
    // Move is the largest shift of a corner without its sign: x -= 2 gives 2. Colour is the
    // largest step of a colour byte: alpha 255 to 250 gives 5. A different picture, number of
    // quads or camera cannot be put as a shift or a fade, so such frames are not comparable.
    const Case cases[] = {
        {"the same", before, true, 0, 0},
        {"a corner nudged", changed([](fw::DrawList& l) { l.vertices[5].y += 0.25f; }), true, 0.25f, 0},
        {"a quad moved", changed([](fw::DrawList& l) { for (int i = 4; i < 8; ++i) l.vertices[i].x -= 2; }), true, 2, 0},
        {"a fade", changed([](fw::DrawList& l) { l.vertices[0].a = 250; }), true, 0, 5},
        {"another picture", changed([](fw::DrawList& l) { l.vertices[0].u = 0.5f; }), false, 0, 0},
        {"a quad more", Batched({{0, fw::BatchKind::Sprite}, {10, fw::BatchKind::Sprite}, {20, fw::BatchKind::Sprite}}), false, 0, 0},
        {"another camera", changed([](fw::DrawList& l) { l.camera.y = 1; }), false, 0, 0},
    };
    for (const Case& c : cases) {
        const fw::Drift d = fw::Measure(before, c.after);
        EXPECT_EQ(d.comparable, c.comparable) << c.what;
        // The zeros given for frames that do not compare are fillers and are not checked.
        if (!c.comparable) continue;
        EXPECT_FLOAT_EQ(d.move, c.move) << c.what;
        EXPECT_EQ(d.colour, c.colour) << c.what;
    }
}

TEST(DrawListTest, TheComparisonBoundsWhatChanged) {
    struct Case {
        const char* what;
        fw::DrawList before, after;
        float x0, x1;  // the damaged span; x0 == x1 for none
    };
    // A moved quad damages both its places: 10 to 11 before and 12 to 13 after make 10 to 13. When
    // the quad at 10 goes, the one at 20 slides from third to second place but looks the same, so
    // comparing place by place would report too much; the same holds for the quad at 5 in the last
    // case.
    const Case cases[] = {
        {"nothing changed", Quads({0, 10, 20}), Quads({0, 10, 20}), 0, 0},
        {"one quad moved", Quads({0, 10, 20}), Quads({0, 12, 20}), 10, 13},
        {"a quad came last", Quads({0, 10}), Quads({0, 10, 30}), 30, 31},
        {"a quad went from the middle", Quads({0, 10, 20}), Quads({0, 20}), 10, 11},
        {"a quad came first", Quads({5}), Quads({40, 5}), 40, 41},
    };
    for (const Case& c : cases) {
        const fw::Damage d = fw::Compare(c.before, c.after);
        EXPECT_FALSE(d.everything) << c.what;
        if (c.x0 == c.x1) {
            EXPECT_TRUE(d.area.Empty()) << c.what;
        } else {
            EXPECT_FLOAT_EQ(d.area.x0, c.x0) << c.what;
            EXPECT_FLOAT_EQ(d.area.x1, c.x1) << c.what;
            // The quads all span y 0 to 1, so the damage does too.
            EXPECT_FLOAT_EQ(d.area.y0, 0) << c.what;
            EXPECT_FLOAT_EQ(d.area.y1, 1) << c.what;
        }
    }
    fw::DrawList shaken = Quads({0});
    // The vertices are equal here, so only a look at the camera itself can find the change.
    shaken.camera = {2, 0, 0};
    EXPECT_TRUE(fw::Compare(Quads({0}), shaken).everything) << "a camera shake moves everything";
}

}  // namespace

namespace {

// The atlas supplies the pictures, while the scene's catalogue supplies the sizes and the map from
// text to sprite; both must know "one" and "two".
TEST(DrawListTest, SymbolTextIsSplitLongestGlyphFirst) {
    fw::AtlasTable atlas;
    std::string err;
    ASSERT_TRUE(atlas.Load(R"({"width": 100, "height": 100, "sprites": {
        "one": {"x": 0, "y": 0, "w": 10, "h": 10}, "two": {"x": 20, "y": 0, "w": 30, "h": 10}}})", &err)) << err;
    fw::Scene scene;
    scene.sprites().LoadJson(R"({"sprites": {"one": [10, 10], "two": [30, 10]}, "glyphs": {"x": "one", "xx": "two"}})", "test");
    auto* label = scene.CreateObject("score")->AddComponent<fw::SymbolLabel>();
    label->text = "xxx";  // "xx" then "x", not three single glyphs
    fw::DrawList list;
    fw::DrawListBuilder(atlas, nullptr).Build(scene, list);
    ASSERT_EQ(list.quads(), 2u);
    // Takes the extent over the quad's four vertices, so it does not depend on the order of the
    // corners.
    auto width = [&](size_t q) {
        float lo = 1e9f, hi = -1e9f;
        for (size_t v = 4 * q; v < 4 * q + 4; ++v) {
            lo = std::min(lo, list.vertices[v].x);
            hi = std::max(hi, list.vertices[v].x);
        }
        return hi - lo;
    };
    EXPECT_FLOAT_EQ(width(0), 30);
    EXPECT_FLOAT_EQ(width(1), 10);
    EXPECT_FLOAT_EQ(label->Width(), 40);  // what the layout of the screens measures
}

}  // namespace

namespace {

// The game's own baked font, from the data folder beside the test.
bool LoadGameFont(fw::BakedFont& font) {
    std::ifstream in(FindDataDir() + "/font.json");
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string err;
    // A file that cannot be opened reads as an empty string, so it fails here just like a font
    // that does not load.
    return !json.empty() && font.Load(json, &err);
}

TEST(DrawListTest, ALabelTooWideForItsRoomIsDrawnSmallerToFit) {
    fw::BakedFont font;
    ASSERT_TRUE(LoadGameFont(font));
    fw::AtlasTable atlas;
    std::string err;
    ASSERT_TRUE(atlas.Load(R"({"width": 4, "height": 4, "sprites": {}})", &err)) << err;
    fw::Scene scene;
    auto* label = scene.CreateObject("badge")->AddComponent<fw::Label>();
    label->text = "x110";  // a three-digit item count on its badge
    label->fontSize = 22;
    // Builds anew at each call with the label as it then stands, and measures the outermost
    // vertices, glyph padding included.
    auto drawnWidth = [&] {
        fw::DrawList list;
        fw::DrawListBuilder(atlas, &font).Build(scene, list);
        float lo = 1e9f, hi = -1e9f;
        for (const fw::Vertex& v : list.vertices) {
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
        }
        return hi - lo;
    };
    // Has to be taken before maxWidth is set below, as the unshrunk width to compare with.
    const float natural = drawnWidth();
    const float advance = font.MeasureWidth(U"x110", 22);  // the text's own width, without glyph padding
    // A text that already fitted in 40 would make the shrinking check below meaningless.
    ASSERT_GT(advance, 40);
    label->maxWidth = 40;
    // All of it shrinks by the same factor, until its width is the room it has.
    EXPECT_NEAR(drawnWidth() / natural, 40 / advance, 0.01);
    label->text = "x5";  // a short text keeps its size
    const float shortWidth = drawnWidth();
    // 0 sets no limit. Equal widths with and without one show that a text which fits is neither
    // shrunk nor stretched to its room.
    label->maxWidth = 0;
    EXPECT_FLOAT_EQ(drawnWidth(), shortWidth);
}

// The builder keeps the walk's order while the tree's shape stands still. Every change that can
// move a widget in that order (or add or take one) must move the shape counts, and after each the
// kept builder draws what a new one does; value changes alone move nothing and are still seen.
TEST(DrawListTest, AKeptOrderFollowsEveryChangeOfTheTree) {
    Fixture f;
    fw::Scene& scene = f.scene;
    auto add = [&](const char* name, fw::SceneObject* parent, const char* sprite, float x, int depth) {
        fw::SceneObject* o = scene.CreateObject(name, parent);
        o->localPosition = {x, 0, 0};
        o->depth = depth;
        auto* s = o->AddComponent<fw::Sprite>();
        s->spriteName = sprite;
        s->width = s->height = 10;
        return o;
    };
    fw::SceneObject* a = add("a", nullptr, "a", 20, 1);
    fw::SceneObject* b = add("b", nullptr, "b", 40, 2);
    fw::SceneObject* c = add("c", a, "b", 5, 0);
    // Set by the case that adds the object and used by the one that destroys it, so those two must
    // stay in this order.
    fw::SceneObject* later = nullptr;
    const fw::DrawListBuilder kept(f.atlas, nullptr);
    struct Case {
        const char* change;
        bool shape;  // must move the shape counts
        std::function<void()> apply;
    };
    // The cases run in turn on one scene and build on each other: "b shown" undoes "b hidden", and
    // a's depth of 3 puts it above b's 2 from the first case on.
    const Case cases[] = {
        {"a depth above b", true, [&] { a->depth = 3; }},
        {"b hidden", true, [&] { b->SetActive(false); }},
        {"b shown", true, [&] { b->SetActive(true); }},
        {"c moved under b", true, [&] { c->SetParent(b); }},
        {"a sprite disabled", true, [&] { a->GetComponent<fw::Sprite>()->SetEnabled(false); }},
        {"a sprite enabled", true, [&] { a->GetComponent<fw::Sprite>()->SetEnabled(true); }},
        {"a second sprite on b", true, [&] {
             auto* s = b->AddComponent<fw::Sprite>();
             s->spriteName = "a";
             s->width = s->height = 4;
         }},
        {"a new object", true, [&] { later = add("later", a, "a", -30, -1); }},
        {"a pressed button on c", true, [&] { c->AddComponent<fw::Button>()->pressed = true; }},
        {"b's first sprite taken away", true, [&] {
             b->RemoveComponent(b->GetComponent<fw::Sprite>());
             scene.Frame(0.01);
         }},
        {"the new object destroyed", true, [&] {
             scene.Destroy(later);
             scene.Frame(0.01);
         }},
        {"values: a moved, c renamed, b faded", false, [&] {
             a->localPosition.x = 70;
             c->GetComponent<fw::Sprite>()->spriteName = "a";
             b->alpha = 0.5f;
         }},
    };
    // Sizes are compared first, so that memcmp and std::equal stay within both lists. Comparing
    // bytes is stricter than comparing floats: even 0 and -0 would differ.
    auto same = [](const fw::DrawList& x, const fw::DrawList& y) {
        return x.vertices.size() == y.vertices.size() && x.batches.size() == y.batches.size() &&
               std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(fw::Vertex)) == 0 &&
               std::equal(x.batches.begin(), x.batches.end(), y.batches.begin(), [](const fw::Batch& p, const fw::Batch& q) {
                   return p.kind == q.kind && p.first == q.first && p.count == q.count;
               });
    };
    // Gives the builder an order to keep, and the first case a frame to differ from.
    f.Build(kept);
    for (const Case& k : cases) {
        const fw::DrawList before = f.list;
        const uint64_t shape = fw::TreeShape::Epoch(), active = fw::ActiveFlag::Epoch();
        k.apply();
        // Either count may tell of the change. For the case of values alone, both must stand
        // still.
        EXPECT_EQ(fw::TreeShape::Epoch() != shape || fw::ActiveFlag::Epoch() != active, k.shape) << k.change;
        f.Build(kept);
        fw::DrawList fresh;
        fw::DrawListBuilder(f.atlas, nullptr).Build(scene, fresh);
        EXPECT_TRUE(same(f.list, fresh)) << k.change;
        // Guards the case itself: a change with no visible effect would let a stale list pass the
        // check above.
        EXPECT_FALSE(same(f.list, before)) << k.change << " shows";
    }
}

}  // namespace
