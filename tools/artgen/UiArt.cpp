// Screens and popups: panels, the HUD backdrop, the logo, buttons, icons, item badges and
// markers, result banners and the gift box. Labels and numbers are drawn over most of these at
// run time, so their middles stay plain; only the logo and the result banners carry words.
#include <string>
#include <vector>

#include "tools/artgen/Field.h"
#include "tools/artgen/Font.h"
#include "tools/artgen/Layers.h"
#include "tools/artgen/Noise.h"
#include "tools/artgen/Painters.h"
#include "tools/artgen/Palette.h"
#include "tools/artgen/Shapes.h"

namespace artgen {

namespace {

// Three-stop gradient that builds no stop list per sample.
Color Tri(Color a, Color b, Color c, float t) { return t < 0.5f ? Mix(a, b, t * 2) : Mix(b, c, t * 2 - 1); }

// The half-side is r, so the box is 2r wide and holds a circle of that radius. Outlines, glows and
// tilted corners need a larger r than the shape itself, because what is painted through the box
// ends at its border.
Box Around(Vec2 c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }

// Arc of radius r round c, `half` radians either side of direction `dir`, 2w thick, round ends.
float SdArc(Vec2 p, Vec2 c, float r, float dir, float half, float w) {
    // Turning by -dir lays the arc's middle direction on the +x axis, and the absolute value then
    // folds the lower half onto the upper one, so a single end point stands for both ends. The
    // fold also keeps the angle below between 0 and pi, which is why `half` may exceed a right
    // angle, as it does in SdRestart.
    Vec2 q = Rotate(p - c, -dir);
    q.y = std::abs(q.y);
    // Inside the angular span the nearest point is on the circle itself, so the distance is purely
    // radial. Beyond it the nearest point is the arc's end, and measuring from that single point
    // gives the round cap.
    if (std::atan2(q.y, q.x) < half) return std::abs(Length(q) - r) - w;
    return Length(q - Vec2{std::cos(half) * r, std::sin(half) * r}) - w;
}

// Samples a cubic curve at n + 1 points, both ends included, for use as a polyline. Since t is i /
// n, n must be at least 1; the callers pass 16 and 24, which cuts the curve into that many
// straight pieces.
std::vector<Vec2> Bezier(Vec2 a, Vec2 b, Vec2 c, Vec2 d, int n) {
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n), u = 1 - t;
        out.push_back(a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t));
    }
    return out;
}

// A shape designed in a `design`-pixel box, drawn `size` pixels wide with its box's corner at `at`.
template <class Sd>
auto Placed(Sd sd, Vec2 at, float design, float size) {
    // The point is scaled down into the design box and the result scaled back up, so the field
    // still measures sprite pixels and edge widths stay right. With a 60 box drawn 120 wide, k is
    // 2: sprite point (120, 60) is looked up at (60, 30), and a design distance of 3 comes back as
    // 6. The returned lambda holds copies because it outlives this call.
    const float k = size / design;
    return [sd, at, k](Vec2 p) { return sd((p - at) * (1 / k)) * k; };
}

// ---- Layers shared by the pictures below.

// A glossy coloured part, the sticker look of the coloured icons: outline, a top-to-bottom
// gradient that darkens towards the edge, and a gloss over the upper half.
struct Candy {
    // The outline width is measured outwards from the shape's edge in sprite pixels, so it adds to
    // the picture's size. The gloss is the white's peak strength, reached at the top of the shape.
    Color light, base, deep, outline;
    float outlineWidth = 2, gloss = 0.45f;
};
// Derives the light and deep shades from one base colour so that parts made this way share the
// same contrast. Callers that need other relations, such as the bomb's metal cap, fill in a Candy
// by hand.
Candy CandyOf(Color base, Color outline, float outlineWidth, float gloss = 0.45f) {
    return {Lighten(base, 0.45f), base, Shade(base, 0.7f), outline, outlineWidth, gloss};
}

// The values top and bottom only set where the gradient starts and ends; they do not clip, and
// colours beyond them stay at the end shade. The box b is what limits the painted area, so it has
// to hold the outline as well. Bottom must lie below top, since the height is a divisor.
template <class Sd>
void PaintCandy(Canvas& cv, const Sd& sd, float top, float bottom, const Candy& c, Box b) {
    const float h = bottom - top;
    const float inset = std::max(1.2f, h * 0.07f);
    cv.FillRect(b.x0, b.y0, b.x1, b.y1, [&](Vec2 p) {
        const float d = sd(p);
        // Skips samples that neither the face nor the outline can reach. The extra pixel keeps the
        // soft outer edge of the outline from being cut off.
        if (d > c.outlineWidth + 1) return Px{};
        const float t = Clamp01((p.y - top) / h);
        Color face = Tri(c.light, c.base, c.deep, t);
        face = Mix(face, Shade(c.deep, 0.9f), 0.5f * SmoothStep(-inset * 1.6f, 0.f, d));
        // SmoothStep with its edges swapped falls instead of rising: the middle factor is 1 up to
        // t = 0.45 and 0 from t = 0.5, which gives the gloss its crisp lower border. At t = 0.25 a
        // gloss of 0.45 is scaled by Lerp(1, 0.3, 0.5) = 0.65, so about 0.29 of white is mixed in.
        // The last factor holds the gloss back from the edge by the inset.
        const float gloss = c.gloss * Lerp(1.f, 0.3f, Clamp01(t * 2)) * SmoothStep(0.5f, 0.45f, t) *
                            SmoothStep(-inset + 0.6f, -inset - 0.6f, d);
        face = Mix(face, kWhite, gloss);
        // The outline is a slightly larger filled shape under the face, not a ring beside it, so
        // no background can shine through the seam between the two.
        return Over(Ink(face, cv.Cover(d)), Ink(c.outline, cv.Cover(d - c.outlineWidth)));
    });
}

// ---- Buttons.

struct ButtonLook {
    // The ring colours matter only when ring is above 0, and a glintSize with x of 0 leaves the
    // glint out. The glint is given in canvas pixels, not relative to the face, so a caller that
    // moves the face has to move the glint too.
    Color base;
    float lip;       // how much of the darker side shows under the face
    float ring = 0;  // bezel just inside the face's edge, 0 for none
    Color ringLight = kGoldLight, ringMid = kGold, ringDeep = kGoldDeep;
    float gloss = 0.5f;
    Vec2 glint{}, glintSize{};  // a small white highlight on the gloss
};

// Soft shadow, dark outline round face and side, the darker side below the face, a bevelled
// gradient face (in a bezel when asked), gloss on the upper half, a glint, and a faint
// reflected light inside the lower edge.
template <class Sd>
void PaintButton(Canvas& cv, const Sd& face, float top, float bottom, const ButtonLook& b) {
    // The passes are stacked from back to front: shadow, side with outline, face, gloss, reflected
    // light, glint. Changing their order would hide the earlier ones. Here top and bottom are
    // those of the face alone; the lip, the outline and the shadow need further room below it in
    // the canvas.
    const float h = bottom - top, outline = 2.2f;
    // The side is just a second copy of the face moved down by the lip, joined by taking the
    // smaller distance. This suits lips that are small against the face: for a circle of radius 46
    // and a lip of 7 the waist between the copies is only about 0.13 pixels narrower than the
    // circle. A large lip would show a notch.
    auto body = [&](Vec2 p) { return std::min(face(p), face(p - Vec2{0, b.lip})); };
    const Color dark = Mix(Shade(b.base, 0.3f), kNight, 0.5f);
    const Color light = Lighten(b.base, 0.4f), deep = Shade(b.base, 0.78f);
    cv.Fill([&](Vec2 p) {
        const float d = body(p - Vec2{0, 2.5f}) - outline;
        return Ink(WithAlpha(kShadow, 0.5f), SmoothStep(2.5f, -2.5f, d));
    });
    cv.Fill([&](Vec2 p) {
        const float d = body(p);
        if (d > outline + 1) return Px{};
        const Color side = Mix(Shade(b.base, 0.62f), Shade(b.base, 0.42f), SmoothStep(bottom - 4, bottom + b.lip, p.y));
        return Over(Ink(side, cv.Cover(d)), Ink(dark, cv.Cover(d - outline)));
    });
    cv.Fill([&](Vec2 p) {
        const float d = face(p);
        if (d > 1) return Px{};
        const float t = Clamp01((p.y - top) / h);
        // The light direction points up and to the left, as y grows downwards, and is close to
        // unit length. The product with the outward normal therefore runs from about 1 on edges
        // facing the light to about -1 on those facing away, and the branches below use its sign
        // to choose between lightening and darkening.
        const float lit = Dot(Normal(face, p), Vec2{-0.45f, -0.89f});
        // Distance measured from the inner edge of the bezel: positive within the bezel, negative
        // on the coloured face. With no ring it equals d, so the same bevel code serves both kinds
        // of button.
        const float inner = d + b.ring;
        Color col = Tri(light, b.base, deep, t);
        const float band = SmoothStep(-7.f, -1.f, inner);
        col = lit > 0 ? Lighten(col, band * lit * 0.4f) : Mix(col, Shade(deep, 0.85f), band * -lit * 0.45f);
        if (b.ring > 0) {
            Color ring = Tri(b.ringLight, b.ringMid, b.ringDeep, t);
            ring = lit > 0 ? Lighten(ring, lit * 0.4f) : Shade(ring, 1 + lit * 0.15f);
            // The groove is mixed in before the ring, so the ring covers its outer part and only a
            // dark line just inside the bezel remains.
            col = Mix(col, Shade(deep, 0.55f), SmoothStep(-1.8f, -0.2f, inner) * 0.75f);  // groove
            col = Mix(col, ring, SmoothStep(-0.4f, 0.4f, inner));
        }
        col = Mix(col, Shade(deep, 0.7f), 0.55f * SmoothStep(-1.3f, 0.f, d));
        return Ink(col, cv.Cover(d));
    });
    // The gloss area is the face shrunk by this inset and cut off at mid-height; taking the larger
    // of two distances below gives that intersection. A face 80 tall without a ring gets an inset
    // of 80 * 0.07 = 5.6, while small faces fall back to 3 so that the gloss still keeps clear of
    // the rim.
    const float inset = b.ring + std::max(3.f, h * 0.07f), gy = top + h * 0.5f;
    cv.Fill([&](Vec2 p) {
        const float d = std::max(face(p) + inset, p.y - gy);
        if (d > 1.5f) return Px{};
        const float t = Clamp01((p.y - top) / (gy - top));
        return Ink(WithAlpha(kWhite, b.gloss * Lerp(0.85f, 0.18f, t)), SmoothStep(1.f, -1.f, d));
    });
    cv.Fill([&](Vec2 p) {
        const float d = face(p) + b.ring;
        const float t = Clamp01((p.y - top) / h);
        // Three factors shape the reflected light: the first keeps it to the lower part of the
        // face, the other two confine it to a thin band from 6 to 0.8 pixels inside the bezel,
        // strongest between 3 and 2.4.
        const float a = 0.4f * SmoothStep(0.62f, 0.95f, t) * SmoothStep(-6.f, -3.f, d) * SmoothStep(-0.8f, -2.4f, d);
        return Ink(WithAlpha(Lighten(b.base, 0.65f), a));
    });
    // The glint's strength follows the gloss: 0.5 gives an alpha of 0.85 and the pressed look's
    // 0.36 gives about 0.61. A gloss above roughly 0.59 would push this alpha past 1.
    if (b.glintSize.x > 0)
        cv.Fill([&](Vec2 p) {
            const float d = SdEllipseApprox(p, b.glint, b.glintSize);
            return Ink(WithAlpha(kWhite, 0.85f * b.gloss / 0.5f), SmoothStep(1.f, -1.5f, d));
        });
}

