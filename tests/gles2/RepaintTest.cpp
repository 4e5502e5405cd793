// What a frame repaints: only the quads that changed, however the others shift in the list, and
// a few rectangles around them rather than one box around all.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/gles2/Repaint.h"

namespace {

// Tests the steps between two frames and the pixels redrawn, one at a time on input made by hand:
// ChangedAreas finds canvas rectangles, RepaintRects turns them into a few pixel rectangles, and
// JoinForPresent merges those for the screen. FindCover and StillStart are tested for what they
// report about the draw list and about a run of counts. List makes a draw list from squares given
// by their lowest x and y and a size. Results may come in any order, so the checks compare the
// number first and then search for each expected rectangle.
struct Sq {
    float x, y, size;
    uint8_t shade = 255;
};

// One quad per square, in order; a shade tells otherwise equal squares apart.
fw::DrawList List(std::initializer_list<Sq> squares) {
    fw::DrawList l;
    for (const Sq& s : squares) {
        for (auto [dx, dy] : {std::pair{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}})
            l.vertices.push_back({s.x + dx * s.size, s.y + dy * s.size, 0, 0, s.shade, 255, 255, 255, 0, 0, 0, 0});
    }
    // One batch for the whole list, six indices a quad: three squares give a count of 18.
    l.batches.push_back({fw::BatchKind::Sprite, 0, static_cast<uint32_t>(l.quads() * 6)});
    return l;
}

// One area must hold all of r, edges included; two areas that cover it between them do not count.
bool Covers(const std::vector<fw::CanvasRect>& areas, const fw::CanvasRect& r) {
    return std::any_of(areas.begin(), areas.end(),
                       [&](const fw::CanvasRect& a) { return a.x0 <= r.x0 && a.y0 <= r.y0 && a.x1 >= r.x1 && a.y1 >= r.y1; });
}

TEST(RepaintTest, OnlyTheQuadsThatChangedAreRepainted) {
    // Squares of 10 with gaps of 10, so the area of one does not reach its neighbour.
    const Sq a{0, 0, 10}, b{20, 0, 10}, c{40, 0, 10}, d{60, 0, 10}, e{80, 0, 10};
    struct Case {
        const char* what;
        fw::DrawList before, after;
        std::vector<fw::CanvasRect> areas;  // in any order
    };
    // A changed quad gives two areas, its old place and its new one, even where these coincide as
    // in the fade. Quads that merely slide to another place in the list give none. In the case of
    // the first and last, the new squares are 9 high and lie inside the old ones, so the expected
    // areas are the old squares twice over and the number is what shows that both were reported.
    const Case cases[] = {
        {"nothing changed", List({a, b, c}), List({a, b, c}), {}},
        {"one quad moved", List({a, b, c}), List({a, {22, 0, 10}, c}), {{20, 0, 30, 10}, {22, 0, 32, 10}}},
        {"a quad went, those after it move up the list", List({a, b, c, d, e}), List({a, c, d, e}), {{20, 0, 30, 10}}},
        {"a quad came first", List({b, c}), List({a, b, c}), {{0, 0, 10, 10}}},
        {"the first and the last changed, not those between", List({a, b, c, d, e}),
         List({{0, 0, 10, 9}, b, c, d, {80, 0, 10, 9}}), {{0, 0, 10, 10}, {0, 0, 10, 10}, {80, 0, 90, 10}, {80, 0, 90, 10}}},
        {"a quad faded", List({a, b}), List({a, {20, 0, 10, 200}}), {{20, 0, 30, 10}, {20, 0, 30, 10}}},
    };
    for (const Case& k : cases) {
        fw::Changes got;
        fw::ChangedAreas(k.before, k.after, got);
        EXPECT_FALSE(got.everything) << k.what;
        ASSERT_EQ(got.areas.size(), k.areas.size()) << k.what;
        for (const fw::CanvasRect& r : k.areas) EXPECT_TRUE(Covers(got.areas, r)) << k.what << ": " << r.x0 << " " << r.x1;
    }

    // Two overlapping quads drawn the other way round: their overlap shows the other one.
    fw::Changes swapped;
    // The fourth number is the shade. The squares span 0 to 10 and 5 to 15, and neither moves, but
    // from 5 to 10 the one drawn last is now the other.
    fw::ChangedAreas(List({a, {5, 5, 10, 100}}), List({{5, 5, 10, 100}, a}), swapped);
    EXPECT_TRUE(Covers(swapped.areas, {5, 5, 10, 10})) << "the overlap of a swapped pair";

    fw::DrawList shaken = List({a});
    shaken.camera = {2, 0, 0};
    fw::Changes moved;
    fw::ChangedAreas(List({a}), shaken, moved);
    EXPECT_TRUE(moved.everything) << "a camera shake moves everything";
}

TEST(RepaintTest, AreasBecomeAFewWholePixelRectangles) {
    // A canvas of 720 x 1280 pixels: a canvas unit a pixel, (0, 0) at pixel (360, 640).
    const int vw = 720, vh = 1280;
    struct Case {
        const char* what;
        std::vector<fw::CanvasRect> areas;
        // The most rectangles that may come back, reached by joining.
        size_t most;
        std::vector<fw::PixelRect> rects;  // in any order
    };
    // The area 0 to 10 covers pixels 360 to 370 across and, a pixel wider, 359 to 371, hence 12.
    // The two close by take 144 pixels each and their box 12 x 26 = 312, so joining costs 24 more.
    // The one cut to the canvas runs from pixel -40 to 10 across, widened to 11, and what lies
    // below 0 is dropped. The last would start at pixel 760, past the width of 720.
    const Case cases[] = {
        {"nothing", {}, 16, {}},
        {"one, a pixel wider all round", {{0, 0, 10, 10}}, 16, {{359, 639, 12, 12}}},
        {"far apart stay apart", {{0, 0, 10, 10}, {200, 400, 210, 410}}, 16, {{359, 639, 12, 12}, {559, 1039, 12, 12}}},
        {"overlapping are joined", {{0, 0, 10, 10}, {5, 5, 20, 20}}, 16, {{359, 639, 22, 22}}},
        {"close by, joined for a few pixels more", {{0, 0, 10, 10}, {0, 14, 10, 24}}, 16, {{359, 639, 12, 26}}},
        {"too many: the closest joined first", {{0, 0, 10, 10}, {100, 0, 110, 10}, {300, 0, 310, 10}}, 2,
         {{359, 639, 112, 12}, {659, 639, 12, 12}}},
        {"cut to the canvas", {{-400, -700, -350, -630}}, 16, {{0, 0, 11, 11}}},
        {"off the canvas", {{400, 0, 410, 10}}, 16, {}},
    };
    for (const Case& c : cases) {
        // The empty second argument is a camera without offset.
        std::vector<fw::PixelRect> got = fw::RepaintRects(c.areas, {}, vw, vh, c.most);
        ASSERT_EQ(got.size(), c.rects.size()) << c.what;
        for (const fw::PixelRect& r : c.rects)
            EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const fw::PixelRect& g) {
                return g.x == r.x && g.y == r.y && g.w == r.w && g.h == r.h;
            })) << c.what << ": " << r.x << " " << r.y << " " << r.w << " " << r.h;
    }
    // The camera's offset is taken off, and the box of them all is their bounds.
    const auto shifted = fw::RepaintRects({{10, 0, 20, 10}, {200, 400, 210, 410}}, {10, 0, 0}, vw, vh, 16);
    // With 10 taken off, the areas start at x 0 and 190, which makes pixels 359 to 371 and 549 to
    // 561. The box is then 561 - 359 = 202 wide and 1051 - 639 = 412 high.
    const fw::PixelRect box = fw::Bounds(shifted);
    EXPECT_EQ(box.x, 359);
    EXPECT_EQ(box.y, 639);
    EXPECT_EQ(box.w, 202);
    EXPECT_EQ(box.h, 412);
}

