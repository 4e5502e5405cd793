// The text font baked at build time: where each glyph's distance field lies in the font
// texture and how to place it. Pure data, no GL, so tools and tests read it too.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

namespace fw {

class BakedFont {
public:
    // Pixels at the baked size; x, y, w, h in the texture (y down, padding included);
    // xoff, yoff from the pen on the baseline to the box's top-left, y down.
    struct Glyph {
        float x, y, w, h, xoff, yoff, advance;
    };
    // Texel value `onedge` is the outline; each texel unit is 1/scale baked pixels.
    struct Sdf {
        float padding = 0, onedge = 128, scale = 1;
    };

    // Reads the baker's font.json. On failure keeps the previous contents and says why.
    bool Load(const std::string& jsonText, std::string* error);
    // Reads the same table in the compact form the page ships (web/font-table.mjs makes it),
    // checked as Load checks the text.
    bool LoadCompact(const std::string& bytes, std::string* error);

    const Glyph* Find(char32_t cp) const;
    // Pen adjustment between a and b, baked pixels (zero for most pairs).
    float Kerning(char32_t a, char32_t b) const;

    // Baked pixel size; ascent above the baseline is positive, descent below it negative.
    float size = 0, lineHeight = 0, ascent = 0, descent = 0;
    int width = 0, height = 0;
    Sdf sdf;

    // Bad bytes become U+FFFD, one for each maximal ill-formed piece (Unicode's advice).
    static std::u32string DecodeUtf8(const std::string& text);

    // Pen advance of one line at pixelSize, kerning included; characters the font lacks
    // take no room, as they are not drawn.
    float MeasureWidth(const std::u32string& line, float pixelSize) const;

    size_t glyphCount() const { return glyphs_.size(); }

private:
    static uint64_t PairKey(char32_t a, char32_t b) { return (uint64_t(a) << 32) | b; }
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, float> kerning_;
};

}  // namespace fw