// Capsule 300 x 104: face 80 tall over an 8 px side; pressed, it sits 4 px lower and darker.
void PaintCapsule(Canvas& cv, Color base, bool down) {
    const float w = float(cv.width()), h = float(cv.height());
    const float drop = down ? 4.f : 0.f;
    const Vec2 c{w / 2, h * 0.433f + drop}, half{w / 2 - 6, h * 0.385f};
    // The side shrinks by as much as the face drops, so the button's foot stays put. On a 104 tall
    // canvas the face ends near 85 with 8 below it, or near 89 with 4 below it, and both reach 93.
    // Changing only one of the two would make the whole button jump when pressed.
    ButtonLook b{down ? Shade(base, 0.82f) : base, 8 - drop};
    b.gloss = down ? 0.36f : 0.5f;
    // Both offsets are built from half.y, the radius of the round ends, so the glint stays in the
    // left cap whatever the width of the capsule.
    b.glint = {c.x - half.x + half.y * 0.95f, c.y - half.y * 0.55f};
    b.glintSize = {half.y * 0.34f, half.y * 0.13f};
    PaintButton(cv, [&](Vec2 p) { return SdRoundRect(p, c, half, half.y); }, c.y - half.y, c.y + half.y, b);
}

const Color kRoundBlue = Rgb(84, 104, 244);

// Handed back by PaintRoundBase so that the caller can centre an icon on the face as it was really
// drawn, including its scale and any pressed offset.
struct RoundFace {
    Vec2 c;
    float r;
};
// Round base 112 x 112 with a gold bezel; `grey` is the look of a switch that is off.
RoundFace PaintRoundBase(Canvas& cv, bool down, bool grey = false) {
    const float k = cv.width() / 112.f;
    const float drop = down ? 4 * k : 0;
    // Positions are in units of a 112 pixel design, scaled by k. The face spans 4 to 96 vertically
    // with a side of 7 below; pressed it spans 8 to 100 with 3 below, so the foot stays at 103 in
    // both states.
    const RoundFace f{{cv.width() / 2.f, 50 * k + drop}, 46 * k};
    ButtonLook b{grey ? Rgb(132, 138, 166) : kRoundBlue, 7 * k - drop, 5 * k};
    if (grey) b.ringLight = Rgb(246, 246, 252), b.ringMid = Rgb(190, 194, 212), b.ringDeep = Rgb(118, 122, 146);
    // Darkening comes after the base colour is chosen, so it would apply to the grey look just as
    // to the blue one. The bezel keeps its brightness when pressed.
    if (down) b.base = Shade(b.base, 0.82f), b.gloss = 0.36f;
    b.glint = f.c + Vec2{-f.r * 0.42f, -f.r * 0.5f};
    b.glintSize = Vec2{f.r * 0.2f, f.r * 0.1f};
    PaintButton(cv, [&](Vec2 p) { return SdCircle(p, f.c, f.r); }, f.c.y - f.r, f.c.y + f.r, b);
    return f;
}

void PaintClose(Canvas& cv) {
    // These are plain pixels that do not scale with the canvas. The face spans x 7 to 73 and y 4
    // to 70, with 5 more for the side and then the outline and shadow, so a smaller sprite would
    // crop it.
    const Vec2 c{40, 37};
    const float r = 33;
    ButtonLook b{Rgb(238, 58, 66), 5, 3.2f, Rgb(255, 246, 246), Rgb(250, 214, 218), Rgb(206, 150, 160)};
    b.glint = c + Vec2{-r * 0.42f, -r * 0.5f};
    b.glintSize = {r * 0.2f, r * 0.1f};
    PaintButton(cv, [&](Vec2 p) { return SdCircle(p, c, r); }, c.y - r, c.y + r, b);
    auto cross = [&](Vec2 p) {
        // The strokes run 11.5 either way from the centre and are 4.6 thick on each side, so the
        // cross reaches 16.1 pixels up and down. That is where the 16 in the glyph's shading range
        // below comes from; change them together.
        const float a = 11.5f;
        return std::min(SdSegment(p, c + Vec2{-a, -a}, c + Vec2{a, a}), SdSegment(p, c + Vec2{-a, a}, c + Vec2{a, -a})) - 4.6f;
    };
    PaintWhiteGlyph(cv, cross, c.y - 16, c.y + 16, 1);
}

// Red stock badge; the count is drawn over it.
void PaintBadge(Canvas& cv) {
    // Fixed pixels again: the circle spans x 5 to 41 and y 3 to 39, with a 2.5 side below. The
    // centre of the face is (23, 21), which is where a number has to be placed to look centred.
    const Vec2 c{23, 21};
    const float r = 18;
    ButtonLook b{Rgb(240, 48, 62), 2.5f, 2.6f, Rgb(255, 255, 255), Rgb(250, 236, 240), Rgb(214, 190, 200)};
    b.glint = c + Vec2{-r * 0.35f, -r * 0.5f};
    b.glintSize = {r * 0.22f, r * 0.1f};
    b.gloss = 0.42f;
    PaintButton(cv, [&](Vec2 p) { return SdCircle(p, c, r); }, c.y - r, c.y + r, b);
}

// ---- Glass plates: the popups, the HUD and what sits on them.

const Color kGlassTop = Rgb(66, 52, 156), kGlassMid = Rgb(42, 30, 114), kGlassBottom = Rgb(24, 16, 72);

// The bounds steer the gradient, the top glow, the streak and the area of the sheen; the shape
// itself comes from the body field passed beside this. If the two disagree, the picture still has
// the body's outline but its light falls in the wrong place.
struct GlassLook {
    Box bounds;               // of the body
    float rim;                // gold rim width
    float alpha;              // of the glass
    float shadowDrop;
    float innerLine;          // inset of a thin light line, 0 for none
};

// Deep-indigo glass in a gold rim: soft drop shadow, inner shadow under the rim, a light line
// inside it, a glow and a faint diagonal streak over the top.
template <class Sd>
void PaintGlass(Canvas& cv, const Sd& body, const GlassLook& g) {
    const Box& b = g.bounds;
    const float bw = b.x1 - b.x0, bh = b.y1 - b.y0, rimW = g.rim;
    cv.Fill([&](Vec2 p) {
        // The drop serves both as the shadow's offset and as half the width of its soft edge, so a
        // lower shadow is also a softer one. It must be above 0, since SmoothStep divides by the
        // difference of its two edges.
        return Ink(WithAlpha(kShadow, 0.55f), SmoothStep(g.shadowDrop, -g.shadowDrop, body(p - Vec2{0, g.shadowDrop})));
    });
    cv.Fill([&](Vec2 p) {
        const float d = body(p);
        if (d > 2.5f) return Px{};
        const float t = Clamp01((p.y - b.y0) / bh);
        // Zero at the line where rim and glass meet: positive within the rim and negative on the
        // glass. The inner shadow, the light line, the seam and the rim's inner edge are all
        // placed from it, so widening the rim moves them along.
        const float inner = d + rimW;
        Color glass = Tri(kGlassTop, kGlassMid, kGlassBottom, t);
        // The glow is centred on the middle of the top edge. Its vertical reach takes the smaller
        // of two limits, so that a tall narrow panel does not get a glow stretched far down.
        const float gx = (p.x - (b.x0 + b.x1) / 2) / (bw * 0.55f), gy = (p.y - b.y0) / std::min(bh * 0.45f, bw * 0.5f);
        glass = Mix(glass, Rgb(118, 100, 226), 0.3f * std::exp(-(gx * gx + gy * gy)));
        // Both terms are divided by the width, so the streak keeps the same slant whatever the
        // height. Along the top edge it lies between 30% and 52% of the width, and for a tenth of
        // the width further down it shifts 7% of the width to the left.
        const float streak = (p.x - b.x0) / bw + (p.y - b.y0) / bw * 0.7f;
        glass = Mix(glass, Rgb(190, 180, 255), 0.06f * SmoothStep(0.3f, 0.36f, streak) * SmoothStep(0.52f, 0.46f, streak));
        glass = Mix(glass, Rgb(8, 4, 28), 0.45f * SmoothStep(-16.f, 0.f, inner) * (1 - t));
        if (g.innerLine > 0) glass = Mix(glass, Rgb(196, 182, 255), 0.3f * cv.Cover(std::abs(inner + g.innerLine) - 0.6f));
        Px px = Ink(WithAlpha(glass, g.alpha), cv.Cover(inner));
        // Rim: gold, lit from the top left, a dark seam inside, a dark line outside.
        if (inner > -2) {
            // The normal costs four more evaluations of the body field, so it is worked out only
            // for samples on or right next to the rim.
            const float lit = Dot(Normal(body, p), Vec2{-0.45f, -0.89f});
            Color rim = Tri(kGoldLight, kGold, kGoldDeep, t);
            rim = lit > 0 ? Lighten(rim, lit * 0.45f) : Shade(rim, 1 + lit * 0.2f);
            rim = Mix(rim, kWhite, 0.5f * cv.Cover(std::abs(d + rimW * 0.45f) - 0.5f) * Clamp01(lit));
            const Px rimPx = Ink(rim, cv.Cover(d) * SmoothStep(-0.9f, 0.3f, inner));
            const Px seam = Ink(WithAlpha(Shade(kGoldDeep, 0.55f), 0.9f), cv.Cover(std::abs(inner) - 0.7f));
            px = Over(seam, Over(rimPx, px));
        }
        return Over(px, Ink(Rgb(40, 16, 30), cv.Cover(d - 1.6f)));
    });
    // Sheen: a soft light over the top of the glass.
    cv.FillRect(b.x0, b.y0, b.x1, b.y0 + bh * 0.25f, [&](Vec2 p) {
        const float d = body(p) + rimW + 3;
        if (d > 1) return Px{};
        const float t = Clamp01((p.y - b.y0) / bh);
        // The sheen is gone at t = 0.2 while the filled rectangle goes on to 0.25, so the
        // rectangle's lower border never shows as a line across the glass.
        const float a = 0.10f * SmoothStep(0.2f, 0.02f, t) * SmoothStep(0.5f, -1.5f, d);
        return Ink(WithAlpha(Rgb(220, 210, 255), a));
    });
}

void PaintPanel(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    // The margins are fixed pixels, so the same painter fits canvases of different sizes without
    // stretching rim or corners. The body starts 12 from the top and ends 22 from the bottom; the
    // larger gap takes the shadow, which needs 8 of drop plus 8 of softness. For full 44 corners
    // the canvas must be at least 122 tall and 116 wide.
    const Vec2 c{w / 2, h / 2 - 5}, half{w / 2 - 14, h / 2 - 17};
    const float r = 44;
    PaintGlass(cv, [&](Vec2 p) { return SdRoundRect(p, c, half, r); },
               {{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}, 7, 0.9f, 8, 9});
}