TEST(RepaintTest, WhatGoesOnScreenIsJoinedWhereAPresentCostsMoreThanThePixelsItSpares) {
    // Two 10 x 10 parts 90 pixels apart: their box has 900 pixels more; a third far off.
    const fw::PixelRect a{0, 0, 10, 10}, b{100, 0, 10, 10}, far{0, 5000, 10, 10};
    struct Case {
        const char* what;
        std::vector<fw::PixelRect> rects;
        // How many pixels a joined box may have beyond those of its parts.
        long slack;
        std::vector<fw::PixelRect> parts;  // in any order
    };
    // The box of a and b has 110 x 10 = 1100 pixels against 200 in the parts, 900 more: a slack of
    // 900 still joins and 899 does not. A part inside another makes the difference negative, 400 -
    // 425 = -25, which is within a slack of -1. The box of a and the far one has 50100 pixels,
    // well beyond 2000.
    const Case cases[] = {
        {"nothing", {}, 1000, {}},
        {"one stays as it is", {a}, 1000, {a}},
        {"the box spares too few pixels: joined", {a, b}, 900, {{0, 0, 110, 10}}},
        {"the box would put many more: apart", {a, b}, 899, {a, b}},
        {"the cheapest joined first, the far one left", {a, far, b}, 2000, {{0, 0, 110, 10}, far}},
        {"a part inside another is joined even when nothing may be spared", {{0, 0, 20, 20}, {5, 5, 5, 5}}, -1, {{0, 0, 20, 20}}},
    };
    for (const Case& c : cases) {
        const std::vector<fw::PixelRect> got = fw::JoinForPresent(c.rects, c.slack);
        ASSERT_EQ(got.size(), c.parts.size()) << c.what;
        for (const fw::PixelRect& r : c.parts)
            EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const fw::PixelRect& g) {
                return g.x == r.x && g.y == r.y && g.w == r.w && g.h == r.h;
            })) << c.what << ": " << r.x << " " << r.y << " " << r.w << " " << r.h;
    }
}

