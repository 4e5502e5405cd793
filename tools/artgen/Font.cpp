// stb_truetype behind a small layout: one line, kerning, sub-pixel placement.
#include "tools/artgen/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <stb/stb_truetype.h>

namespace artgen {

// Decodes UTF-8 and uses stb_truetype to measure a line of text or rasterise it into a Field. The
// lead byte gives the sequence length and its own payload bits, and each following byte adds six:
// C3 A9 becomes 3 * 64 + 41 = U+00E9. A sequence cut off by the end of the text stops there.
// Measure and Draw advance the pen by the same kerning and advance steps, in pixels and in raster
// samples respectively, so a change to one must be made in the other or text will no longer fit
// its measured box.
std::u32string Utf8ToCodepoints(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len && i + size_t(k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

struct Font::Impl {
    // The font info keeps pointing into these bytes, so they must stay unchanged for as long as it
    // is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float Scale(float size) const { return stbtt_ScaleForPixelHeight(&info, size); }
};

Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read font " + path);
    impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Index 0 picks the first font of a collection; a negative offset means the data is no font.
    const int offset = stbtt_GetFontOffsetForIndex(impl_->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, impl_->data.data(), offset))
        throw std::runtime_error("no usable font in " + path);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

void Font::Require(std::u32string_view text) const {
    // Glyph index 0 is TrueType's missing-glyph box.
    for (char32_t cp : text)
        if (stbtt_FindGlyphIndex(&impl_->info, int(cp)) == 0)
            throw std::runtime_error("the font has no glyph for U+" + std::to_string(unsigned(cp)));
}

Font::Box Font::Measure(std::u32string_view text, float size) const {
    const float s = impl_->Scale(size);
    // Starts inside out so that the first glyph sets every side. A line with no ink, such as
    // spaces, leaves it so and returns an empty box below.
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    float pen = 0;
    int prev = 0;
    for (char32_t cp : text) {
        const int g = stbtt_FindGlyphIndex(&impl_->info, int(cp));
        if (prev) pen += s * stbtt_GetGlyphKernAdvance(&impl_->info, prev, g);
        int x0, y0, x1, y1;
        if (stbtt_GetGlyphBox(&impl_->info, g, &x0, &y0, &x1, &y1)) {
            box.x0 = std::min(box.x0, pen + x0 * s);
            box.x1 = std::max(box.x1, pen + x1 * s);
            // Font units point up, so the glyph's top y1 becomes the smaller, negative y.
            box.y0 = std::min(box.y0, -y1 * s);
            box.y1 = std::max(box.y1, -y0 * s);
        }
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&impl_->info, g, &advance, &bearing);
        pen += advance * s;
        prev = g;
    }
    if (box.x0 > box.x1) return {};
    return box;
}

void Font::Draw(Field& into, std::u32string_view text, float size, Vec2 origin) const {
    const int ss = into.supersample();
    const float s = impl_->Scale(size) * ss;
    float pen = origin.x * ss;
    const float base = origin.y * ss;
    int prev = 0;
    std::vector<unsigned char> bitmap;
    for (char32_t cp : text) {
        const int g = stbtt_FindGlyphIndex(&impl_->info, int(cp));
        if (prev) pen += s * stbtt_GetGlyphKernAdvance(&impl_->info, prev, g);
        // The whole part picks the cell and the fraction goes to the rasteriser: a pen at 10.25
        // draws from cell 10 with a shift of 0.25. The pen itself is never rounded, so spacing
        // errors do not build up.
        const float fx = std::floor(pen), fy = std::floor(base);
        const float shiftX = pen - fx, shiftY = base - fy;
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBoxSubpixel(&impl_->info, g, s, s, shiftX, shiftY, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0) {
            bitmap.assign(size_t(w) * h, 0);
            stbtt_MakeGlyphBitmapSubpixel(&impl_->info, bitmap.data(), w, h, w, s, s, shiftX, shiftY, g);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const int cx = int(fx) + x0 + i, cy = int(fy) + y0 + j;
                    if (cx < 0 || cy < 0 || cx >= into.cols() || cy >= into.rows()) continue;
                    float& v = into.At(cx, cy);
                    // The maximum keeps coverage within 1 where neighbouring glyphs overlap.
                    v = std::max(v, bitmap[size_t(j) * w + i] / 255.f);
                }
        }
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&impl_->info, g, &advance, &bearing);
        pen += advance * s;
        prev = g;
    }
}

}  // namespace artgen
