// The symbol font: number and word pictures set from the text font, with outline, gradient
// and shadow. Each digit set shares one size and baseline so numbers line up.
#include <string>
#include <vector>

#include "tools/artgen/Field.h"
#include "tools/artgen/Font.h"
#include "tools/artgen/Painters.h"
#include "tools/artgen/Shapes.h"

namespace artgen {

namespace {

struct GlyphStyle {
    std::vector<Stop> fill;  // down the ink, top to bottom
    Color edge;              // darker line just inside the fill's edge
    float bold;              // how far the letters are thickened
    Color outline;
    float outlineWidth;
    Color outer;             // a second, outer outline; width 0 for none
    float outerWidth;
    Vec2 shadowOffset;
    float shadowSoftness, shadowAlpha;

    float Reach() const { return bold + outlineWidth + outerWidth; }
};

// Big score digits: white into gold, dark brown outline.
const GlyphStyle kGold = {
    {{0, Rgb(255, 255, 255)}, {0.42f, Rgb(255, 246, 196)}, {0.52f, Rgb(255, 214, 90)}, {1, Rgb(244, 150, 24)}},
    Rgb(214, 120, 20), 0.9f, Rgb(92, 34, 8), 2.5f, Rgb(0, 0, 0), 0, {0, 2.2f}, 1.3f, 0.55f};

// Level and diamond digits: white with a cyan outline edged in navy.
const GlyphStyle kCyan = {
    {{0, Rgb(255, 255, 255)}, {0.55f, Rgb(244, 252, 255)}, {1, Rgb(200, 238, 255)}},
    Rgb(150, 210, 240), 0.5f, Rgb(34, 186, 250), 1.9f, Rgb(10, 40, 96), 1.0f, {0, 1.6f}, 1.0f, 0.5f};

// Words: the gold style, thinner, because the characters have many strokes.
const GlyphStyle kWords = {
    kGold.fill, kGold.edge, 0.35f, kGold.outline, 2.1f, Rgb(0, 0, 0), 0, {0, 1.8f}, 1.2f, 0.5f};

struct Placement {
    float size;     // font size in pixels
    Vec2 origin;    // pen start on the baseline
    float inkTop, inkBottom;
};

void PaintText(Canvas& cv, const Font& font, const std::u32string& text, const Placement& at, const GlyphStyle& st) {
    Field cover(cv.width(), cv.height(), cv.supersample());
    font.Draw(cover, text, at.size, at.origin);
    const Field sd = cover.SignedDistance();
    const float reach = st.Reach();
    cv.Fill([&](Vec2 p) {
        const float d = sd.Sample(p - st.shadowOffset) - reach;
        return Ink(WithAlpha(Rgb(16, 4, 28), st.shadowAlpha), SmoothStep(st.shadowSoftness, -st.shadowSoftness, d));
    });
    cv.Fill([&](Vec2 p) {
        const float d = sd.Sample(p) - st.bold;
        if (d > st.outlineWidth + st.outerWidth + 1) return Px{};
        const float t = Clamp01((p.y - at.inkTop) / (at.inkBottom - at.inkTop));
        Color fill = Gradient(st.fill, t);
        fill = Mix(fill, st.edge, 0.55f * SmoothStep(-1.1f, 0.f, d));
        Px px = Ink(st.fill.front().c, 0);
        if (st.outerWidth > 0) px = Ink(st.outer, cv.Cover(d - st.outlineWidth - st.outerWidth));
        px = Over(Ink(st.outline, cv.Cover(d - st.outlineWidth)), px);
        return Over(Ink(fill, cv.Cover(d)), px);
    });
}

// One size and baseline for a whole set, as large as the tallest and widest member allows.
struct SetLayout {
    float size, baseline;
};
SetLayout LayoutSet(const Font& font, const std::vector<std::u32string>& set, int w, int h, const GlyphStyle& st) {
    constexpr float probe = 100;
    float top = 0, bottom = 0, widest = 0;
    for (const auto& text : set) {
        const Font::Box b = font.Measure(text, probe);
        top = std::min(top, b.y0);
        bottom = std::max(bottom, b.y1);
        widest = std::max(widest, b.width());
    }
    const float margin = st.Reach() + 0.8f;
    const float roomH = h - 2 * margin - st.shadowOffset.y - st.shadowSoftness;
    const float roomW = w - 2 * margin;
    const float size = probe * std::min(roomH / (bottom - top), roomW / widest);
    const float k = size / probe;
    // Ink centred in the box above the shadow.
    const float baseline = (h - st.shadowOffset.y) / 2 - (top + bottom) * k / 2;
    return {size, baseline};
}

Placement CentredIn(const Font& font, const std::u32string& text, float size, float baseline, int w) {
    const Font::Box b = font.Measure(text, size);
    return {size, {w / 2.f - (b.x0 + b.x1) / 2, baseline}, baseline + b.y0, baseline + b.y1};
}

// Every member lays out the whole set at its own canvas size, so members of one size share
// one font size and baseline.
void AddDigitSet(Painters& out, const Font& font, const std::string& prefix, bool withPlus, const GlyphStyle& style) {
    std::vector<std::u32string> digits;
    for (char32_t ch = U'0'; ch <= U'9'; ++ch) digits.push_back(std::u32string(1, ch));
    font.Require(U"0123456789+");
    std::vector<std::u32string> members = digits;
    if (withPlus) members.push_back(U"+");
    for (const std::u32string& text : members) {
        out.Add(prefix + char(text[0]), [&font, text, digits, style](Canvas& cv) {
            // Digits decide the size; the plus sign sits on their baseline and shares their gradient.
            const SetLayout set = LayoutSet(font, digits, cv.width(), cv.height(), style);
            Placement at = CentredIn(font, text, set.size, set.baseline, cv.width());
            const Font::Box eight = font.Measure(U"8", set.size);
            at.inkTop = set.baseline + eight.y0;
            at.inkBottom = set.baseline + eight.y1;
            PaintText(cv, font, text, at, style);
        });
    }
}

void AddWord(Painters& out, const Font& font, const std::string& name, const std::string& utf8) {
    const std::u32string text = Utf8ToCodepoints(utf8);
    font.Require(text);
    out.Add(name, [&font, text](Canvas& cv) {
        const SetLayout fit = LayoutSet(font, {text}, cv.width(), cv.height(), kWords);
        PaintText(cv, font, text, CentredIn(font, text, fit.size, fit.baseline, cv.width()), kWords);
    });
}

}  // namespace

void AddGlyphArt(Painters& out, const Font& font) {
    AddDigitSet(out, font, "glyph_1_", true, kGold);
    AddDigitSet(out, font, "glyph_2_", false, kCyan);
    AddWord(out, font, "glyph_l", "关卡");      // level
    AddWord(out, font, "glyph_g", "目标");      // target
    AddWord(out, font, "glyph_s", "分");        // points
    AddWord(out, font, "glyph_y", "剩余");      // left
    AddWord(out, font, "glyph_xx", "个");       // counter word
    AddWord(out, font, "glyph_ewhd", "额外获得"); // extra reward
    // The same words in English, chosen while English is shown.
    AddWord(out, font, "glyph_l@en", "Level");
    AddWord(out, font, "glyph_g@en", "Target");
    AddWord(out, font, "glyph_s@en", "pts");
    AddWord(out, font, "glyph_y@en", "Left:");
    out.Add("glyph_xx@en", [](Canvas&) {});  // English needs no counter word
    AddWord(out, font, "glyph_ewhd@en", "Bonus:");
}

}  // namespace artgen