// Rounded plate with four block wells in a row and a pointer at the bottom middle.
void PaintColourSelector(Canvas& cv) {
    const float w = float(cv.width());
    const Vec2 c{w / 2, 52}, half{w / 2 - 5, 46};
    // The pointer's base sits 6 pixels inside the plate so that the two shapes overlap before they
    // are blended; its tip lies 15 below the plate's edge, at y = 113, and rounding adds another
    // 1.5.
    const std::vector<Vec2> pointer = {{c.x - 17, c.y + half.y - 6}, {c.x + 17, c.y + half.y - 6}, {c.x, c.y + half.y + 15}};
    auto body = [&](Vec2 p) { return SmoothMin(SdRoundRect(p, c, half, 26), SdPolygon(p, pointer) - 1.5f, 4); };
    // The bounds reach 16 below the plate so that the gradient runs on into the pointer rather
    // than ending at the plate's edge.
    PaintGlass(cv, body, {{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y + 16}, 4, 0.92f, 3, 0});
    cv.Fill([&](Vec2 p) {
        float d = 1e9f;
        // The well centres lie at -129, -43, 43 and 129 from the middle, and with 74 pixel wells
        // this leaves gaps of 12. The row is 332 wide, so a canvas under 342 would let it run out
        // of the plate. Whatever is drawn on the wells at run time has to use the same spacing.
        for (int k = 0; k < 4; ++k) d = std::min(d, SdRoundRect(p, {c.x + (k - 1.5f) * 86, c.y}, {37, 37}, 15));
        if (d > 2) return Px{};
        const Px well = Ink(WithAlpha(Rgb(6, 2, 24), 0.35f), cv.Cover(d));
        const Px lip = Ink(WithAlpha(Rgb(200, 186, 255), 0.25f * SmoothStep(c.y, c.y + 37, p.y)), cv.Cover(std::abs(d + 0.8f) - 0.6f));
        return Over(lip, well);
    });
}

// Top HUD backdrop: dark translucent, its lower edge a shallow curve with a faint light line,
// then a soft fade.
void PaintHudBar(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    cv.Fill([&](Vec2 p) {
        const float u = (p.x - w / 2) / (w / 2);
        // The variable u runs from -1 at the left to 1 at the right, so the edge is a parabola
        // that hangs lowest in the middle. With h = 100 it lies at 76 in the middle and at 68 at
        // both sides.
        const float edge = h - 32 + 8 * (1 - u * u);
        const float t = Clamp01(p.y / edge);
        const float body = Lerp(0.8f, 0.7f, t) * SmoothStep(edge + 1.5f, edge - 1.5f, p.y);
        const float fade = 0.45f * SmoothStep(h, edge, p.y) * (p.y > edge ? 1.f : 0.f);
        Px px = Ink(WithAlpha(Mix(Rgb(6, 4, 26), Rgb(36, 28, 96), t * t), body + fade));
        // The line follows the curve 3 pixels above it and loses strength towards the sides, where
        // a fifth of it is left.
        const float line = cv.Cover(std::abs(p.y - edge + 3) - 0.8f) * (1 - u * u * 0.8f);
        return Over(Ink(WithAlpha(Rgb(176, 156, 255), 0.32f), line), px);
    });
}

// A dark recessed plate behind a number: darker at the top, a light rim at the bottom.
void PaintHudPlate(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    const Vec2 c{w / 2, h / 2 - 1}, half{w / 2 - 3, h / 2 - 4};
    const float r = half.y;
    cv.Fill([&](Vec2 p) {
        const float d = SdRoundRect(p, c, half, r);
        const float t = Clamp01((p.y - (c.y - half.y)) / (2 * half.y));
        Px px = Ink(WithAlpha(Mix(Rgb(6, 4, 22), Rgb(20, 14, 56), t), 0.66f), cv.Cover(d));
        px = Over(Ink(WithAlpha(Rgb(0, 0, 10), 0.35f * SmoothStep(-9.f, 0.f, d) * (1 - t)), cv.Cover(d)), px);
        const Color rim = Mix(Rgb(120, 100, 220, 0.45f), Rgb(206, 192, 255, 0.9f), SmoothStep(0.3f, 1.f, t));
        px = Over(Ink(rim, cv.Cover(std::abs(d + 1) - 0.9f)), px);
        // The glow is limited to the outside because the plate above it is translucent; a glow
        // running on underneath would brighten the area that has to stay dark.
        const float glow = d > 0 ? 0.25f * std::exp(-d / 1.5f) : 0.f;
        return Over(px, Ink(WithAlpha(Rgb(150, 130, 255), glow)));
    });
}

// Dark pill with a thin gold rim, for a price.
void PaintPriceTag(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    const Vec2 c{w / 2, h / 2 - 1.5f}, half{w / 2 - 3, h / 2 - 4.5f};
    auto body = [&](Vec2 p) { return SdRoundRect(p, c, half, half.y); };
    PaintGlass(cv, body, {{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}, 2.6f, 0.9f, 2, 0});
}

// ---- Icons, each designed in its own box (pixels of that box).

float SdPause(Vec2 q) {
    // The bars are centred 9.5 either side of x = 28, the middle of a 56 box, not a 60 box like
    // the other icons here. They run from y 11.5 to 43.5, which the shading range given at
    // registration follows.
    return std::min(SdRoundRect(q, {18.5f, 27.5f}, {6.2f, 16}, 3.2f), SdRoundRect(q, {37.5f, 27.5f}, {6.2f, 16}, 3.2f));
}

float SdHome(Vec2 q) {  // 60 box
    // Static because this function runs for a great many samples: the list is built on the first
    // call and reused after that. It must therefore hold only constants.
    static const std::vector<Vec2> roofPts = {{30, 9.5f}, {52, 29}, {8, 29}};
    const float roof = SdPolygon(q, roofPts) - 2.6f;
    const float walls = SdRoundRect(q, {30, 40}, {14.5f, 12}, 2);
    const float chimney = SdRoundRect(q, {42.5f, 16}, {3.6f, 6.5f}, 1);
    const float door = SdRoundRect(q, {30, 46}, {5, 8}, 2);
    // Taking the larger of the house's distance and the negated door cuts the door out of
    // everything joined before it. The door runs down to y = 54, past the walls' end at 52, so the
    // opening goes right through the bottom edge.
    return std::max(std::min({roof, walls, chimney}), -door);
}

float SdRestart(Vec2 q) {  // 60 box
    const Vec2 c{30, 31.5f};
    constexpr float r = 16.5f, dir = 2.1f, half = 2.45f;
    // The arc spans 2.1 - 2.45 to 2.1 + 2.45 radians, leaving a gap of about 79 degrees. As y
    // grows downwards, angles run clockwise and 4.55 radians is just left of the top. The `along`
    // vector is the direction of travel there, so the arrow head points right, into the gap.
    // Computing it from dir and half keeps the head attached if they change.
    static const std::vector<Vec2> head = [&] {
        const float end = dir + half;  // the arrow's end, near the top
        const Vec2 out{std::cos(end), std::sin(end)}, along{-out.y, out.x};
        const Vec2 at = c + out * r;
        return std::vector<Vec2>{at + along * 10.f, at + out * 9.f - along * 1.5f, at - out * 9.f - along * 1.5f};
    }();
    return std::min(SdArc(q, c, r, dir, half, 3.9f), SdPolygon(q, head) - 1.2f);
}

float SdScreen(Vec2 q) {  // 60 box
    const float screen = SdRoundRect(q, {30, 26}, {24, 17.5f}, 5.5f);
    // The neck overlaps the screen above it and the foot below it by a little, so the union has no
    // hairline gap between the parts.
    const float neck = SdRoundRect(q, {30, 46}, {3.2f, 4}, 0.5f);
    const float foot = SdRoundRect(q, {30, 50.5f}, {11, 2.4f}, 2.2f);
    return std::min({screen, neck, foot});
}

float SdSpeaker(Vec2 q) {  // 60 box
    const float box = SdRoundRect(q, {14.5f, 30}, {5.5f, 7.5f}, 2);
    static const std::vector<Vec2> conePts = {{17, 22.5f}, {30, 11.5f}, {30, 48.5f}, {17, 37.5f}};
    const float cone = SdPolygon(q, conePts) - 1.8f;
    return std::min(box, cone);
}
float SdWaves(Vec2 q) {
    // Both arcs share one centre near the mouth of the cone, so they read as waves spreading from
    // it. The outer one reaches x = 50.7, which leaves room on the right of the 60 box.
    return std::min(SdArc(q, {31, 30}, 8.5f, 0, 0.85f, 2.7f), SdArc(q, {31, 30}, 17, 0, 0.9f, 2.7f));
}

float SdNotes(Vec2 q) {  // 60 box: two beamed notes
    auto head = [&](Vec2 c) { return SdEllipseApprox(Rotate(q - c, 0.4f), {0, 0}, {7.6f, 5.6f}); };
    const float heads = std::min(head({19.5f, 44}), head({42.5f, 39}));
    const float stems = std::min(SdRoundRect(q, {25.2f, 28}, {2, 16}, 1), SdRoundRect(q, {48.2f, 23}, {2, 16}, 1));
    // The beam runs from 23.2 to 50.2, exactly the left side of the first stem to the right side
    // of the second. Moving a stem means moving these corners as well. The beam climbs towards the
    // right because the second note sits 5 higher.
    static const std::vector<Vec2> beamPts = {{23.2f, 12.5f}, {50.2f, 7}, {50.2f, 15.5f}, {23.2f, 21}};
    const float beam = SdPolygon(q, beamPts) - 0.6f;
    return std::min({heads, stems, beam});
}

// A switch of the pause popup: the round base with a white speaker or notes; off is grey with a slash.
void PaintSwitch(Canvas& cv, bool sound, bool on) {
    const RoundFace f = PaintRoundBase(cv, false, !on);
    // The icon's 60 box is laid with its middle on the face's centre, without scaling. With a 112
    // pixel base, whose face centre is (56, 50), the box starts at (26, 20).
    const Vec2 at = f.c - Vec2{30, 30};
    auto icon = [&](Vec2 q) { return sound ? std::min(SdSpeaker(q), SdWaves(q)) : SdNotes(q); };
    const Vec2 s0 = at + Vec2{12, 12}, s1 = at + Vec2{48, 48};
    auto slash = [&](Vec2 p) { return SdSegment(p, s0, s1) - 3.6f; };
    // Off: the picture is cut apart round the slash so both read.
    auto glyph = [&](Vec2 p) {
        const float d = icon(p - at);
        // Subtracts a wider copy of the slash from the icon. The slash is 3.6 thick on each side
        // and the cut 6.8, so 3.2 pixels of the grey face stay visible between the red stroke and
        // the white picture.
        return on ? d : std::max(d, -(slash(p) - 3.2f));
    };
    PaintWhiteGlyph(cv, glyph, at.y + 8, at.y + 52, 1, on ? kWhite : Rgb(214, 216, 226));
    if (!on) {
        Shadow(cv, slash, {0, 2}, 1.6f, 0.5f, Whole(cv));
        PaintCandy(cv, slash, s0.y, s1.y, CandyOf(Rgb(238, 60, 64), Rgb(90, 14, 24), 1.6f, 0.3f), Whole(cv));
    }
}