TEST(RepaintTest, NothingUnderTheLastOpaqueCoverOfTheCanvasIsDrawn) {
    // The canvas spans -360 to 360 across and -640 to 640 up. The sky starts at its corner and is
    // 1280 each way, so it covers it all and reaches past the right edge.
    const Sq sky{-360, -640, 1280}, small{0, 0, 10};
    auto with = [](std::initializer_list<std::pair<Sq, fw::BatchKind>> quads) {
        fw::DrawList l;
        for (auto [sq, kind] : quads) {
            const fw::DrawList one = List({sq});
            // Taken before the quad is added, so the count is already its index and needs no - 1.
            const uint32_t first = static_cast<uint32_t>(l.quads()) * 6;
            l.vertices.insert(l.vertices.end(), one.vertices.begin(), one.vertices.end());
            if (!l.batches.empty() && l.batches.back().kind == kind) l.batches.back().count += 6;
            else l.batches.push_back({kind, first, 6});
        }
        return l;
    };
    using K = fw::BatchKind;
    struct Case {
        const char* what;
        fw::DrawList list;
        bool covered;
        size_t at;
    };
    fw::DrawList turned = with({{small, K::Opaque}, {sky, K::Opaque}});
    // Crosses the two upper corners of the second quad. Its bounds are still those of the whole
    // canvas, so a check of the bounds alone would wrongly take it as a cover.
    std::swap(turned.vertices[4].x, turned.vertices[5].x);  // no longer upright
    // at is the place of the covering quad in the list. With two opaque skies it is the later one,
    // 2; a blended sky on top is passed over and the opaque one at 0 is found. The sky that starts
    // at -300 leaves 60 units bare at the left.
    const Case cases[] = {
        {"none", with({{small, K::Opaque}, {small, K::Sprite}}), false, 0},
        {"the last of two skies", with({{sky, K::Opaque}, {small, K::Sprite}, {sky, K::Opaque}, {small, K::Sprite}}), true, 2},
        {"a blended sky hides nothing", with({{sky, K::Opaque}, {small, K::Sprite}, {sky, K::Sprite}}), true, 0},
        {"an opaque picture smaller than the canvas", with({{small, K::Opaque}, {{-300, -640, 1280}, K::Opaque}}), false, 0},
        {"a quad not upright", turned, false, 0},
    };
    for (const Case& c : cases) {
        size_t at = 0;
        EXPECT_EQ(fw::FindCover(c.list, at), c.covered) << c.what;
        // Without a cover, at has no meaning and is not checked.
        if (c.covered) {
            EXPECT_EQ(at, c.at) << c.what;
        }
    }
    fw::DrawList moved = with({{sky, K::Opaque}});
    // With the offset taken off, the sky starts at -260 and leaves 100 units bare at the left.
    moved.camera = {-100, 0, 0};
    size_t at = 0;
    EXPECT_FALSE(fw::FindCover(moved, at)) << "the camera moved the canvas off part of it";
}

TEST(RepaintTest, TheStillStartIsWhatStayedTheSameOverTheLastFrames) {
    fw::StillStart still(3);
    // The first two frames give 0, as three are not yet known. Then the least of 5, 9, 9 is 5, and
    // of 9, 9, 9 it is 9. The 2 holds the result down for three frames, until it drops out of the
    // last three.
    const size_t same[] = {5, 9, 9, 9, 2, 9, 9, 9};
    const size_t want[] = {0, 0, 5, 9, 2, 2, 2, 9};  // the least of the last three
    // Next remembers the counts it is given, so it must be called once a frame and in order.
    for (size_t i = 0; i < std::size(same); ++i) EXPECT_EQ(still.Next(same[i]), want[i]) << "frame " << i;
}

}  // namespace
