// The text font (a TrueType file or collection), laid out and rasterised into coverage fields.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "tools/artgen/Canvas.h"
#include "tools/artgen/Field.h"

namespace artgen {

std::u32string Utf8ToCodepoints(std::string_view text);

class Font {
public:
    // Throws when the file cannot be read or holds no usable font.
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Ink bounds of a line set at `size` (pixels from descent to ascent), pen at the origin on
    // the baseline; y down, so the top is negative.
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float width() const { return x1 - x0; }
        float height() const { return y1 - y0; }
    };
    Box Measure(std::u32string_view text, float size) const;

    // Adds the line's coverage into `into` (max), pen starting at `origin` on the baseline.
    void Draw(Field& into, std::u32string_view text, float size, Vec2 origin) const;

    // Fails with the character when the font lacks it, so no picture shows a blank box.
    void Require(std::u32string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace artgen
