// The how-to-play pages' own pieces: a tapping hand, an arrow, the target flag, the finish check,
// the bonus bar, the score meter, page dots and the question-mark glyph. The pages lay them out
// with the game's own blocks and icons, so what they show looks like what the player will see;
// the pieces stay small because the atlas is nearly full. No words: every text on those pages
// is a label, so it follows the language.
#include <string>
#include <vector>

#include "tools/artgen/Layers.h"
#include "tools/artgen/Painters.h"
#include "tools/artgen/Shapes.h"

namespace artgen {

namespace {

// Every shape below is designed in a box of `design` pixels and scaled to the canvas.
template <class Sd>
auto Scaled(Sd sd, float design, const Canvas& cv) {
    const float k = float(cv.width()) / design;
    return [sd, k](Vec2 p) { return sd(p * (1 / k)) * k; };
}

// The glossy sticker look of the game's coloured icons: outline, a top-to-bottom gradient, a gloss
// over the upper half.
template <class Sd>
void PaintSticker(Canvas& cv, const Sd& sd, Color base, Color outline, float outlineWidth, float top, float bottom) {
    const Color light = Lighten(base, 0.45f), deep = Shade(base, 0.7f);
    const float h = bottom - top;
    cv.Fill([&](Vec2 p) {
        const float d = sd(p);
        if (d > outlineWidth + 1) return Px{};
        const float t = Clamp01((p.y - top) / h);
        Color face = t < 0.5f ? Mix(light, base, t * 2) : Mix(base, deep, t * 2 - 1);
        face = Mix(face, Shade(deep, 0.9f), 0.5f * SmoothStep(-h * 0.1f, 0.f, d));
        const float gloss = 0.4f * SmoothStep(0.5f, 0.42f, t) * SmoothStep(-h * 0.06f + 0.6f, -h * 0.06f - 0.6f, d);
        face = Mix(face, kWhite, gloss);
        return Over(Ink(face, cv.Cover(d)), Ink(outline, cv.Cover(d - outlineWidth)));
    });
}

// ---- The hand that taps (64 x 80 design box, fingertip near the top left).

float SdHand(Vec2 p) {
    auto capsule = [&](Vec2 a, Vec2 b, float r) { return SdSegment(p, a, b) - r; };
    float d = capsule({24, 11}, {25, 42}, 7.5f);                          // the pointing finger
    d = SmoothMin(d, SdRoundRect(p, {35, 55}, {16, 15}, 9), 3);           // palm
    d = SmoothMin(d, capsule({36, 41}, {37, 47}, 6.5f), 1.5f);            // folded fingers
    d = SmoothMin(d, capsule({46, 43}, {47, 49}, 6), 1.5f);
    d = SmoothMin(d, capsule({15, 53}, {10, 44}, 5.8f), 2.5f);           // thumb
    return std::min(d, SdRoundRect(p, {36, 74}, {14, 5}, 2.5f));         // cuff
}

void PaintHand(Canvas& cv) {
    const auto sd = Scaled(SdHand, 64, cv);
    const float k = cv.width() / 64.f;
    Shadow(cv, sd, {2 * k, 3 * k}, 2.5f * k, 0.45f);
    const Color skin = Rgb(255, 226, 196), skinDeep = Rgb(238, 180, 140);
    cv.Fill([&](Vec2 p) {
        const float d = sd(p);
        if (d > 4 * k) return Px{};
        const float t = Clamp01(p.y / cv.height());
        Color face = Mix(skin, skinDeep, SmoothStep(0.2f, 1.f, t));
        face = Mix(face, skinDeep, 0.6f * SmoothStep(-3 * k, 0.f, d));
        // The cuff is a white sleeve.
        if (p.y > 68.5f * k) face = Mix(kWhite, Rgb(200, 210, 240), Clamp01((p.y / k - 69) / 10));
        // Knuckle creases between the folded fingers.
        const float crease = std::min(SdSegment(p * (1 / k), {30.5f, 40}, {31, 47}), SdSegment(p * (1 / k), {41.5f, 42}, {42, 49}));
        face = Mix(face, kBrown, 0.55f * SmoothStep(1.2f, 0.3f, crease));
        return Over(Ink(face, cv.Cover(d)), Ink(kBrown, cv.Cover(d - 2.4f * k)));
    });
    // The fingernail catches the light.
    cv.Fill([&](Vec2 p) {
        const float d = SdRoundRect(p * (1 / k), {24.2f, 12}, {3.6f, 4.2f}, 3.5f) * k;
        return Ink(WithAlpha(kWhite, 0.75f), cv.Cover(d));
    });
}

// ---- A fat gold arrow pointing right (64 x 48): "and then".

float SdArrow(Vec2 p) {
    const float shaft = SdRoundRect(p, {22, 24}, {16, 7.5f}, 3);
    const float head = SdPolygon(p, {{34, 6}, {58, 24}, {34, 42}}) - 2.5f;
    return SmoothMin(shaft, head, 2);
}

void PaintArrow(Canvas& cv) {
    const auto sd = Scaled(SdArrow, 64, cv);
    const float k = cv.width() / 64.f;
    Shadow(cv, sd, {0, 2.5f * k}, 2 * k, 0.5f);
    PaintSticker(cv, sd, kGold, kBrown, 2.4f * k, 4 * k, 44 * k);
}

// ---- The level's target: a flag on a pole (60 x 76).

void PaintFlag(Canvas& cv) {
    const float k = cv.width() / 60.f;
    auto pole = [k](Vec2 p) { return SdSegment(p * (1 / k), {15, 12}, {15, 70}) * k - 2.6f * k; };
    auto cloth = [k](Vec2 p) {
        const Vec2 q = p * (1 / k);
        // A pennant with a little wave in its lower edge.
        const float wave = 2.2f * std::sin((q.x - 17) * 0.18f);
        return (SdPolygon(q + Vec2{0, -wave * Clamp01((q.x - 17) / 38)}, {{17, 11}, {55, 24}, {17, 39}}) - 1.5f) * k;
    };
    Shadow(cv, [&](Vec2 p) { return std::min(pole(p), cloth(p)); }, {1.5f * k, 2.5f * k}, 2 * k, 0.45f);
    // Pole: brass.
    cv.Fill([&](Vec2 p) {
        const float d = pole(p);
        if (d > 3 * k) return Px{};
        const float across = Clamp01((p.x / k - 12.4f) / 5.2f);
        const Color c = Mix(Rgb(255, 236, 170), Rgb(170, 110, 30), across);
        return Over(Ink(c, cv.Cover(d)), Ink(kBrown, cv.Cover(d - 1.8f * k)));
    });
    PaintSticker(cv, cloth, Rgb(236, 58, 72), kBrown, 2.2f * k, 11 * k, 40 * k);
    // Gold knob and a small star on the cloth.
    const Vec2 knob{15 * k, 9 * k};
    PaintSticker(cv, [&](Vec2 p) { return SdCircle(p, knob, 4.6f * k); }, kGold, kBrown, 1.8f * k, 4.4f * k, 13.6f * k);
    const std::vector<Vec2> star = StarPoints({29 * k, 25 * k}, 6.8f * k, 3 * k, 5);
    cv.Fill([&](Vec2 p) { return Ink(Rgb(255, 244, 190), cv.Cover(SdPolygon(p, star))); });
    // The foot it stands on.
    cv.Fill([&](Vec2 p) {
        const float d = SdEllipseApprox(p, {15 * k, 71 * k}, {9 * k, 3.2f * k});
        return Ink(WithAlpha(kShadow, 0.35f), SmoothStep(1.5f * k, -1.5f * k, d));
    });
}

// ---- The level is over: a green round badge with a check (60 x 60).

void PaintCheck(Canvas& cv) {
    const float k = cv.width() / 60.f;
    const Vec2 c = cv.centre() + Vec2{0, -1 * k};
    auto disc = [&](Vec2 p) { return SdCircle(p, c, 25 * k); };
    Shadow(cv, disc, {0, 2.5f * k}, 2 * k, 0.5f);
    PaintSticker(cv, disc, Rgb(80, 196, 60), Rgb(20, 80, 24), 2.4f * k, 4 * k, 54 * k);
    const std::vector<Vec2> tick = {{17 * k, 30 * k}, {26 * k, 39 * k}, {43 * k, 20 * k}};
    auto mark = [&](Vec2 p) { return SdPath(p, tick) - 4.2f * k; };
    Shadow(cv, mark, {0, 1.5f * k}, 1.2f * k, 0.35f);
    cv.Fill([&](Vec2 p) { return Ink(kWhite, cv.Cover(mark(p))); });
}

// ---- The level-end bonus as a gold bar (56 x 160). Drawn at any height: the corners are
// small so that a short bar still looks like one.

void PaintBar(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    auto body = [&](Vec2 p) { return SdRoundRect(p, {w / 2, h / 2}, {w / 2 - 3, h / 2 - 3}, 6); };
    cv.Fill([&](Vec2 p) {
        const float d = body(p);
        if (d > 3) return Px{};
        // Lit from the left, like a gold ingot.
        const float across = Clamp01(p.x / w);
        Color face = across < 0.35f ? Mix(kGoldLight, kGold, across / 0.35f) : Mix(kGold, kGoldDeep, (across - 0.35f) / 0.65f);
        face = Mix(face, kWhite, 0.35f * SmoothStep(0.3f, 0.18f, std::abs(across - 0.24f)) * SmoothStep(-2, -4, d));
        return Over(Ink(face, cv.Cover(d)), Ink(kBrown, cv.Cover(d - 2.2f)));
    });
}

// ---- The score meter, full (320 x 40): the level's target reached.

void PaintMeter(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    const Vec2 c{w / 2, h / 2};
    auto frame = [&](Vec2 p) { return SdRoundRect(p, c, {w / 2 - 2, h / 2 - 2}, h / 2 - 2); };
    auto fill = [&](Vec2 p) { return SdRoundRect(p, c, {w / 2 - 7, h / 2 - 7}, h / 2 - 7); };
    cv.Fill([&](Vec2 p) {
        const float d = frame(p);
        const float t = Clamp01(p.y / h);
        const Color well = Mix(Rgb(20, 12, 50), Rgb(46, 34, 110), t);
        return Over(Ink(well, cv.Cover(d)), Ink(Rgb(180, 150, 255), cv.Cover(d - 2)));
    });
    cv.Fill([&](Vec2 p) {
        const float d = fill(p);
        if (d > 1) return Px{};
        const float along = Clamp01(p.x / w), t = Clamp01((p.y - 7) / (h - 14));
        Color face = Mix(Rgb(96, 206, 48), kGold, SmoothStep(0.25f, 0.95f, along));
        face = Mix(Lighten(face, 0.45f), Shade(face, 0.8f), t);
        face = Mix(face, kWhite, 0.45f * SmoothStep(0.45f, 0.2f, t) * SmoothStep(-1, -3, d));
        return Ink(face, cv.Cover(d));
    });
    Glitter(cv, {w - 24, h / 2 - 2}, 14, kWhite, 0.9f);
    Glitter(cv, {w * 0.55f, h / 2 - 5}, 7, kWhite, 0.6f);
}

// ---- Page dots (24 x 24): the shown page in gold, the others faint.

void PaintDot(Canvas& cv, bool on) {
    const Vec2 c = cv.centre();
    const float r = cv.width() * (on ? 0.36f : 0.27f);
    auto disc = [&](Vec2 p) { return SdCircle(p, c, r); };
    if (on) {
        cv.Fill([&](Vec2 p) { return Ink(WithAlpha(kGold, 0.45f), SmoothStep(cv.width() * 0.5f, r, Length(p - c))); });
        PaintSticker(cv, disc, kGold, kBrown, 1.6f, c.y - r, c.y + r);
    } else {
        cv.Fill([&](Vec2 p) { return Ink(WithAlpha(Rgb(200, 190, 255), 0.55f), cv.Cover(disc(p))); });
    }
}

// ---- The pause popup's how-to-play button glyph (56 x 56 design box): a question mark.

float SdQuestion(Vec2 p) {
    std::vector<Vec2> hook;
    const Vec2 c{28, 20};
    const float r = 10.5f;
    for (int i = 0; i <= 24; ++i) {
        const float a = kPi * 1.08f + (kPi * 1.35f) * float(i) / 24;  // from the left, over the top, to the lower right
        hook.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    hook.push_back({28, 34});
    hook.push_back({28, 37});
    return std::min(SdPath(p, hook) - 4.2f, SdCircle(p, {28, 47}, 4.8f));
}

}  // namespace

void AddHelpArt(Painters& out) {
    out.Add("help_hand", PaintHand);
    out.Add("help_arrow", PaintArrow);
    out.Add("help_flag", PaintFlag);
    out.Add("help_check", PaintCheck);
    out.Add("help_bar", PaintBar);
    out.Add("help_meter", PaintMeter);
    out.Add("help_dot_on", [](Canvas& cv) { PaintDot(cv, true); });
    out.Add("help_dot_off", [](Canvas& cv) { PaintDot(cv, false); });
    out.Add("icon_help", [](Canvas& cv) {
        const float k = cv.width() / 56.f;
        PaintWhiteGlyph(cv, Scaled(SdQuestion, 56, cv), 8 * k, 52 * k, cv.width() / 56.f);
    });
}

}  // namespace artgen
