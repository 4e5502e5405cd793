// What the screens' pictures share (UiArt.cpp, HelpArt.cpp): their colours, and the layers they
// are built of: a soft shadow, the white glyph of a round button, a sparkle.
#pragma once
#include <vector>

#include "tools/artgen/Shapes.h"

namespace artgen {

inline const Color kWhite{1, 1, 1, 1};
inline const Color kGoldLight = Rgb(255, 240, 160), kGold = Rgb(250, 196, 60), kGoldDeep = Rgb(176, 108, 18);
inline const Color kBrown = Rgb(90, 30, 16);  // warm outline, as on the banners
inline const Color kNight = Rgb(26, 16, 62);  // cool outline
inline const Color kShadow = Rgb(8, 4, 24);

struct Box {
    float x0, y0, x1, y1;
};
inline Box Whole(const Canvas& cv) { return {0, 0, float(cv.width()), float(cv.height())}; }

inline float SmoothMin(float a, float b, float k) {
    const float t = Clamp01(0.5f + 0.5f * (b - a) / k);
    return Lerp(b, a, t) - k * t * (1 - t);
}

// Distance to a polyline.
inline float SdPath(Vec2 p, const std::vector<Vec2>& pts) {
    float best = 1e9f;
    for (size_t i = 1; i < pts.size(); ++i) best = std::min(best, SdSegment(p, pts[i - 1], pts[i]));
    return best;
}

template <class Sd>
void Shadow(Canvas& cv, const Sd& sd, Vec2 offset, float soft, float alpha, Box b) {
    cv.FillRect(b.x0, b.y0, b.x1, b.y1, [&](Vec2 p) {
        return Ink(WithAlpha(kShadow, alpha), SmoothStep(soft, -soft, sd(p - offset)));
    });
}
template <class Sd>
void Shadow(Canvas& cv, const Sd& sd, Vec2 offset, float soft, float alpha) {
    Shadow(cv, sd, offset, soft, alpha, Whole(cv));
}

// A white picture for a button: soft shadow, a faint cool outline, a cooler lower half.
template <class Sd>
void PaintWhiteGlyph(Canvas& cv, const Sd& sd, float top, float bottom, float s, Color tint = kWhite) {
    Shadow(cv, sd, {0, 2.2f * s}, 1.8f * s, 0.55f);
    const Color low = Mix(tint, Rgb(186, 198, 240), 0.4f);
    cv.Fill([&](Vec2 p) {
        const float d = sd(p);
        if (d > 2.5f * s) return Px{};
        const float t = Clamp01((p.y - top) / (bottom - top));
        Color col = Mix(tint, low, SmoothStep(0.3f, 1.f, t));
        col = Mix(col, Shade(low, 0.82f), 0.7f * SmoothStep(-1.6f * s, 0.f, d) * t);
        return Over(Ink(col, cv.Cover(d)), Ink(WithAlpha(kNight, 0.5f), cv.Cover(d - 1.3f * s)));
    });
}

// A sparkle added over the picture.
inline void Glitter(Canvas& cv, Vec2 at, float size, Color c, float strength = 1) {
    cv.FillRect(at.x - size, at.y - size, at.x + size, at.y + size,
                [&](Vec2 p) { return Ink(WithAlpha(c, strength * Sparkle(p - at, size))); }, Blend::Add);
}

}  // namespace artgen
