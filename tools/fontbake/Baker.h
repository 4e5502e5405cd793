// Renders the wanted characters as signed distance fields and packs them into one texture.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace fontbake {

struct BakeOptions {
    int size = 48;      // pixel height, ascent to descent
    int padding = 6;    // texels of field around each glyph
    int onedge = 128;   // texel value on the outline
    int spacing = 1;    // empty texels between boxes, so filtering never reaches a neighbour
};

struct BakedGlyph {
    char32_t cp = 0;
    int x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0;
    float advance = 0;
};

struct BakedFontImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // one byte a texel, rows top first
    float ascent = 0, descent = 0, lineHeight = 0;
    float distScale = 0;  // texel units per pixel of distance
    std::vector<BakedGlyph> glyphs;  // code point order
    std::map<std::pair<char32_t, char32_t>, float> kerning;
    std::vector<char32_t> missing;  // asked for, not in the font
};

class FontFile {
public:
    // Throws with a readable message when the file is missing or no font.
    explicit FontFile(const std::string& path);
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    BakedFontImage Bake(const std::vector<char32_t>& chars, const BakeOptions& opt) const;

private:
    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;
};

nlohmann::ordered_json ToJson(const BakedFontImage& font, const BakeOptions& opt);

}  // namespace fontbake