void PaintGoldStar(Canvas& cv, Vec2 c, float outer, float glow) {
    // All details are sized for a star of radius 27 and scaled by s, so a star of 13 keeps the
    // same proportions of rim, outline and highlight.
    const float s = outer / 27;
    const float round = 2.4f * s;
    // Subtracting `round` from the field later grows the star and rounds its tips, so the corners
    // are pulled in first. For a radius of 27 the tip corner is at 27 - 3.84 = 23.16 and grows
    // back to 25.56, which keeps the star within `outer`.
    const std::vector<Vec2> pts = StarPoints(c, outer - round * 1.6f, outer * 0.5f - round * 0.4f, 5);
    auto star = [&](Vec2 p) { return SdPolygon(p, pts) - round; };
    const Box b = Around(c, outer * (glow > 0 ? 1.25f : 1.f) + 6 * s);
    // The glow fades out before the sprite's edge.
    const float reach = std::min({b.x1 - c.x, c.x, c.y, cv.width() - c.x, cv.height() - c.y});
    if (glow > 0)
        cv.FillRect(b.x0, b.y0, b.x1, b.y1, [&](Vec2 p) {
            const float d = std::max(star(p), 0.f);
            // Brings the glow down to nothing over the last 8 * s before the nearest canvas edge
            // or the end of the box. Without it, a star placed near the border, as the banners and
            // the logo do, would end in a straight cut.
            const float fade = SmoothStep(reach, reach - 8 * s, Length(p - c));
            return Ink(WithAlpha(Rgb(255, 214, 90), glow * (0.5f * std::exp(-d / (3 * s)) + 0.3f * std::exp(-d / (9 * s))) * fade));
        });
    Shadow(cv, star, {0, 2.6f * s}, 2.f * s, 0.5f, b);
    const Color deep = Rgb(238, 140, 18);
    cv.FillRect(b.x0, b.y0, b.x1, b.y1, [&](Vec2 p) {
        const float d = star(p);
        if (d > 3 * s + 1) return Px{};
        const Vec2 q = p - c;
        // The angle is measured clockwise from the upward tip; the added turns keep the argument
        // of fmod positive, as fmod keeps the sign of its input. Ten slices of 36 degrees follow,
        // with borders at the tips and the notches. Even slices are on the clockwise side of a tip
        // and get the lighter tone, which gives the folded look.
        const float ang = std::fmod(std::atan2(q.y, q.x) + kPi / 2 + 4 * kPi, 2 * kPi);
        const int facet = int(ang / (kPi / 5));
        const float t = Clamp01((p.y - (c.y - outer)) / (2 * outer));
        Color col = Tri(kGoldLight, kGold, deep, t);
        col = facet % 2 == 0 ? Lighten(col, 0.2f) : Shade(col, 0.86f);
        col = Mix(col, Rgb(255, 250, 220), 0.6f * cv.Cover(std::abs(d + 2.6f * s) - 0.5f * s) * (facet % 2 == 0 ? 1.f : 0.4f));
        col = Mix(col, kGoldDeep, 0.75f * SmoothStep(-1.4f * s, 0.f, d));
        return Over(Ink(col, cv.Cover(d)), Ink(kBrown, cv.Cover(d - 2.3f * s)));
    });
    cv.FillRect(b.x0, b.y0, b.x1, b.y1, [&](Vec2 p) {
        const float d = SdEllipseApprox(Rotate(p - c - Vec2{-6.5f * s, -7.5f * s}, 0.6f), {0, 0}, {5.2f * s, 2.4f * s});
        return Ink(WithAlpha(kWhite, 0.85f), SmoothStep(0.8f * s, -1.2f * s, d));
    });
}

// A brilliant-cut gem: crown facets above the girdle, pavilion facets down to the point.
void PaintDiamond(Canvas& cv) {
    const float k = cv.width() / 52.f;
    auto P = [&](float x, float y) { return Vec2{x * k, y * k}; };
    const std::vector<Vec2> outline = {P(16, 10), P(36, 10), P(48.5f, 21), P(26, 46.5f), P(3.5f, 21)};
    struct Facet {
        std::vector<Vec2> v;
        float light;  // -1 dark .. 1 bright
    };
    // Neighbouring facets reuse the same corner points and together they fill the outline, so no
    // sample inside it falls between two of them. When moving a corner, change it in all facets
    // that use it and in the outline. The light values fall from left to right to suggest light
    // from the upper left.
    const std::vector<Facet> facets = {
        {{P(3.5f, 21), P(16, 10), P(13, 21)}, 0.3f},    {{P(16, 10), P(26, 21), P(13, 21)}, 0.7f},
        {{P(16, 10), P(36, 10), P(26, 21)}, 0.95f},     {{P(36, 10), P(39, 21), P(26, 21)}, 0.35f},
        {{P(36, 10), P(48.5f, 21), P(39, 21)}, -0.1f},  {{P(3.5f, 21), P(13, 21), P(26, 46.5f)}, 0.1f},
        {{P(13, 21), P(26, 21), P(26, 46.5f)}, 0.45f},  {{P(26, 21), P(39, 21), P(26, 46.5f)}, -0.25f},
        {{P(39, 21), P(48.5f, 21), P(26, 46.5f)}, -0.55f}};
    auto gem = [&](Vec2 p) { return SdPolygon(p, outline) - 0.8f * k; };
    Shadow(cv, gem, {0, 2.f * k}, 1.6f * k, 0.5f, Whole(cv));
    const Color base = Rgb(116, 110, 255), edge = Rgb(34, 18, 104);
    cv.Fill([&](Vec2 p) {
        const float d = gem(p);
        if (d > 3 * k) return Px{};
        float light = 0, seam = 1e9f;
        for (const Facet& f : facets) {
            const float fd = SdPolygon(p, f.v);
            // A negative distance means the sample lies in this facet. The loop still goes through
            // the rest, because the seam needs the smallest distance to an edge of any facet. In
            // the thin rounded border outside all facets, light stays 0 and the plain gradient is
            // used.
            if (fd < 0) light = f.light;
            seam = std::min(seam, std::abs(fd));
        }
        const float t = Clamp01((p.y - 10 * k) / (36 * k));
        Color col = Mix(Rgb(150, 214, 255), base, SmoothStep(0.f, 0.8f, t));
        col = light > 0 ? Lighten(col, light * 0.55f) : Shade(col, 1 + light * 0.45f);
        col = Mix(col, Rgb(236, 240, 255), 0.5f * cv.Cover(seam - 0.35f * k) * SmoothStep(0.5f * k, -1.5f * k, d));
        col = Mix(col, Shade(base, 0.6f), 0.6f * SmoothStep(-1.f * k, 0.f, d));
        return Over(Ink(col, cv.Cover(d)), Ink(edge, cv.Cover(d - 1.7f * k)));
    });
    Glitter(cv, P(33, 13), 8 * k, kWhite, 0.95f);
}

void PaintGift(Canvas& cv) {
    const float k = cv.width() / 92.f;
    auto P = [&](float x, float y) { return Vec2{x * k, y * k}; };
    const Color red = Rgb(236, 56, 98), dark = Rgb(96, 12, 44);
    auto boxBody = [&](Vec2 p) { return SdRoundRect(p, P(46, 65), P(27, 19.5f), 4 * k); };
    auto lid = [&](Vec2 p) { return SdRoundRect(p, P(46, 42), P(33, 8.5f), 4 * k); };
    // The vertical strip is cut down to the union of box and lid, so the ribbon cannot stick out
    // below the box or beyond the lid.
    auto ribbon = [&](Vec2 p) { return std::max(SdRoundRect(p, P(46, 62), P(7.5f, 26), 1 * k), std::min(boxBody(p), lid(p))); };
    auto loop = [&](Vec2 p, float side) {
        // The sign of `side` flips both the offset from the middle and the turn, so one formula
        // gives two mirrored loops.
        const Vec2 q = Rotate(p - P(46 + side * 12, 25), side * 0.45f);
        return SdEllipseApprox(q, {0, 0}, P(12.5f, 7.8f));
    };
    auto bow = [&](Vec2 p) { return std::min(loop(p, -1), loop(p, 1)); };
    auto knot = [&](Vec2 p) { return SdRoundRect(p, P(46, 30.5f), P(6.5f, 6), 3 * k); };
    auto all = [&](Vec2 p) { return std::min({boxBody(p), lid(p), bow(p), knot(p)}); };
    const Box b = Whole(cv);
    Shadow(cv, all, P(0, 2.5f), 2 * k, 0.55f, b);
    const Candy gold = CandyOf(kGold, kBrown, 2 * k, 0.4f);
    // From here the parts go on from back to front: bow, its openings, box, lid, ribbon, knot. The
    // lid overlaps the top of the box and the knot covers the place where the loops meet, so
    // neither join needs an exact fit.
    PaintCandy(cv, bow, 14 * k, 36 * k, gold, b);
    // The loops' openings.
    cv.Fill([&](Vec2 p) {
        float d = 1e9f;
        for (float side : {-1.f, 1.f}) {
            const Vec2 q = Rotate(p - P(46 + side * 13.5f, 25.5f), side * 0.45f);
            d = std::min(d, SdEllipseApprox(q, {0, 0}, P(6, 2.6f)));
        }
        return Ink(Shade(kGoldDeep, 0.8f), cv.Cover(d));
    });
    PaintCandy(cv, boxBody, 46 * k, 85 * k, CandyOf(Shade(red, 0.88f), dark, 2 * k, 0.2f), b);
    PaintCandy(cv, lid, 33 * k, 51 * k, CandyOf(red, dark, 2 * k, 0.5f), b);
    PaintCandy(cv, ribbon, 33 * k, 88 * k, gold, b);
    PaintCandy(cv, knot, 24 * k, 37 * k, gold, b);
    Glitter(cv, P(73, 16), 9 * k, kWhite, 0.9f);
}

void PaintBomb(Canvas& cv) {
    const float k = cv.width() / 96.f;
    auto P = [&](float x, float y) { return Vec2{x * k, y * k}; };
    const Vec2 c = P(42, 58);
    const float r = 30 * k;
    auto ball = [&](Vec2 p) { return SdCircle(p, c, r); };
    const Vec2 dir{0.7071f, -0.7071f};
    // The cap's centre lies one unit outside the ball along the 45 degree direction, so the cap,
    // 9.5 either way along that line, sinks 8.5 units into the ball and no gap opens between them.
    const Vec2 capC = c + dir * (r + 1 * k);
    auto cap = [&](Vec2 p) { return SdRoundRect(Rotate(p - capC, kPi / 4), {0, 0}, P(9.5f, 6.5f), 2 * k); };
    // The fuse begins inside the cap, 5 units beyond its centre. As the fuse is painted early and
    // the cap late, the blunt start is hidden.
    const std::vector<Vec2> fuse = Bezier(capC + dir * (5 * k), P(70, 22), P(78, 24), P(84, 13), 16);
    auto fuseSd = [&](Vec2 p) { return SdPath(p, fuse) - 2.4f * k; };
    auto all = [&](Vec2 p) { return std::min({ball(p), cap(p), fuseSd(p)}); };
    Shadow(cv, all, P(0, 2.5f), 2 * k, 0.55f, Whole(cv));
    PaintCandy(cv, fuseSd, 12 * k, 36 * k, CandyOf(Rgb(232, 196, 140), Rgb(70, 40, 20), 1.6f * k, 0.2f), Whole(cv));
    // Body: navy-black sphere lit from the top left, a cool rim light at the bottom right.
    cv.Fill([&](Vec2 p) {
        const float d = ball(p);
        if (d > 3 * k) return Px{};
        const Vec2 q = (p - c) * (1 / r);
        const float lit = Clamp01(1 - Length(q - Vec2{-0.42f, -0.45f}) / 1.5f);
        Color col = Mix(Rgb(14, 14, 30), Rgb(96, 100, 148), lit * lit);
        // Two conditions multiply: close to the sphere's edge, and facing down and to the right.
        // This leaves a crescent opposite the main light.
        const float rim = SmoothStep(0.72f, 0.98f, Length(q)) * Clamp01(Dot(q, Vec2{0.6f, 0.8f}) * 1.6f);
        col = Mix(col, Rgb(110, 150, 230), rim * 0.55f);
        return Over(Ink(col, cv.Cover(d)), Ink(Rgb(8, 6, 20), cv.Cover(d - 2.2f * k)));
    });
    cv.Fill([&](Vec2 p) {
        const float d = SdEllipseApprox(Rotate(p - (c + P(-11, -12)), 0.7f), {0, 0}, P(10, 5.5f));
        const float d2 = SdCircle(p, c + P(-2, -21), 2.6f * k);
        return Over(Ink(WithAlpha(kWhite, 0.85f), SmoothStep(1.f * k, -1.5f * k, d2)),
                    Ink(WithAlpha(kWhite, 0.6f), SmoothStep(2.f * k, -4.f * k, d)));
    });
    const Candy metal{Rgb(240, 244, 255), Rgb(168, 176, 200), Rgb(92, 98, 126), Rgb(16, 14, 34), 2 * k, 0.5f};
    PaintCandy(cv, cap, capC.y - 9 * k, capC.y + 9 * k, metal, Whole(cv));
    // Spark at the fuse's end.
    const Vec2 spark = fuse.back();
    cv.FillRect(spark.x - 14 * k, spark.y - 14 * k, spark.x + 14 * k, spark.y + 14 * k, [&](Vec2 p) {
        const float dd = Length(p - spark);
        // The spark's light reaches zero at 12 units from its centre, inside the 14 unit
        // rectangle, so the added light shows no square border.
        return Ink(WithAlpha(Rgb(255, 150, 40), 0.7f * std::exp(-dd / (3.5f * k)) * SmoothStep(12 * k, 8 * k, dd)));
    }, Blend::Add);
    Glitter(cv, spark, 12 * k, Rgb(255, 236, 150), 1);
    Glitter(cv, spark, 7 * k, kWhite, 1);
}

