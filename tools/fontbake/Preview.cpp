/*
 * Draws one line of text at several pixel sizes, stacked from top to bottom, straight from the
 * distance fields. A first pass over the sizes measures the picture. The second places the glyphs
 * with kerning and turns distances into coverage in three layers, for fill, outline and shadow.
 * The layers are blended over a background only at the end, so no glyph's outline or shadow can
 * cover a neighbour's fill. The field must hold font.width x font.height bytes.
 */
#include "tools/fontbake/Preview.h"

#include <algorithm>
#include <cmath>

namespace fontbake {
namespace {

// Coverage from 0 to 1 for each pixel. Keeping the larger value lets overlapping glyph boxes join
// without wiping or doubling each other. Max ignores points outside the picture, but At does not
// check.
struct Layer {
    int w, h;
    std::vector<float> a;
    void Max(int x, int y, float v) {
        if (x >= 0 && y >= 0 && x < w && y < h) a[size_t(y) * size_t(w) + size_t(x)] = std::max(a[size_t(y) * size_t(w) + size_t(x)], v);
    }
    float At(int x, int y) const { return a[size_t(y) * size_t(w) + size_t(x)]; }
};

// Bilinear, as the GPU samples the texture.
float Sample(const fw::BakedFont& font, const std::vector<unsigned char>& field, float u, float v) {
    // Texel centres lie at halves, so u = 10.5 reads texel 10 alone. For u = 0.25 floor gives x0 =
    // -1, where a plain cast would give 0 and a negative weight; the clamp in at() then brings -1
    // back to 0.
    u -= 0.5f, v -= 0.5f;
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, font.width - 1), y = std::clamp(y, 0, font.height - 1);
        return static_cast<float>(field[size_t(y) * size_t(font.width) + size_t(x)]);
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

// An edge one pixel wide: 0 on the outline gives 0.5, and half a pixel inside or more gives 1.
float Ramp(float d) { return std::clamp(d + 0.5f, 0.f, 1.f); }

}  // namespace

RgbImage RenderPreview(const fw::BakedFont& font, const std::vector<unsigned char>& field, const std::string& text,
                       const std::vector<float>& pixelSizes) {
    const std::u32string line = fw::BakedFont::DecodeUtf8(text);
    const int margin = 16;
    float widest = 0, tall = 0;
    for (float px : pixelSizes) {
        widest = std::max(widest, font.MeasureWidth(line, px));
        tall += font.lineHeight * px / font.size + static_cast<float>(margin);
    }
    RgbImage img;
    // One margin on the left and one on the right; the height needs one more on top, as tall
    // already has one below each line.
    img.width = static_cast<int>(std::ceil(widest)) + 2 * margin;
    img.height = static_cast<int>(std::ceil(tall)) + margin;
    const size_t n = size_t(img.width) * size_t(img.height);
    Layer fill{img.width, img.height, std::vector<float>(n, 0.f)}, outline = fill, shadow = fill;

    float top = static_cast<float>(margin);
    for (float px : pixelSizes) {
        const float k = px / font.size;
        // Outline and blur stay inside the field's reach (padding), or the box's edge would show.
        const float outlineWidth = std::max(1.f, px / 20), shadowOffset = std::max(1.f, px / 20), blur = px / 24;
        const float baseline = top + font.ascent * k;
        float pen = static_cast<float>(margin);
        char32_t prev = 0;
        for (char32_t cp : line) {
            // Zero marks the start of the line. prev is set before the lookup, so a character
            // without a glyph still takes part in kerning.
            if (prev) pen += font.Kerning(prev, cp) * k;
            prev = cp;
            const fw::BakedFont::Glyph* g = font.Find(cp);
            if (!g) continue;
            const float x0 = pen + g->xoff * k, y0 = baseline + g->yoff * k;
            // The shadow falls outside the glyph's box, so the loop must go past it: at 36 pixels
            // offset 1.8 and blur 1.5 give ceil(3.3) + 1 = 5. The extra 1 makes up for the
            // truncating casts.
            const int reach = static_cast<int>(std::ceil(shadowOffset + blur)) + 1;
            for (int y = static_cast<int>(y0) - reach; y < static_cast<int>(y0 + g->h * k) + reach; ++y)
                for (int x = static_cast<int>(x0) - reach; x < static_cast<int>(x0 + g->w * k) + reach; ++x) {
                    auto distance = [&](float sx, float sy) {  // output pixels, positive inside
                        const float u = (sx - x0) / k, v = (sy - y0) / k;
                        // Outside its box a glyph counts as infinitely far away, so the texels of
                        // others in the texture do not show up.
                        if (u < 0 || v < 0 || u > g->w || v > g->h) return -1e9f;
                        // Texel value to output pixels: with onedge 128, scale 21.33 and k = 2, a
                        // texel of 192 is 64 / 21.33 = 3 baked pixels inside, so 6 here.
                        return (Sample(font, field, g->x + u, g->y + v) - font.sdf.onedge) / font.sdf.scale * k;
                    };
                    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                    const float d = distance(cx, cy);
                    fill.Max(x, y, Ramp(d));
                    outline.Max(x, y, Ramp(d + outlineWidth));
                    // Looking up and to the left moves the shadow down and to the right. Adding
                    // the outline's width makes it the shadow of the outlined letter.
                    const float ds = distance(cx - shadowOffset, cy - shadowOffset) + outlineWidth;
                    // Runs from 0 at -blur to 1 at +blur; the factor limits the darkening to 60
                    // percent.
                    shadow.Max(x, y, std::clamp((ds + blur) / (2 * blur), 0.f, 1.f) * 0.6f);
                }
            pen += g->advance * k;
        }
        top += font.lineHeight * k + static_cast<float>(margin);
    }

    img.rgb.resize(n * 3);
    const float back[3] = {70, 120, 190}, border[3] = {120, 40, 20}, face[3] = {255, 236, 150};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float c[3] = {back[0] * (1 - 0.2f * float(y) / float(img.height)), back[1], back[2]};
            for (int i = 0; i < 3; ++i) {
                // The order is the stacking: the shadow darkens the background, the outline covers
                // the shadow, and the fill covers both.
                c[i] *= 1 - shadow.At(x, y);
                c[i] += (border[i] - c[i]) * outline.At(x, y);
                c[i] += (face[i] - c[i]) * fill.At(x, y);
                img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3 + size_t(i)] =
                    static_cast<unsigned char>(std::clamp(c[i], 0.f, 255.f));
            }
        }
    return img;
}

}  // namespace fontbake
