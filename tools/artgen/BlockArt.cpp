// The blocks and what is drawn with them: glossy faces, their flying stars, hint halo, flash.
#include <string>

#include "tools/artgen/Palette.h"
#include "tools/artgen/Painters.h"
#include "tools/artgen/Shapes.h"

namespace artgen {

namespace {

// A small emblem per colour, so the colours tell apart without hue too.
float EmblemDistance(int colour, Vec2 p, Vec2 c, float s) {
    switch (colour) {
        case 0: return SdHeart(p, c + Vec2{0, 0.5f}, s * 0.92f);
        case 1: {
            const float d = SdPolygon(p, StarPoints(c + Vec2{0, 0.6f}, s * 0.62f - 1.2f, s * 0.30f - 0.4f, 5));
            return d - 1.2f;
        }
        case 2: {
            const float r = s * 0.55f;
            const std::vector<Vec2> tri = {{c.x, c.y - r + 1.5f}, {c.x + r * 0.87f - 1.3f, c.y + r * 0.5f + 0.6f},
                                           {c.x - r * 0.87f + 1.3f, c.y + r * 0.5f + 0.6f}};
            return SdPolygon(p, tri) - 1.4f;
        }
        case 3: {
            const float r = s * 0.52f;
            const std::vector<Vec2> diamond = {{c.x, c.y - r}, {c.x + r * 0.8f, c.y}, {c.x, c.y + r}, {c.x - r * 0.8f, c.y}};
            return SdPolygon(p, diamond) - 1.0f;
        }
        default: {
            // Crescent moon.
            const float r = s * 0.48f;
            return std::max(SdCircle(p, c, r), -SdCircle(p, c + Vec2{r * 0.55f, -r * 0.35f}, r * 0.82f));
        }
    }
}

void PaintBlock(Canvas& cv, int colour) {
    const Color base = BlockColour(colour);
    const float w = float(cv.width()), h = float(cv.height());
    const float radius = 14 * w / 68;
    const Vec2 c{w / 2, h / 2 - 1.2f};
    const Vec2 half{w / 2 - 1.5f, h / 2 - 2.6f};
    auto body = [&](Vec2 p) { return SdRoundRect(p, c, half, radius); };
    const float top = c.y - half.y, bottom = c.y + half.y;

    const Color rim = Shade(base, 0.52f);
    const Color light = Lighten(base, 0.42f);
    const Color deep = Color{base.r * 0.80f, base.g * 0.74f, base.b * 0.80f, 1};
    const float rimWidth = 1.6f;

    // Soft drop shadow, kept inside the box.
    cv.Fill([&](Vec2 p) {
        const float d = SdRoundRect(p, c + Vec2{0, 2.2f}, half - Vec2{0.8f, 0.2f}, radius);
        return Ink(WithAlpha(Shade(base, 0.18f), 0.55f), SmoothStep(2.6f, -1.5f, d));
    });

    // Body: darker rim, gradient face with a bevel lit from the top left.
    cv.Fill([&](Vec2 p) {
        const float d = body(p);
        const float cover = cv.Cover(d);
        if (cover <= 0) return Px{};
        const float t = Clamp01((p.y - top) / (bottom - top));
        Color face = Gradient({{0, light}, {0.45f, base}, {1, deep}}, t);
        const Vec2 n = Normal(body, p);
        const float lit = Dot(n, Vec2{-0.45f, -0.89f});
        const float band = SmoothStep(-7.5f, -rimWidth, d);
        face = lit > 0 ? Lighten(face, band * lit * 0.5f) : Mix(face, Shade(deep, 0.8f), band * -lit * 0.45f);
        // A narrow bright line just inside the rim catches the light like a polished edge.
        const float edge = SmoothStep(-rimWidth - 1.6f, -rimWidth - 0.4f, d) * SmoothStep(-rimWidth + 0.2f, -rimWidth - 0.6f, d);
        face = Lighten(face, edge * Clamp01(lit) * 0.55f);
        const Color col = Mix(face, rim, SmoothStep(-rimWidth - 0.5f, -rimWidth + 0.5f, d));
        return Ink(col, cover);
    });

    // Emblem, pressed softly into the face.
    const Vec2 ec{w / 2, c.y + 3.5f};
    const float es = 22 * w / 68;
    cv.Fill([&](Vec2 p) {
        const float d = EmblemDistance(colour, p - Vec2{0, 1.2f}, ec, es) - 0.4f;
        return Ink(WithAlpha(Shade(base, 0.5f), 0.5f), cv.Cover(d));
    });
    cv.Fill([&](Vec2 p) {
        const float d = EmblemDistance(colour, p, ec, es);
        const float t = Clamp01((p.y - (ec.y - es / 2)) / es);
        return Ink(WithAlpha(Lighten(base, Lerp(0.62f, 0.3f, t)), 0.78f), cv.Cover(d));
    });

    // Gloss over the upper part, with a curved lower edge.
    cv.Fill([&](Vec2 p) {
        const float inset = SdRoundRect(p, c, half - Vec2{4.2f, 3.6f}, radius - 3.5f);
        const float arc = SdCircle(p, Vec2{w / 2, top - h * 1.05f}, h * 1.55f);
        const float d = std::max(inset, arc);
        const float t = Clamp01((p.y - top) / (h * 0.5f));
        const float a = Lerp(0.62f, 0.06f, t);
        return Ink(WithAlpha({1, 1, 1, 1}, a), SmoothStep(0.8f, -1.2f, d));
    });

    // Specular glint near the top-left corner.
    cv.Fill([&](Vec2 p) {
        const float d = SdEllipseApprox(p, Vec2{w * 0.25f, top + 6.2f}, Vec2{4.8f, 2.6f});
        return Ink(WithAlpha({1, 1, 1, 1}, 0.85f), SmoothStep(1.2f, -1.6f, d));
    });
}

void PaintStar(Canvas& cv, int colour) {
    const Color base = BlockColour(colour);
    const Vec2 c = cv.centre() + Vec2{0, 1.2f};
    const float s = cv.width() / 48.f;
    const float outer = 17.5f * s, inner = 8.2f * s, round = 1.6f * s;
    const std::vector<Vec2> pts = StarPoints(c, outer - round * 1.6f, inner - round * 0.4f, 5);
    auto star = [&](Vec2 p) { return SdPolygon(p, pts) - round; };
    const float limit = cv.width() * 0.5f;

    // Glow around the edge, faded out before the box ends.
    cv.Fill([&](Vec2 p) {
        const float d = std::max(star(p), 0.f);
        const float fade = SmoothStep(limit, limit - 4.5f, Length(p - cv.centre()));
        const float a = (0.55f * std::exp(-d / 1.8f) + 0.32f * std::exp(-d / 5.f)) * fade;
        return Ink(WithAlpha(Lighten(base, 0.4f), a));
    });
    // Faceted body: each arm lit on one side, darker on the other, rim around.
    cv.Fill([&](Vec2 p) {
        const float d = star(p);
        const float cover = cv.Cover(d);
        if (cover <= 0) return Px{};
        const Vec2 q = p - c;
        float ang = std::atan2(q.y, q.x) + kPi / 2;  // 0 at the top tip
        ang = std::fmod(ang + 4 * kPi, 2 * kPi);
        const int facet = int(std::floor(ang / (kPi / 5)));
        const float r = Length(q) / outer;
        Color col = Mix(Lighten(base, 0.4f), base, SmoothStep(0.05f, 0.7f, r));
        col = facet % 2 == 0 ? Lighten(col, 0.2f) : Shade(col, 0.82f);
        col = Mix(col, Lighten(base, 0.75f), SmoothStep(-2.2f, -1.2f, d) * SmoothStep(-0.6f, -1.2f, d) * 0.7f);
        col = Mix(col, Shade(base, 0.6f), SmoothStep(-0.9f, -0.1f, d));
        return Ink(col, cover);
    });
    // A glint on the upper-left arm.
    cv.Fill([&](Vec2 p) {
        const float d = SdEllipseApprox(p, c + Vec2{-4.5f * s, -4.8f * s}, Vec2{3.2f * s, 1.9f * s});
        return Ink(WithAlpha({1, 1, 1, 1}, 0.8f), SmoothStep(1.0f, -1.2f, d));
    });
}

// Soft halo that pulses behind a hinted block: brightest just outside the block's outline.
void PaintHintHalo(Canvas& cv) {
    const float w = float(cv.width());
    const Vec2 c = cv.centre();
    const float block = 68.f * w / 78;
    const Vec2 half{block / 2 - 2, block / 2 - 2};
    cv.Fill([&](Vec2 p) {
        const float d = SdRoundRect(p, c, half, 15);
        const float margin = w / 2 - half.x;
        float a;
        if (d > 0)
            a = std::exp(-(d * d) / (2 * 2.6f * 2.6f)) * SmoothStep(margin, margin - 2.5f, d);
        else
            a = Lerp(0.45f, 1.f, std::exp(d / 3.5f));
        return Ink(WithAlpha({1, 1, 1, 1}, a));
    });
}

// White flash over a block as it appears: full at the middle, soft at the edge.
void PaintBlockFlash(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    const Vec2 c = cv.centre();
    cv.Fill([&](Vec2 p) {
        const float d = SdRoundRect(p, c, {w / 2 - 1.5f, h / 2 - 1.5f}, 14);
        const float edge = SmoothStep(0.5f, -6.f, d);
        const float centre = 1 - 0.25f * SmoothStep(0, w * 0.55f, Length(p - c));
        return Ink(WithAlpha({1, 1, 1, 1}, edge * centre));
    });
}

}  // namespace

void AddBlockArt(Painters& out) {
    for (int k = 0; k < kBlockColours; ++k) {
        out.Add("cube" + std::to_string(k + 1), [k](Canvas& cv) { PaintBlock(cv, k); });
        out.Add("cube_star" + std::to_string(k + 1), [k](Canvas& cv) { PaintStar(cv, k); });
    }
    out.Add("cube_bg", PaintHintHalo);
    out.Add("cube_light", PaintBlockFlash);
}

}  // namespace artgen