// A rainbow in the five block colours between two clouds.
void PaintColourSwitch(Canvas& cv) {
    const float k = cv.width() / 96.f;
    auto P = [&](float x, float y) { return Vec2{x * k, y * k}; };
    const Vec2 c = P(48, 62);
    const float outer = 38 * k, inner = 12 * k, band = (outer - inner) / kBlockColours;
    auto arc = [&](Vec2 p) {
        // The first term is a ring between the inner and outer radius; the second cuts away what
        // lies more than 4 units below the centre. The cut ends of the bands are covered by the
        // clouds painted afterwards.
        return std::max(std::abs(Length(p - c) - (outer + inner) / 2) - (outer - inner) / 2, p.y - c.y - 4 * k);
    };
    auto cloud = [&](Vec2 p, float side) {
        // Only the left cloud is described. With side = -1 the sample is mirrored about the
        // middle, so the same circles produce the right one; side must be 1 or -1, as another
        // value would also stretch the field.
        const Vec2 q{(p.x - c.x) * side + c.x, p.y};
        float d = SdCircle(q, c + P(-34, 10), 8.5f * k);
        d = SmoothMin(d, SdCircle(q, c + P(-24.5f, 3), 10.5f * k), 3 * k);
        d = SmoothMin(d, SdCircle(q, c + P(-14.5f, 11), 8 * k), 3 * k);
        return SmoothMin(d, SdRoundRect(q, c + P(-24, 14), P(15, 6), 6 * k), 2 * k);
    };
    auto all = [&](Vec2 p) { return std::min({arc(p), cloud(p, 1), cloud(p, -1)}); };
    Shadow(cv, all, P(0, 2.5f), 2 * k, 0.55f, Whole(cv));
    cv.Fill([&](Vec2 p) {
        const float d = arc(p);
        if (d > 3 * k) return Px{};
        const float rr = Length(p - c);
        // Counts bands inwards from the outer edge. With k = 1 and five colours a band is 5.2
        // wide, so a radius of 30 gives 8 / 5.2 = 1.54: band 1, just over half way through. The
        // clamp is needed because the soft edge and the outline include samples slightly outside
        // the ring, which would otherwise give an index out of range.
        const float f = std::clamp((outer - rr) / band, 0.f, kBlockColours - 0.01f);
        const int i = std::min(kBlockColours - 1, int(f));
        Color col = Lighten(BlockColour(i), 0.12f);
        const float within = f - float(i);  // 0 at a band's outer edge
        col = Mix(Lighten(col, 0.35f), Shade(col, 0.85f), within);
        // Distance to the nearest border between two bands: round picks border n, which lies at
        // outer - n * band. With 5.2 wide bands a radius of 27.5 rounds to n = 2, whose border is
        // at 27.6, so the gap is 0.1. The next line leaves out the ring's own inner and outer
        // edge, which are no borders between colours.
        const float gap = std::abs(rr - std::round((outer - rr) / band) * -band - outer);
        col = Mix(col, kWhite, 0.25f * cv.Cover(gap - 0.4f * k) * (rr > inner + 1 && rr < outer - 1 ? 1.f : 0.f));
        return Over(Ink(col, cv.Cover(d)), Ink(kNight, cv.Cover(d - 2 * k)));
    });
    const Candy white{kWhite, Rgb(240, 244, 255), Rgb(184, 196, 236), kNight, 2 * k, 0.3f};
    for (float side : {1.f, -1.f})
        PaintCandy(cv, [&](Vec2 p) { return cloud(p, side); }, c.y - 8 * k, c.y + 20 * k, white, Whole(cv));
    Glitter(cv, P(80, 20), 9 * k, kWhite, 0.9f);
    Glitter(cv, P(15, 30), 6 * k, kWhite, 0.8f);
}

// Two crossing arrows, orange over blue.
void PaintShuffle(Canvas& cv) {
    const float k = cv.width() / 96.f;
    auto P = [&](float x, float y) { return Vec2{x * k, y * k}; };
    // Builds one arrow from its start and end heights and returns it as a field. The path and head
    // are captured by copy because they are locals of this lambda and would be gone when the field
    // is sampled. The shaft ends at x = 68 and the head begins at 67, so they overlap.
    auto arrow = [&](float y0, float y1) {
        const std::vector<Vec2> path = Bezier(P(12, y0), P(44, y0), P(40, y1), P(68, y1), 24);
        const Vec2 tip = P(87, y1);
        const std::vector<Vec2> head = {tip, P(67, y1 - 15), P(67, y1 + 15)};
        return [path, head, k](Vec2 p) { return std::min(SdPath(p, path) - 5.6f * k, SdPolygon(p, head) - 1.8f * k); };
    };
    const auto under = arrow(70, 28), over = arrow(28, 70);
    auto all = [&](Vec2 p) { return std::min(under(p), over(p)); };
    Shadow(cv, all, P(0, 2.5f), 2 * k, 0.55f, Whole(cv));
    // The blue arrow is completed first, outline included, and the orange one is laid on top, so
    // the orange outline separates the two at the crossing.
    PaintCandy(cv, under, 12 * k, 84 * k, CandyOf(Rgb(64, 190, 255), kNight, 2.4f * k, 0.35f), Whole(cv));
    PaintCandy(cv, over, 12 * k, 84 * k, CandyOf(Rgb(255, 176, 40), kNight, 2.4f * k, 0.35f), Whole(cv));
}

void PaintVideo(Canvas& cv) {
    const float k = cv.width() / 60.f;
    auto screen = Placed(SdScreen, {0, 0}, 60, cv.width());
    PaintWhiteGlyph(cv, screen, 8 * k, 53 * k, k);
    const std::vector<Vec2> triangle = {{24.5f * k, 17.5f * k}, {24.5f * k, 34.5f * k}, {39 * k, 26 * k}};
    auto play = [&](Vec2 p) { return SdPolygon(p, triangle) - 1.4f * k; };
    // An outline width of 0.01 amounts to no outline at all, so the red mark sits directly on the
    // white screen.
    PaintCandy(cv, play, 16 * k, 36 * k, CandyOf(Rgb(255, 82, 64), Rgb(200, 40, 30), 0.01f, 0.3f), Whole(cv));
}

void PaintRevive(Canvas& cv) {
    const float k = cv.width() / 60.f;
    const Vec2 c{30 * k, 31 * k};
    auto heart = [&](Vec2 p) { return SdHeart(p, c, 44 * k); };
    Shadow(cv, heart, {0, 2.4f * k}, 2 * k, 0.55f, Whole(cv));
    PaintCandy(cv, heart, c.y - 22 * k, c.y + 22 * k, CandyOf(Rgb(246, 50, 84), Rgb(100, 10, 30), 2.2f * k, 0.5f), Whole(cv));
    // The plus sits slightly above the heart's centre, towards its wider part, since the heart
    // narrows to a point at the bottom.
    const Vec2 pc = c + Vec2{0, -1.5f * k};
    auto plus = [&](Vec2 p) {
        return std::min(SdRoundRect(p, pc, {10 * k, 3.6f * k}, 1.6f * k), SdRoundRect(p, pc, {3.6f * k, 10 * k}, 1.6f * k));
    };
    Shadow(cv, plus, {0, 1.4f * k}, 1.2f * k, 0.45f, Whole(cv));
    cv.Fill([&](Vec2 p) { return Ink(Mix(kWhite, Rgb(255, 220, 226), Clamp01((p.y - pc.y) / (10 * k))), cv.Cover(plus(p))); });
}

// ---- Rings and markers drawn over the board and the item buttons.

// Soft gold ring with four sparkles, shown round an armed item button.
void PaintInUse(Canvas& cv) {
    const float w = float(cv.width());
    const Vec2 c = cv.centre();
    const float radius = w * 0.44f;
    cv.Fill([&](Vec2 p) {
        const float r = Length(p - c);
        // Combines a narrow bright line with a wide falloff. Two pixels from the radius x is 1, so
        // the core is 0.37 and the glow 0.6 * exp(-0.4) = 0.40, together 0.77. On the radius
        // itself the sum is 1.6, hence the clamp. The fade then takes the ring to zero at half the
        // canvas width.
        const float x = (r - radius) / 2.f;
        const float core = std::exp(-x * x);
        const float glow = 0.6f * std::exp(-std::abs(r - radius) / 5.f);
        const float fade = SmoothStep(w / 2, w / 2 - 4, r);
        const Color col = Mix(Rgb(255, 206, 70), Rgb(255, 250, 220), core);
        return Ink(WithAlpha(col, Clamp01(core + glow) * fade));
    });
    for (int i = 0; i < 4; ++i) {
        // Starts at an eighth of a turn, so the sparkles land on the diagonals.
        const float a = -kPi / 4 + i * kPi / 2;
        Glitter(cv, c + Vec2{std::cos(a), std::sin(a)} * radius, w * 0.1f, kWhite, 1);
    }
}

// Four gold corner brackets with a soft glow round the chosen block.
void PaintSelectMarker(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    auto bracket = [&](Vec2 p) {
        // Folding both coordinates towards the nearer edge maps all four corners onto the top left
        // one, so a single bracket is enough and the four match exactly, whatever the canvas size.
        const Vec2 q{std::min(p.x, w - p.x), std::min(p.y, h - p.y)};
        const Vec2 corner{9, 9};
        return std::min(SdSegment(q, corner, corner + Vec2{16, 0}), SdSegment(q, corner, corner + Vec2{0, 16})) - 3.4f;
    };
    cv.Fill([&](Vec2 p) {
        const float d = std::max(bracket(p), 0.f);
        // The halo follows a rectangle inset by 9, the same line the brackets are centred on, and
        // it is weaker outside that line than inside.
        const float edge = SdRoundRect(p, cv.centre(), {w / 2 - 9, h / 2 - 9}, 12);
        const float halo = 0.3f * std::exp(-std::abs(edge) / 3.f) * (edge < 0 ? 1.f : 0.5f);
        const float fade = SmoothStep(0, 3, std::min({p.x, p.y, w - p.x, h - p.y}));
        return Ink(WithAlpha(Rgb(255, 214, 90), (0.75f * std::exp(-d / 3.f) + halo) * fade));
    });
    cv.Fill([&](Vec2 p) {
        const float d = bracket(p);
        if (d > 3) return Px{};
        const Vec2 q{std::min(p.x, w - p.x), std::min(p.y, h - p.y)};
        // Along either arm one coordinate stays at 9, so the sum minus 18 is the distance from the
        // corner. It reaches 16 at the arm's end, which gives 0.89: light gold at the corner,
        // nearly full gold at the tips.
        const float along = Clamp01((q.x + q.y - 18) / 18);
        Color col = Mix(kGoldLight, kGold, along);
        col = Mix(col, kGoldDeep, 0.7f * SmoothStep(-1.2f, 0.f, d));
        return Over(Ink(col, cv.Cover(d)), Ink(kBrown, cv.Cover(d - 1.6f)));
    });
}

