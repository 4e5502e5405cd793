// Combo banners Bonustip1..5: ribbons that grow grander with the combo. The label is drawn
// over the middle at run time, so the middle stays plain.
#include <string>
#include <vector>

#include "tools/artgen/Noise.h"
#include "tools/artgen/Painters.h"
#include "tools/artgen/Shapes.h"

namespace artgen {

namespace {

struct BannerLook {
    Color top, bottom;   // the band's gradient
    int sparkles;
    float rays;          // strength of the sunburst behind, 0 for none
    bool endStars;       // gold stars on the band's ends
    bool crown;          // three stars above the middle
    bool frame;          // a second gold line around the band
};

BannerLook LookFor(int level) {
    switch (level) {
        case 1: return {Rgb(255, 210, 88), Rgb(244, 146, 28), 2, 0, false, false, false};     // amber
        case 2: return {Rgb(255, 170, 66), Rgb(236, 94, 26), 4, 0, false, false, false};      // orange
        case 3: return {Rgb(255, 124, 78), Rgb(220, 42, 36), 6, 0.5f, false, false, false};   // vermilion
        case 4: return {Rgb(255, 96, 116), Rgb(192, 18, 62), 8, 0.75f, true, false, false};   // crimson
        default: return {Rgb(255, 92, 164), Rgb(146, 12, 96), 10, 1, true, true, true};      // ruby
    }
}

const Color kGoldLight = Rgb(255, 240, 160), kGold = Rgb(250, 196, 60), kGoldDeep = Rgb(176, 108, 18);
const Color kOutline = Rgb(90, 30, 16);

void PaintBanner(Canvas& cv, int level) {
    const BannerLook look = LookFor(level);
    const float w = float(cv.width()), h = float(cv.height());
    const Vec2 c = cv.centre();
    // Band in the middle, tails behind it at both ends, a bit lower.
    const Vec2 bandHalf{w * 0.37f, h * 0.265f};
    const float bandR = h * 0.16f;
    auto band = [&](Vec2 p) { return SdRoundRect(p, c, bandHalf, bandR); };
    const float tailTop = c.y - h * 0.1f, tailBottom = c.y + h * 0.36f;
    const float tailInner = c.x - bandHalf.x + w * 0.07f, tailOuter = w * 0.025f;
    const float notch = w * 0.075f;
    auto tail = [&](Vec2 p) {
        Vec2 q{std::min(p.x, w - p.x), p.y};  // mirror for the right tail
        const std::vector<Vec2> shape = {{tailInner, tailTop}, {tailOuter, tailTop},
                                         {tailOuter + notch, (tailTop + tailBottom) / 2},
                                         {tailOuter, tailBottom}, {tailInner, tailBottom}};
        return SdPolygon(q, shape) - 2.f;
    };
    // The fold where a tail tucks under the band.
    auto fold = [&](Vec2 p) {
        Vec2 q{std::min(p.x, w - p.x), p.y};
        const float x0 = c.x - bandHalf.x + w * 0.015f;
        const std::vector<Vec2> shape = {{x0, c.y + bandHalf.y - 4}, {tailInner, tailBottom - 2}, {x0 + w * 0.06f, c.y + bandHalf.y - 4}};
        return SdPolygon(q, shape);
    };

    const float rimW = 3.2f + 0.35f * level;
    const float outlineW = 1.6f;
    const Color tailColour = Shade(look.bottom, 0.72f);

    // Sunburst behind the ribbon.
    if (look.rays > 0) {
        const int n = 14 + 2 * level;
        cv.Fill([&](Vec2 p) {
            const Vec2 q{(p.x - c.x) / (w * 0.5f), (p.y - c.y) / (h * 0.5f)};
            const float r = Length(q);
            const float a = std::atan2(q.y, q.x);
            const float beam = SmoothStep(0.25f, 0.85f, std::cos(a * n) * 0.5f + 0.5f);
            const float fall = SmoothStep(1.0f, 0.35f, r);
            const float alpha = look.rays * (0.42f * beam * fall + 0.25f * std::exp(-r * r * 4));
            return Ink(WithAlpha(Mix(kGoldLight, kGold, r), alpha));
        });
    }
    // Warm glow around the band, stronger for bigger combos.
    cv.Fill([&](Vec2 p) {
        const float d = std::max(band(p), 0.f);
        const float a = (0.18f + 0.08f * level) * std::exp(-d / (3.f + level)) * SmoothStep(h * 0.5f, h * 0.3f, std::abs(p.y - c.y));
        return Ink(WithAlpha(Mix(kGoldLight, look.top, 0.3f), a));
    });
    // Tails: outline, a gradient face and a thin gold edge; the fold shadow over them.
    cv.Fill([&](Vec2 p) {
        const float d = tail(p);
        if (d > outlineW + 1) return Px{};
        const float t = Clamp01((p.y - tailTop) / (tailBottom - tailTop));
        Color face = Mix(Lighten(tailColour, 0.22f), Shade(tailColour, 0.78f), t);
        // Darker where it tucks under the band.
        const float tuck = SmoothStep(tailInner - w * 0.1f, tailInner, std::min(p.x, w - p.x));
        face = Shade(face, 1 - 0.35f * tuck);
        face = Mix(face, kGold, SmoothStep(-3.2f, -1.8f, d) * 0.9f);
        const Px body = Ink(face, cv.Cover(d));
        const Px out = Ink(kOutline, cv.Cover(d - outlineW));
        const Px shade = Ink(WithAlpha(Shade(tailColour, 0.45f), 0.85f), cv.Cover(fold(p)) * cv.Cover(d));
        return Over(shade, Over(body, out));
    });
    // The band: dark outline, gold rim, warm gradient, gloss on the upper half, stitching.
    const float bandTop = c.y - bandHalf.y, bandBottom = c.y + bandHalf.y;
    cv.Fill([&](Vec2 p) {
        const float d = band(p);
        if (d > outlineW + 7) return Px{};
        const float t = Clamp01((p.y - bandTop) / (bandBottom - bandTop));
        const Color rim = Gradient({{0, kGoldLight}, {0.45f, kGold}, {1, kGoldDeep}}, t);
        Color face = Gradient({{0, Lighten(look.top, 0.2f)}, {0.5f, look.top}, {1, look.bottom}}, t);
        // A soft inner shadow under the rim makes the face sit inside it.
        face = Mix(face, Shade(look.bottom, 0.7f), 0.5f * SmoothStep(-rimW - 5, -rimW, d) * t);
        // Stitching: a dashed light line following the rim.
        const float stitch = std::abs(d + rimW + 3.2f) - 0.7f;
        const float dash = SmoothStep(0.2f, -0.2f, std::sin((p.x + p.y * 0.2f) * 0.75f));
        face = Mix(face, Lighten(look.top, 0.55f), cv.Cover(stitch) * dash * 0.65f);
        const float onRim = SmoothStep(-rimW - 0.6f, -rimW + 0.6f, d);
        // A light bevel line along the top of the rim.
        Color col = Mix(face, rim, onRim);
        col = Mix(col, kGoldDeep, SmoothStep(-1.2f, 0.f, d) * 0.6f);
        const Px body = Ink(col, cv.Cover(d));
        Px out = Ink(kOutline, cv.Cover(d - outlineW));
        if (look.frame) {
            const float fd = std::abs(d - outlineW - 2.6f) - 1.3f;
            const Color frameCol = Mix(kGoldLight, kGold, t);
            out = Over(out, Over(Ink(frameCol, cv.Cover(fd)), Ink(kOutline, cv.Cover(fd - 1.2f))));
        }
        // Gloss: the band's upper half, fading down.
        const float gd = SdRoundRect(p, c, bandHalf - Vec2{rimW + 3, rimW + 2}, bandR - rimW);
        const float ga = Lerp(0.42f, 0.1f, Clamp01((p.y - bandTop) / bandHalf.y)) * SmoothStep(c.y + 1, c.y - 3, p.y);
        const Px gloss = Ink(WithAlpha({1, 1, 1, 1}, ga), SmoothStep(1.2f, -1.2f, gd));
        return Over(gloss, Over(body, out));
    });
    // Gold stars on the band's ends and a crown of stars above it.
    auto goldStar = [&](Vec2 at, float r) {
        const std::vector<Vec2> pts = StarPoints(at, r, r * 0.48f, 5);
        cv.FillRect(at.x - r - 4, at.y - r - 4, at.x + r + 4, at.y + r + 4, [&](Vec2 p) {
            const float d = SdPolygon(p, pts) - 0.8f;
            const float t = Clamp01((p.y - (at.y - r)) / (2 * r));
            const Px body = Ink(Mix(Gradient({{0, kGoldLight}, {0.6f, kGold}, {1, kGoldDeep}}, t), kGoldDeep,
                                    SmoothStep(-1.f, 0.f, d) * 0.7f),
                                cv.Cover(d));
            const Px out = Ink(kOutline, cv.Cover(d - 1.3f));
            return Over(body, out);
        });
    };
    if (look.endStars) {
        const float r = h * 0.1f;
        goldStar({c.x - bandHalf.x + bandR * 0.75f, c.y}, r);
        goldStar({w - (c.x - bandHalf.x + bandR * 0.75f), c.y}, r);
    }
    if (look.crown) {
        goldStar({c.x, bandTop - h * 0.02f}, h * 0.13f);
        goldStar({c.x - w * 0.1f, bandTop + h * 0.005f}, h * 0.09f);
        goldStar({c.x + w * 0.1f, bandTop + h * 0.005f}, h * 0.09f);
    }
    // Sparkles around the ribbon, never over the label's middle.
    Rng rng(uint32_t(100 + level));
    for (int k = 0; k < look.sparkles; ++k) {
        const bool left = k % 2 == 0;
        const float x = left ? rng.Range(w * 0.05f, w * 0.3f) : rng.Range(w * 0.7f, w * 0.95f);
        const bool above = (k / 2) % 2 == 0;
        const float y = above ? rng.Range(h * 0.1f, bandTop + 4) : rng.Range(bandBottom - 4, h * 0.92f);
        const float size = rng.Range(h * 0.07f, h * 0.12f);
        const Vec2 at{x, y};
        cv.FillRect(at.x - size, at.y - size, at.x + size, at.y + size, [&](Vec2 p) {
            return Ink(WithAlpha(Mix({1, 1, 1, 1}, kGoldLight, 0.4f), Sparkle(p - at, size)));
        }, Blend::Add);
    }
}

}  // namespace

void AddBannerArt(Painters& out) {
    for (int level = 1; level <= 5; ++level)
        out.Add("Bonustip" + std::to_string(level), [level](Canvas& cv) { PaintBanner(cv, level); });
}

}  // namespace artgen
