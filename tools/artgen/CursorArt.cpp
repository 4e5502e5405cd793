// The keyboard's frames: the cursor, a cool white frame around one cell, with a soft glow, so it
// reads on every block colour and never looks like the bomb's gold marker; and the same frame
// around the focused button of a screen (the cursor's own frame for a round one).
#include <algorithm>
#include <cmath>

#include "tools/artgen/Painters.h"
#include "tools/artgen/Shapes.h"

namespace artgen {

namespace {

void PaintFrame(Canvas& cv, float radius, float ring, bool ticks) {
    const float w = float(cv.width()), h = float(cv.height());
    const Vec2 c = cv.centre();
    const float inset = 7;
    const Color glow = Rgb(120, 230, 255), light = Rgb(255, 255, 255), mid = Rgb(200, 244, 255), deep = Rgb(30, 110, 170);
    cv.Fill([&](Vec2 p) {
        const float edge = SdRoundRect(p, c, {w / 2 - inset, h / 2 - inset}, radius);
        const float ringD = std::abs(edge) - ring;
        // Glow both ways of the ring, stronger outside, faded to nothing at the sprite's border.
        const float fade = SmoothStep(0, 4, std::min({p.x, p.y, w - p.x, h - p.y}));
        const float halo = std::exp(-std::max(ringD, 0.f) / (edge > 0 ? 3.2f : 2.2f)) * (edge > 0 ? 0.7f : 0.35f);
        Px out = Ink(WithAlpha(glow, halo * fade));
        // The ring itself: light along the top left, deeper towards the bottom right, a thin dark rim.
        const float along = Clamp01((p.x + p.y) / (w + h));
        const Color body = Mix(Mix(light, mid, along), deep, 0.35f * SmoothStep(-0.5f, 1.2f, ringD + ring * 0.4f));
        out = Over(Ink(deep, cv.Cover(ringD - 1.1f) * 0.8f), out);
        out = Over(Ink(body, cv.Cover(ringD)), out);
        return out;
    });
    if (!ticks) return;
    // Bright corner ticks: the frame reads as a cursor even over the lightest block.
    cv.Fill([&](Vec2 p) {
        const Vec2 q{std::min(p.x, w - p.x), std::min(p.y, h - p.y)};
        const Vec2 corner{inset + 1, inset + 1};
        const float d = std::min(SdSegment(q, corner, corner + Vec2{12, 0}), SdSegment(q, corner, corner + Vec2{0, 12})) - 2.6f;
        return Ink(light, cv.Cover(d) * 0.95f);
    });
}

}  // namespace

void AddCursorArt(Painters& out) {
    out.Add("cursor", [](Canvas& cv) { PaintFrame(cv, 13, 3.2f, true); });
    // Drawn at half the size of the wide buttons it frames (the atlas is full): stretched, the
    // corners stay round and the ring about as thick as the cursor's.
    out.Add("focus_wide", [](Canvas& cv) { PaintFrame(cv, 15, 1.8f, false); });
}

}  // namespace artgen