// ---- Ribbons with or without words.

struct RibbonLook {
    Color top, bottom, tail;
    Color rimLight, rim, rimDeep, outline;
    float bend;  // how much lower the ends sit than the middle
};

struct Ribbon {
    Vec2 c, bandHalf;
    float bandR;
    // A parabola that is 0 in the middle and reaches `bend` at the sides of the canvas, since w is
    // the canvas width rather than the band's. With a bend of 14 and a band taking 70% of the
    // width, the band's ends have u = 0.7 and drop by 14 * 0.49 = 6.9 pixels.
    float Bend(float x, float w, float bend) const {
        const float u = (x - c.x) / (w / 2);
        return bend * u * u;
    }
};

// A band with folded tails behind both ends, arched by `bend`; the middle stays plain.
void PaintRibbon(Canvas& cv, const Ribbon& rb, const RibbonLook& look) {
    const float w = float(cv.width());
    const Vec2 c = rb.c, bandHalf = rb.bandHalf;
    // The shapes are laid out straight and the sample point is lifted by the bend instead, which
    // makes the picture sag by the same amount. The shading below has to use the warped q, not p,
    // or the gradients and the stitching would stay level while the band curves.
    auto warp = [&](Vec2 p) { return Vec2{p.x, p.y - rb.Bend(p.x, w, look.bend)}; };
    auto band = [&](Vec2 q) { return SdRoundRect(q, c, bandHalf, rb.bandR); };
    // The tails hang lower than the band and reach in behind it; their inner ends are hidden
    // because the band is painted last.
    const float tailTop = c.y - bandHalf.y * 0.35f, tailBottom = c.y + bandHalf.y * 1.35f;
    const float tailInner = c.x - bandHalf.x + bandHalf.y * 1.2f, tailOuter = w * 0.02f + 2;
    const float notch = bandHalf.y * 0.75f;
    // Both tails and folds are mirrored from the left ones.
    const float x0 = c.x - bandHalf.x + 2;
    const std::vector<Vec2> tailPts = {{tailInner, tailTop}, {tailOuter, tailTop}, {tailOuter + notch, (tailTop + tailBottom) / 2},
                                       {tailOuter, tailBottom}, {tailInner, tailBottom}};
    // A small triangle between the band's lower corner and the tail's inner end, painted dark so
    // that the ribbon seems to fold back behind itself.
    const std::vector<Vec2> foldPts = {{x0, c.y + bandHalf.y - 4}, {tailInner, tailBottom - 2}, {x0 + bandHalf.y * 0.9f, c.y + bandHalf.y - 4}};
    // Takes the right side from the left one by mirroring about w / 2. This matches the band only
    // when the ribbon's centre is at half the canvas width, as it is for both callers.
    auto tail = [&](Vec2 q) { return SdPolygon({std::min(q.x, w - q.x), q.y}, tailPts) - 2.f; };
    auto fold = [&](Vec2 q) { return SdPolygon({std::min(q.x, w - q.x), q.y}, foldPts); };
    const float outlineW = 2.f, rimW = 5.f;
    cv.Fill([&](Vec2 p) {
        const Vec2 q = warp(p - Vec2{0, 4});
        const float d = std::min(band(q), tail(q)) - outlineW;
        return Ink(WithAlpha(kShadow, 0.45f), SmoothStep(3.f, -3.f, d));
    });
    cv.Fill([&](Vec2 p) {
        const Vec2 q = warp(p);
        const float d = tail(q);
        if (d > outlineW + 1) return Px{};
        const float t = Clamp01((q.y - tailTop) / (tailBottom - tailTop));
        Color face = Mix(Lighten(look.tail, 0.25f), Shade(look.tail, 0.75f), t);
        face = Shade(face, 1 - 0.35f * SmoothStep(tailInner - bandHalf.y * 1.6f, tailInner, std::min(q.x, w - q.x)));
        face = Mix(face, look.rim, SmoothStep(-3.2f, -1.8f, d) * 0.9f);
        // Multiplying the two coverages keeps the dark fold within the tail.
        const Px shade = Ink(WithAlpha(Shade(look.tail, 0.4f), 0.85f), cv.Cover(fold(q)) * cv.Cover(d));
        return Over(shade, Over(Ink(face, cv.Cover(d)), Ink(look.outline, cv.Cover(d - outlineW))));
    });
    const float bandTop = c.y - bandHalf.y, bandBottom = c.y + bandHalf.y;
    cv.Fill([&](Vec2 p) {
        const Vec2 q = warp(p);
        const float d = band(q);
        if (d > outlineW + 1) return Px{};
        const float t = Clamp01((q.y - bandTop) / (bandBottom - bandTop));
        const Color rim = Tri(look.rimLight, look.rim, look.rimDeep, t);
        Color face = Tri(Lighten(look.top, 0.2f), look.top, look.bottom, t);
        face = Mix(face, Shade(look.bottom, 0.7f), 0.5f * SmoothStep(-rimW - 6, -rimW, d) * t);
        const float stitch = std::abs(d + rimW + 3.4f) - 0.7f;
        // The sine repeats about every 8.4 pixels and the stitch shows where it is negative, so
        // dashes and gaps are about equally long. The small share of q.y slants the ends of the
        // dashes.
        const float dash = SmoothStep(0.2f, -0.2f, std::sin((q.x + q.y * 0.2f) * 0.75f));
        face = Mix(face, Lighten(look.top, 0.6f), cv.Cover(stitch) * dash * 0.6f);
        Color col = Mix(face, rim, SmoothStep(-rimW - 0.6f, -rimW + 0.6f, d));
        col = Mix(col, look.rimDeep, SmoothStep(-1.2f, 0.f, d) * 0.6f);
        const float gd = SdRoundRect(q, c, bandHalf - Vec2{rimW + 3, rimW + 2}, rb.bandR - rimW);
        const float ga = Lerp(0.42f, 0.1f, Clamp01((q.y - bandTop) / bandHalf.y)) * SmoothStep(c.y + 1, c.y - 3, q.y);
        const Px gloss = Ink(WithAlpha(kWhite, ga), SmoothStep(1.f, -1.f, gd));
        return Over(gloss, Over(Ink(col, cv.Cover(d)), Ink(look.outline, cv.Cover(d - outlineW))));
    });
}

// Words set in the text font, centred on a point, as a distance field.
struct Words {
    // The field is in canvas coordinates, and top and bottom are the canvas heights of the set
    // text, which PaintWords uses to stretch its gradient over the letters.
    Field sd;
    float top, bottom;
};
// Measures at size 100 and scales to the tighter of the two limits, relying on the size of text
// growing in proportion. If the probe were 250 by 80 and the limits 300 by 90, the factors would
// be 1.2 and 1.125, giving size 112.5. The text must have some extent, since its width and height
// are divisors.
Words SetWords(const Font& font, const Canvas& cv, const std::u32string& text, Vec2 centre, float maxW, float maxH) {
    font.Require(text);
    const Font::Box probe = font.Measure(text, 100);
    const float size = 100 * std::min(maxW / probe.width(), maxH / probe.height());
    const Font::Box b = font.Measure(text, size);
    // Text is placed by an origin, while the measured box may start left of or above it. Taking
    // the middle of that box off the wanted centre centres the visible letters rather than the
    // origin.
    const Vec2 origin{centre.x - (b.x0 + b.x1) / 2, centre.y - (b.y0 + b.y1) / 2};
    // The field has the canvas's size and supersampling, so points of the canvas can be looked up
    // in it without conversion.
    Field cover(cv.width(), cv.height(), cv.supersample());
    font.Draw(cover, text, size, origin);
    return {cover.SignedDistance(), origin.y + b.y0, origin.y + b.y1};
}

// Widths are in pixels and build up outwards: `bold` thickens the letters themselves, then comes
// the optional white line, then the outline.
struct Lettering {
    Color top, bottom, outline;
    float bold, outlineWidth;
    float white;  // a white line between fill and outline, 0 for none
};

// The warp has to be the one used for the ribbon under the words, or the text would not follow its
// arch. Heights for the gradient are taken after warping, so the shading bends along with the
// letters.
template <class Warp>
void PaintWords(Canvas& cv, const Words& words, const Lettering& st, const Warp& warp) {
    const float reach = st.bold + st.white + st.outlineWidth;
    cv.Fill([&](Vec2 p) {
        const float d = words.sd.Sample(warp(p - Vec2{0, 4})) - reach;
        return Ink(WithAlpha(kShadow, 0.55f), SmoothStep(2.5f, -2.5f, d));
    });
    cv.Fill([&](Vec2 p) {
        const Vec2 q = warp(p);
        const float d = words.sd.Sample(q) - st.bold;
        if (d > reach + 1) return Px{};
        const float t = Clamp01((q.y - words.top) / (words.bottom - words.top));
        Color fill = Mix(st.top, st.bottom, SmoothStep(0.25f, 1.f, t));
        fill = Mix(fill, Shade(st.bottom, 0.8f), 0.5f * SmoothStep(-1.2f, 0.f, d));
        // The gloss ends sharply a little above the middle of the text and keeps one to two pixels
        // away from the letters' edges, so thin strokes get little or none of it.
        fill = Mix(fill, kWhite, 0.35f * SmoothStep(0.5f, 0.44f, t) * SmoothStep(-1.f, -2.f, d));
        Px px = Ink(st.outline, cv.Cover(d - reach));
        if (st.white > 0) px = Over(Ink(kWhite, cv.Cover(d - st.white)), px);
        return Over(Ink(fill, cv.Cover(d)), px);
    });
}

void PaintTitlePlate(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    const Ribbon rb{{w / 2, h * 0.46f}, {w * 0.37f, h * 0.32f}, h * 0.17f};
    const RibbonLook look{Rgb(255, 156, 70), Rgb(226, 66, 34), Rgb(178, 44, 34),
                          kGoldLight, kGold, kGoldDeep, kBrown, 0};
    PaintRibbon(cv, rb, look);
}

