// The game screen's backdrop and the panel behind the board.
#include <vector>

#include "tools/artgen/Noise.h"
#include "tools/artgen/Painters.h"
#include "tools/artgen/Shapes.h"

namespace artgen {

namespace {

// Where the board sits on the 720 x 1280 screen (pixels from the top left): a 700 square
// centred 96 below the middle.
struct BoardArea {
    float x0, y0, x1, y1;
    bool Contains(Vec2 p, float margin) const {
        return p.x > x0 - margin && p.x < x1 + margin && p.y > y0 - margin && p.y < y1 + margin;
    }
    float Distance(Vec2 p) const {
        return SdRoundRect(p, {(x0 + x1) / 2, (y0 + y1) / 2}, {(x1 - x0) / 2, (y1 - y0) / 2}, 30);
    }
};
BoardArea BoardOn(float w, float h) {
    const float side = 700 * w / 720, cx = w / 2, cy = h / 2 + 96 * h / 1280;
    return {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
}

void PaintBackdrop(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    const BoardArea board = BoardOn(w, h);
    const Vec2 boardCentre{(board.x0 + board.x1) / 2, (board.y0 + board.y1) / 2};
    const std::vector<Stop> sky = {{0.00f, Rgb(10, 9, 38)},   {0.22f, Rgb(24, 18, 72)},  {0.50f, Rgb(46, 28, 104)},
                                   {0.72f, Rgb(58, 34, 116)}, {0.88f, Rgb(36, 58, 120)}, {1.00f, Rgb(18, 92, 118)}};
    const Color pink = Rgb(214, 92, 196), teal = Rgb(40, 190, 200);

    // Sky, nebula haze away from the board, a soft light behind the board, darker corners.
    cv.Fill([&](Vec2 p) {
        Color c = Gradient(sky, p.y / h);
        const float calm = 1 - 0.8f * SmoothStep(40, -20, board.Distance(p));
        // Domain-warped noise gives wisps rather than blobs.
        const float wx = Fbm(p.x / 300, p.y / 300, 41, 3), wy = Fbm(p.x / 300 + 5, p.y / 300, 43, 3);
        const float n1 = Fbm(p.x / 240 + wx * 1.8f, p.y / 240 + wy * 1.8f, 3);
        const float n2 = Fbm(p.x / 200 + wy * 1.5f, p.y / 200 + wx * 1.5f, 8);
        c = Mix(c, pink, SmoothStep(0.45f, 0.85f, n1) * calm * 0.22f * (1 - p.y / h));
        c = Mix(c, teal, SmoothStep(0.5f, 0.85f, n2) * calm * 0.18f * (p.y / h));
        const float glow = std::exp(-Dot(p - boardCentre, p - boardCentre) / (2 * 380.f * 380.f));
        c = Mix(c, Rgb(84, 64, 160), glow * 0.22f);
        const Vec2 q{(p.x / w - 0.5f) * 2, (p.y / h - 0.5f) * 2};
        c = Shade(c, 1 - 0.28f * SmoothStep(0.6f, 1.6f, Length(q)));
        return Ink(c);
    });

    // Bokeh: big soft discs of light, brighter at the rim, above and below the board.
    Rng rng(21);
    const Color bokehTints[3] = {Rgb(190, 150, 255), Rgb(255, 130, 210), Rgb(110, 220, 235)};
    for (int k = 0; k < 26; ++k) {
        const float r = k % 4 == 0 ? rng.Range(50, 80) : rng.Range(10, 40);
        Vec2 c{rng.Range(-20, w + 20), 0};
        const bool above = k % 3 != 2;
        c.y = above ? rng.Range(-20, board.y0 - 10) : rng.Range(board.y1 + 25, h + 20);
        const Color tint = bokehTints[k % 3];
        const float strength = rng.Range(0.035f, 0.1f);
        cv.FillRect(c.x - r - 2, c.y - r - 2, c.x + r + 2, c.y + r + 2, [&](Vec2 p) {
            const float d = SdCircle(p, c, r);
            const float disc = SmoothStep(1.5f, -1.5f, d) * (0.6f + 0.4f * SmoothStep(-r * 0.7f, 0, d));
            const float calm = board.Contains(p, 0) ? 0.f : 1.f;
            return Ink(WithAlpha(tint, disc * strength * calm));
        }, Blend::Add);
    }

    // Stars: many faint dots, a few with glints; very few over the board.
    for (int k = 0; k < 420; ++k) {
        const Vec2 c{rng.Range(0, w), rng.Range(0, h)};
        const float bright = rng.Range(0.25f, 1.f);
        const float size = rng.Range(0.5f, 1.4f);
        const bool glint = rng.Next() < 0.06f;
        if (board.Contains(c, 20) && rng.Next() < 0.9f) continue;
        const float dim = board.Contains(c, 20) ? 0.35f : 1.f;
        const float warm = rng.Next();
        const Color col = warm < 0.2f ? Rgb(255, 226, 200) : warm < 0.5f ? Rgb(200, 220, 255) : Rgb(255, 255, 255);
        const float reach = glint ? 9.f : 3.f;
        cv.FillRect(c.x - reach, c.y - reach, c.x + reach, c.y + reach, [&](Vec2 p) {
            const float d = Length(p - c);
            float a = std::exp(-(d * d) / (size * size)) * bright;
            if (glint) a = std::max(a, Sparkle(p - c, 8.f) * bright * 0.9f);
            return Ink(WithAlpha(col, a * dim));
        }, Blend::Add);
    }

    // Rolling hills at the foot of the screen, two layers for depth.
    auto ridge = [&](float x, float base, float amp, float phase) {
        return base - amp * (0.55f * std::sin(x / w * 5.1f + phase) + 0.3f * std::sin(x / w * 11.3f + phase * 2.1f) +
                             0.15f * std::sin(x / w * 23.f + phase * 0.7f));
    };
    cv.FillRect(0, h - 200, w, h, [&](Vec2 p) {
        const float back = ridge(p.x, h - 95, 30, 1.3f), front = ridge(p.x, h - 52, 22, 4.2f);
        const Px haze = Ink(WithAlpha(Rgb(60, 170, 190), 0.22f * SmoothStep(back - 50, back, p.y) * SmoothStep(back + 2, back, p.y)));
        const Px far = Ink(WithAlpha(Mix(Rgb(26, 78, 118), Rgb(16, 50, 90), Clamp01((p.y - back) / 80)), 0.9f),
                           cv.Cover(back - p.y));
        const Px near = Ink(Mix(Rgb(12, 40, 72), Rgb(8, 22, 48), Clamp01((p.y - front) / 50)), cv.Cover(front - p.y));
        return Over(near, Over(far, haze));
    });
}

// Translucent dark panel with a light border; faint tiles mark the 10 x 10 cells.
void PaintBoardPanel(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    const Vec2 c = cv.centre();
    const float radius = 30 * w / 716;
    const Vec2 half{w / 2 - 3, h / 2 - 3};
    const float cell = (w - 16) / 10, inset = 8;
    cv.Fill([&](Vec2 p) {
        const float d = SdRoundRect(p, c, half, radius);
        const float t = p.y / h;
        // Soft light outside the border.
        const Px glow = Ink(WithAlpha(Rgb(176, 156, 255), 0.35f * std::exp(-std::max(d, 0.f) / 1.6f)),
                            SmoothStep(3, 0, d) * SmoothStep(-1, 0.5f, d));
        Px fill = Ink(Mix(Rgb(22, 16, 58, 0.62f), Rgb(10, 8, 32, 0.72f), t), cv.Cover(d));
        // A darker band under the top edge makes the panel read as recessed.
        fill = Over(Ink(WithAlpha(Rgb(4, 2, 16), 0.3f * SmoothStep(-18, -3, d) * (1 - t)), cv.Cover(d)), fill);
        // Cell tiles.
        const float gx = (p.x - inset) / cell, gy = (p.y - inset) / cell;
        if (gx >= 0 && gy >= 0 && gx < 10 && gy < 10) {
            const int ix = int(gx), iy = int(gy);
            const Vec2 cc{inset + (ix + 0.5f) * cell, inset + (iy + 0.5f) * cell};
            const float td = SdRoundRect(p, cc, {cell / 2 - 2.5f, cell / 2 - 2.5f}, 11);
            const float a = (ix + iy) % 2 == 0 ? 0.06f : 0.035f;
            fill = Over(Ink(WithAlpha(Rgb(180, 170, 255), a), cv.Cover(td)), fill);
        }
        // Border: a bright line with a faint second line inside it.
        const Color line = Mix(Rgb(228, 220, 255, 0.95f), Rgb(150, 128, 236, 0.7f), t);
        const float ring = std::abs(d + 1.5f) - 1.3f;
        const Px border = Ink(line, cv.Cover(ring));
        const Px inner = Ink(WithAlpha(Rgb(200, 190, 255), 0.18f), cv.Cover(std::abs(d + 5.5f) - 0.5f));
        return Over(border, Over(inner, Over(fill, glow)));
    });
}

}  // namespace

void AddSceneryArt(Painters& out) {
    out.Add("bg_game", PaintBackdrop);
    out.Add("board_panel", PaintBoardPanel);
}

}  // namespace artgen