// Paints from back to front: the winner's sunburst, the ribbon, the words, then stars and glints.
// The bend goes both into the ribbon's look and into the warp for the words, so it is held in one
// variable.
void PaintResultBanner(Canvas& cv, const Font& font, bool won, const std::string& text) {
    const float w = float(cv.width()), h = float(cv.height());
    const Ribbon rb{{w / 2, h * 0.55f}, {w * 0.35f, h * 0.22f}, h * 0.12f};
    const float bend = won ? 14.f : 0.f;
    const RibbonLook look = won ? RibbonLook{Rgb(255, 226, 110), Rgb(236, 150, 24), Rgb(214, 92, 30),
                                             Rgb(255, 252, 226), Rgb(255, 226, 130), Rgb(196, 120, 24), kBrown, bend}
                                : RibbonLook{Rgb(124, 164, 226), Rgb(52, 82, 160), Rgb(44, 62, 128),
                                             Rgb(246, 250, 255), Rgb(184, 198, 228), Rgb(106, 120, 160), Rgb(14, 20, 56), bend};
    const Vec2 c = rb.c;
    if (won) {
        // Sunburst and warm glow behind the ribbon.
        cv.Fill([&](Vec2 p) {
            const Vec2 q{(p.x - c.x) / (w * 0.5f), (p.y - c.y) / (h * 0.62f)};
            const float r = Length(q), a = std::atan2(q.y, q.x);
            const float beam = SmoothStep(0.3f, 0.85f, std::cos(a * 18) * 0.5f + 0.5f);
            const float alpha = 0.38f * beam * SmoothStep(1.f, 0.3f, r) + 0.3f * std::exp(-r * r * 5);
            // The explicit fade is needed only at the top and bottom. Towards the sides r reaches
            // 1 at the canvas edge, where the beams are already 0 and the central glow is below
            // 0.01.
            return Ink(WithAlpha(Mix(kGoldLight, kGold, r), alpha * SmoothStep(0, 6, std::min(p.y, h - p.y))));
        });
    }
    PaintRibbon(cv, rb, look);
    auto warp = [&](Vec2 p) { return Vec2{p.x, p.y - rb.Bend(p.x, w, bend)}; };
    // The words may take up to 60% of the band's width and 75% of its height, so a longer text
    // comes out smaller instead of running onto the rim.
    const Words words = SetWords(font, cv, Utf8ToCodepoints(text), c + Vec2{0, -1},
                                 rb.bandHalf.x * 1.2f, rb.bandHalf.y * 1.5f);
    const Lettering st = won ? Lettering{kWhite, Rgb(255, 236, 150), Rgb(150, 44, 18), 1.5f, 3.2f, 0}
                             : Lettering{kWhite, Rgb(206, 226, 255), Rgb(18, 34, 92), 1.2f, 3.f, 0};
    PaintWords(cv, words, st, warp);
    if (won) {
        // These two stars sit at the band's ends, where the arch has dropped, so they are lowered
        // by 0.6 * 14 = 8.4 pixels. The two smaller ones nearer the middle go without that shift.
        PaintGoldStar(cv, {c.x - rb.bandHalf.x - 4, c.y - rb.bandHalf.y - 8 + bend * 0.6f}, 20, 0.6f);
        PaintGoldStar(cv, {c.x + rb.bandHalf.x + 4, c.y - rb.bandHalf.y - 8 + bend * 0.6f}, 20, 0.6f);
        PaintGoldStar(cv, {c.x - rb.bandHalf.x * 0.55f, c.y - rb.bandHalf.y - 26}, 13, 0.5f);
        PaintGoldStar(cv, {c.x + rb.bandHalf.x * 0.55f, c.y - rb.bandHalf.y - 26}, 13, 0.5f);
        // A fixed seed makes the scatter repeatable from run to run. The draws come in a set
        // order, so adding or removing one shifts the glints that follow. Even and odd turns
        // alternate between left and right and leave the middle 28% of the width free.
        Rng rng(77);
        for (int i = 0; i < 10; ++i) {
            const bool left = i % 2 == 0;
            const float x = left ? rng.Range(w * 0.06f, w * 0.36f) : rng.Range(w * 0.64f, w * 0.94f);
            const float y = rng.Range(h * 0.06f, h * 0.3f);
            Glitter(cv, {x, y}, rng.Range(7, 13), Mix(kWhite, kGoldLight, 0.4f));
        }
    } else {
        for (float side : {-1.f, 1.f})
            Glitter(cv, {c.x + side * (rb.bandHalf.x + 10), c.y - rb.bandHalf.y - 10}, 10, Rgb(170, 200, 255), 0.7f);
    }
}

void PaintStarBig(Canvas& cv) { PaintGoldStar(cv, cv.centre() + Vec2{0, -1}, cv.width() * 0.4f, 0.7f); }
// Without a glow nothing has to fade out around the star, so it can fill more of its sprite than
// the big one does.
void PaintStarIcon(Canvas& cv) { PaintGoldStar(cv, cv.centre() + Vec2{0, -0.5f}, cv.width() * 0.43f, 0); }

// ---- The gift box that opens: light pours out, the lid flies off to the left.

void PaintGiftBoxBig(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    // The point the light comes from. The box, the rays and the popping stars are placed relative
    // to it, so moving the mouth moves them along; the lid is positioned separately.
    const Vec2 mouth{w * 0.54f, h * 0.55f};
    // Rays fanning up from the open box.
    cv.Fill([&](Vec2 p) {
        const Vec2 q = p - mouth;
        const float r = Length(q), a = std::atan2(q.y, q.x);
        // The quarter turn makes one of the eleven beams point straight up.
        const float beam = SmoothStep(0.4f, 0.9f, std::cos((a + kPi / 2) * 11) * 0.5f + 0.5f);
        // The ratio is the sine of the direction, -1 for straight up. Beams are at full strength
        // above -0.35 and gone below 0.25, so they fan out upwards only. The lower limit of 1 on r
        // avoids a division by zero at the mouth itself. Because of this cut, the fade below needs
        // no term for the bottom edge.
        const float up = SmoothStep(0.25f, -0.35f, q.y / std::max(r, 1.f));
        const float fade = SmoothStep(h * 0.58f, h * 0.1f, r) * SmoothStep(0, 6, std::min({p.x, p.y, w - p.x}));
        const float glow = std::exp(-r * r / (2 * 36.f * 36.f));
        return Ink(WithAlpha(Mix(Rgb(255, 250, 220), kGoldLight, r / (h * 0.5f)), Clamp01(0.65f * beam * up * fade + 0.7f * glow)));
    });
    const Color red = Rgb(236, 56, 98), dark = Rgb(96, 12, 44);
    const Vec2 bc{mouth.x, mouth.y + 42};
    auto front = [&](Vec2 p) { return SdRoundRect(p, bc, {60, 40}, 7); };
    // The opening is centred on the front's upper edge, so the front, painted later, covers its
    // lower half and a shallow strip of lit interior remains.
    auto inside = [&](Vec2 p) { return SdRoundRect(p, {bc.x, mouth.y + 2}, {56, 9}, 4); };
    auto band = [&](Vec2 p) { return std::max(SdRoundRect(p, bc, {11, 46}, 1), front(p)); };
    // The lid flies off up to the left, tilted, its bow on top.
    const Vec2 lc{w * 0.33f, h * 0.32f};
    const float tilt = -0.45f;
    // Brings a sample into the lid's own upright frame. The lid, its band, the bow, the openings
    // and the knot all go through it, so they tilt and move as one when lc or tilt changes.
    auto lidQ = [&](Vec2 p) { return Rotate(p - lc, -tilt); };
    auto lid = [&](Vec2 p) { return SdRoundRect(lidQ(p), {0, 0}, {62, 18}, 7); };
    auto lidBand = [&](Vec2 p) { return std::max(SdRoundRect(lidQ(p), {0, 0}, {11, 24}, 1), lid(p)); };
    auto loop = [&](Vec2 p, float side) {
        const Vec2 q = Rotate(lidQ(p) - Vec2{side * 18, -29}, side * 0.5f);
        return SdEllipseApprox(q, {0, 0}, {19, 11.5f});
    };
    auto bow = [&](Vec2 p) { return std::min(loop(p, -1), loop(p, 1)); };
    auto hole = [&](Vec2 p) {
        float d = 1e9f;
        for (float side : {-1.f, 1.f}) d = std::min(d, SdEllipseApprox(Rotate(lidQ(p) - Vec2{side * 20, -30}, side * 0.5f), {0, 0}, {9.5f, 3.8f}));
        return d;
    };
    auto knot = [&](Vec2 p) { return SdRoundRect(lidQ(p), {0, -23}, {9.5f, 8.5f}, 4); };
    const Box b = Whole(cv);
    // The box is painted as a whole before the lid's shadow and parts, so where the two come close
    // the lid is in front.
    Shadow(cv, [&](Vec2 p) { return std::min(front(p), inside(p)); }, {0, 4}, 3, 0.5f, b);
    // The inside of the box, lit from within.
    cv.Fill([&](Vec2 p) {
        const float d = inside(p);
        if (d > 3) return Px{};
        const float t = Clamp01((p.y - (mouth.y - 6)) / 16);
        return Over(Ink(Mix(Rgb(255, 232, 170), Rgb(150, 30, 60), t), cv.Cover(d)), Ink(dark, cv.Cover(d - 2)));
    });
    PaintCandy(cv, front, bc.y - 40, bc.y + 40, CandyOf(red, dark, 2.2f, 0.3f), b);
    const Candy gold = CandyOf(kGold, kBrown, 2.2f, 0.4f);
    PaintCandy(cv, band, bc.y - 40, bc.y + 46, gold, b);
    Shadow(cv, [&](Vec2 p) { return std::min({lid(p), bow(p), knot(p)}); }, {0, 4}, 3, 0.4f, b);
    PaintCandy(cv, bow, lc.y - 58, lc.y - 8, gold, b);
    cv.Fill([&](Vec2 p) { return Ink(Shade(kGoldDeep, 0.75f), cv.Cover(hole(p))); });
    // Gradient limits are canvas heights, not heights in the tilted frame. Tilted by 0.45 radians,
    // a lid of 124 by 36 reaches about 43 pixels above and below its centre, so a range of 40
    // either way spans nearly all of it.
    PaintCandy(cv, lid, lc.y - 40, lc.y + 40, CandyOf(red, dark, 2.2f, 0.45f), b);
    PaintCandy(cv, lidBand, lc.y - 20, lc.y + 20, gold, b);
    PaintCandy(cv, knot, lc.y - 42, lc.y - 16, gold, b);
    // Stars popping out.
    PaintGoldStar(cv, {mouth.x + 38, mouth.y - 56}, 14, 0.5f);
    PaintGoldStar(cv, {mouth.x + 74, mouth.y - 22}, 10, 0.4f);
    PaintGoldStar(cv, {mouth.x + 2, mouth.y - 92}, 8, 0.4f);
    Glitter(cv, {mouth.x + 6, mouth.y - 34}, 18, kWhite, 1);
    Glitter(cv, {mouth.x + 62, mouth.y - 86}, 10, kWhite, 0.9f);
    Glitter(cv, {mouth.x - 34, mouth.y - 10}, 9, kWhite, 0.8f);
}

// ---- The title logo.

struct LogoLetter {
    std::u32string text;
    Color light, base, deep;
};

// A small block like those on the board, tilted, as an ornament.
void PaintMiniBlock(Canvas& cv, Vec2 c, float size, float turn, Color base) {
    const float half = size / 2;
    auto sd = [&](Vec2 p) { return SdRoundRect(Rotate(p - c, -turn), {0, 0}, {half, half}, size * 0.24f); };
    // A square seen at 45 degrees reaches 0.71 of its side from the centre, so a box reaching a
    // full side in each direction holds the block at whatever turn, with room for outline and
    // shadow.
    const Box b = Around(c, size);
    Shadow(cv, sd, {0, 3}, 2.5f, 0.5f, b);
    cv.FillRect(b.x0, b.y0, b.x1, b.y1, [&](Vec2 p) {
        const float d = sd(p);
        if (d > 3) return Px{};
        // Shading uses the block's own frame, so the light top edge and the gloss turn with the
        // block rather than staying level.
        const Vec2 q = Rotate(p - c, -turn);
        const float t = Clamp01((q.y + half) / size);
        Color col = Tri(Lighten(base, 0.42f), base, Shade(base, 0.78f), t);
        col = Mix(col, Shade(base, 0.55f), SmoothStep(-2.5f, -1.f, d));
        const float gloss = std::max(SdRoundRect(q, {0, 0}, {half - 3.5f, half - 3.5f}, size * 0.18f), q.y + size * 0.04f);
        col = Mix(col, kWhite, Lerp(0.6f, 0.15f, t * 2) * SmoothStep(0.8f, -0.8f, gloss));
        return Over(Ink(col, cv.Cover(d)), Ink(kNight, cv.Cover(d - 1.8f)));
    });
}

void PaintLogo(Canvas& cv, const Font& font) {
    const float w = float(cv.width());
    // The game's name, each letter in a block colour; a name reads the same in every language.
    const Color looks[][3] = {{Rgb(255, 150, 140), Rgb(248, 46, 52), Rgb(186, 18, 44)},
                              {Rgb(255, 242, 150), Rgb(255, 194, 36), Rgb(234, 124, 16)},
                              {Rgb(206, 255, 130), Rgb(118, 218, 40), Rgb(46, 156, 32)},
                              {Rgb(160, 228, 255), Rgb(42, 168, 248), Rgb(24, 96, 210)},
                              {Rgb(244, 170, 255), Rgb(198, 64, 240), Rgb(126, 30, 190)}};
    const std::u32string name = U"CUBEFALL";
    std::vector<LogoLetter> letters;
    for (size_t i = 0; i < name.size(); ++i) {
        // Five colour sets are shared in turn among eight letters, so the last three repeat the
        // first three.
        const Color* look = looks[i % 5];
        letters.push_back({std::u32string(1, name[i]), look[0], look[1], look[2]});
    }
    font.Require(name);
    // Each character in its own field, tilted and bounced a little, so each keeps its colour.
    const float size = 128, gap = 0, white = 5, dark = 4.5f, bold = 5;
    // A first pass measures the letters, because the total width has to be known before the first
    // one can be placed to centre the name.
    std::vector<Font::Box> boxes;
    float total = 0;
    for (const LogoLetter& l : letters) {
        boxes.push_back(font.Measure(l.text, size));
        total += boxes.back().width() + gap;
    }
    total -= gap;
    struct LogoGlyph {
        Field sd;
        Vec2 centre;
        float top, bottom, turn;
    };
    std::vector<LogoGlyph> placed;
    float x = (w - total) / 2;
    // Both lists are indexed by letter and hold eight entries, one for each letter of the name. A
    // longer name needs more entries, or the loop would read past their ends.
    const float bounce[] = {-4, 5, -6, 4, -3, 5, -5, 3}, turns[] = {-0.07f, 0.05f, -0.03f, 0.06f, -0.05f, 0.04f, -0.06f, 0.05f};
    for (size_t i = 0; i < letters.size(); ++i) {
        const Font::Box& b = boxes[i];
        const float cy = 112 + bounce[i];
        // Taking off b.x0 puts the letter's visible left edge at x, and the vertical term centres
        // its visible height on cy, so the advance below works with visible widths.
        const Vec2 origin{x - b.x0, cy - (b.y0 + b.y1) / 2};
        Field cover(cv.width(), cv.height(), cv.supersample());
        font.Draw(cover, letters[i].text, size, origin);
        placed.push_back({cover.SignedDistance(), {x + b.width() / 2, cy}, origin.y + b.y0, origin.y + b.y1, turns[i]});
        x += b.width() + gap;
    }
    // The fields hold upright letters. Turning the sample back by the letter's angle about its own
    // centre makes the letter appear tilted, and subtracting `bold` thickens it by 5 pixels all
    // round.
    auto letterSd = [&](size_t i, Vec2 p) {
        const LogoGlyph& l = placed[i];
        return l.sd.Sample(l.centre + Rotate(p - l.centre, -l.turn)) - bold;
    };
    // The shadow and the dark outline use the union of all letters. Outlining them one by one
    // would draw dark lines across the faces of neighbours, as the thickened letters stand very
    // close together.
    auto unionSd = [&](Vec2 p) {
        float d = 1e9f;
        for (size_t i = 0; i < placed.size(); ++i) d = std::min(d, letterSd(i, p));
        return d;
    };
    const float reach = white + dark;
    // Shadow and the dark outline round the whole word, then each letter's white line and fill.
    cv.Fill([&](Vec2 p) {
        const float d = unionSd(p - Vec2{0, 7}) - reach;
        return Ink(WithAlpha(kShadow, 0.6f), SmoothStep(4.f, -4.f, d));
    });
    cv.FillRect(0, 0, w, 200, [&](Vec2 p) {
        const float d = unionSd(p) - reach;
        const float t = Clamp01((p.y - 30) / 140);
        return Ink(Mix(Rgb(60, 34, 130), kNight, t), cv.Cover(d));
    });
    for (size_t i = 0; i < placed.size(); ++i) {
        const LogoGlyph& l = placed[i];
        const LogoLetter& look = letters[i];
        const float hh = l.bottom - l.top;
        cv.FillRect(l.centre.x - 90, l.top - 20, l.centre.x + 90, l.bottom + 20, [&](Vec2 p) {
            // Letters are painted from left to right, so where two come close the white line of
            // the later one lies over the earlier one.
            const float d = letterSd(i, p);
            if (d > white + 1) return Px{};
            const Vec2 q = l.centre + Rotate(p - l.centre, -l.turn);
            const float t = Clamp01((q.y - l.top) / hh);
            Color fill = Tri(look.light, look.base, look.deep, t);
            fill = Mix(fill, Shade(look.deep, 0.85f), 0.5f * SmoothStep(-2.5f, 0.f, d));
            const float gloss = SmoothStep(0.47f, 0.42f, t) * SmoothStep(-1.2f, -2.6f, d);
            fill = Mix(fill, kWhite, gloss * Lerp(0.75f, 0.35f, t * 2));
            const Color rim = Mix(kWhite, Rgb(214, 220, 246), t);
            return Over(Ink(fill, cv.Cover(d)), Ink(rim, cv.Cover(d - white)));
        });
    }
    // Ornaments: blocks tumbling under the name, stars and glints round it.
    const float lw = total;
    // The blocks are placed from the measured width of the name, so they keep to its ends if the
    // font or the size changes; their heights are fixed pixels.
    PaintMiniBlock(cv, {(w - lw) / 2 + 60, 214}, 38, -0.25f, BlockColour(3));
    PaintMiniBlock(cv, {(w + lw) / 2 - 60, 210}, 34, 0.3f, BlockColour(0));
    PaintMiniBlock(cv, {(w - lw) / 2 + 18, 240}, 24, 0.35f, BlockColour(1));
    PaintMiniBlock(cv, {(w + lw) / 2 - 16, 238}, 26, -0.2f, BlockColour(4));
    PaintGoldStar(cv, {42, 30}, 16, 0.5f);
    PaintGoldStar(cv, {w - 46, 26}, 13, 0.5f);
    PaintGoldStar(cv, {w / 2 + 4, 18}, 10, 0.4f);
    Glitter(cv, {150, 26}, 12, kWhite, 0.9f);
    Glitter(cv, {w - 140, 34}, 10, kWhite, 0.8f);
    // Uses the third letter's placement, so the name needs at least three letters.
    Glitter(cv, {placed[2].centre.x - 20, placed[2].top + 16}, 12, kWhite, 1);
}

}  // namespace

// Ties sprite names to painters. The painters that set text keep a reference to the font, so the
// font has to stay alive until the last of them has run.
void AddUiArt(Painters& out, const Font& font) {
    out.Add("ui_panel", PaintPanel);
    out.Add("ui_panel_small", PaintPanel);
    out.Add("ui_title", PaintTitlePlate);
    out.Add("ui_dim", [](Canvas& cv) { cv.Fill([](Vec2) { return Ink(kWhite); }); });
    out.Add("hud_bar", PaintHudBar);
    out.Add("hud_plate", PaintHudPlate);
    out.Add("menu_logo", [&font](Canvas& cv) { PaintLogo(cv, font); });
    const std::pair<const char*, Color> capsules[] = {{"btn_green", Rgb(96, 206, 48)}, {"btn_orange", Rgb(255, 150, 28)},
                                                      {"btn_blue", Rgb(40, 150, 244)}, {"btn_purple", Rgb(170, 74, 232)}};
    for (const auto& [name, colour] : capsules) {
        // The copy is there because C++17 does not let a lambda capture a structured binding.
        // Capturing that copy by value gives both lambdas their own colour, independent of the
        // loop.
        const Color c = colour;
        out.Add(name, [c](Canvas& cv) { PaintCapsule(cv, c, false); });
        out.Add(std::string(name) + "_down", [c](Canvas& cv) { PaintCapsule(cv, c, true); });
    }
    out.Add("btn_round", [](Canvas& cv) { PaintRoundBase(cv, false); });
    out.Add("btn_round_down", [](Canvas& cv) { PaintRoundBase(cv, true); });
    out.Add("btn_close", PaintClose);
    out.Add("icon_pause", [](Canvas& cv) {
        // The design box is 56 here, matching SdPause, and the range 11 to 44 closely encloses its
        // bars. The other white icons follow the same pattern with a 60 box.
        const float k = cv.width() / 56.f;
        PaintWhiteGlyph(cv, Placed(SdPause, {0, 0}, 56, cv.width()), 11 * k, 44 * k, k);
    });
    out.Add("icon_home", [](Canvas& cv) {
        const float k = cv.width() / 60.f;
        PaintWhiteGlyph(cv, Placed(SdHome, {0, 0}, 60, cv.width()), 7 * k, 52 * k, k);
    });
    out.Add("icon_restart", [](Canvas& cv) {
        const float k = cv.width() / 60.f;
        // The lower limit of 52 is where the ring ends: 31.5 + 16.5 + 3.9 = 51.9. If the shape
        // changes, adjust the range so the shading still spans it.
        PaintWhiteGlyph(cv, Placed(SdRestart, {0, 0}, 60, cv.width()), 11 * k, 52 * k, k);
    });
    out.Add("icon_gift", PaintGift);
    out.Add("icon_diamond", PaintDiamond);
    out.Add("icon_bomb", PaintBomb);
    out.Add("icon_colorswitch", PaintColourSwitch);
    out.Add("icon_shuffle", PaintShuffle);
    out.Add("icon_video", PaintVideo);
    out.Add("icon_revive", PaintRevive);
    out.Add("icon_star", PaintStarIcon);
    out.Add("fxon", [](Canvas& cv) { PaintSwitch(cv, true, true); });
    // The first flag picks the speaker over the notes, the second picks on over off, so these four
    // entries cover all combinations.
    out.Add("fxoff", [](Canvas& cv) { PaintSwitch(cv, true, false); });
    out.Add("musicon", [](Canvas& cv) { PaintSwitch(cv, false, true); });
    out.Add("musicoff", [](Canvas& cv) { PaintSwitch(cv, false, false); });
    out.Add("badge", PaintBadge);
    out.Add("price_tag", PaintPriceTag);
    out.Add("item_inuse", PaintInUse);
    out.Add("select_marker", PaintSelectMarker);
    out.Add("color_selector", PaintColourSelector);
    // The banners' words are part of the picture, so each language has its own ("name@lang").
    out.Add("win_banner", [&font](Canvas& cv) { PaintResultBanner(cv, font, true, "过关!"); });
    out.Add("lose_banner", [&font](Canvas& cv) { PaintResultBanner(cv, font, false, "失败"); });
    out.Add("win_banner@en", [&font](Canvas& cv) { PaintResultBanner(cv, font, true, "Passed!"); });
    out.Add("lose_banner@en", [&font](Canvas& cv) { PaintResultBanner(cv, font, false, "Failed"); });
    out.Add("star_big", PaintStarBig);
    out.Add("gift_box_big", PaintGiftBoxBig);
}

}  // namespace artgen
