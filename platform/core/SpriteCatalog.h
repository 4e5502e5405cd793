// The names and natural sizes of every picture in the atlas, and the symbol font's glyphs.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace fw {

// One picture of the sprite list (assets/sprites.json), in the file's order: its natural size
// in whole pixels, and 1/shrink of it as stored in the atlas (big smooth pictures are drawn
// scaled up from a smaller copy).
struct SpriteEntry {
    std::string name;
    int width = 0, height = 0;
    int shrink = 1;
};
struct SpriteList {
    std::vector<SpriteEntry> sprites;
    std::vector<std::pair<std::string, std::string>> glyphs;  // glyph name, sprite
};
// The one reader of the sprite list, for the game and the art generator alike:
// {"sprites": {"name": [w, h]}, "resolution": {"name": 0.5}, "glyphs": {"glyph": "sprite"}}.
// Throws std::runtime_error naming `where` and the fault.
SpriteList ParseSpriteList(const std::string& text, const std::string& where);

struct SpriteInfo {
    float width = 0, height = 0;
};

class SpriteCatalog {
public:
    void Add(const std::string& name, SpriteInfo info);
    bool Has(const std::string& name) const { return sprites_.count(name) != 0; }
    const SpriteInfo* Get(const std::string& name) const;
    const std::map<std::string, SpriteInfo>& sprites() const { return sprites_; }

    // Pictures with words have one per language: "name@lang" stands in for "name" while that
    // language is shown; without one the plain picture is used.
    void SetVariant(const std::string& language);
    const std::string& variant() const { return variant_; }
    const std::string& Variant(const std::string& name) const {
        if (standIns_.empty()) return name;
        auto it = standIns_.find(name);
        return it == standIns_.end() ? name : it->second;
    }

    // Symbol font: glyph name ("1_0", "xx", "ewhd") -> sprite that draws it.
    void AddGlyph(const std::string& glyph, const std::string& sprite);
    const std::map<std::string, std::string>& glyphs() const { return glyphs_; }
    // Splits a symbol-font text into glyph names, longest match first; unknown characters
    // become one-character names, so nothing is dropped silently.
    std::vector<std::string> SplitGlyphs(const std::string& text) const;

    // The sprite list's text (see ParseSpriteList); throws on bad input.
    void LoadJson(const std::string& text, const std::string& where);
    // The same list as the build lays it out for the page (web/sprite-table.mjs): read without
    // parsing text; throws naming `where` and the fault, with nothing held changed.
    void LoadCompact(const std::string& bytes, const std::string& where);

private:
    std::map<std::string, SpriteInfo> sprites_;
    std::map<std::string, std::string> glyphs_;
    size_t longestGlyph_ = 0;
    std::string variant_;
    std::map<std::string, std::string> standIns_;  // name -> its picture in the language shown
};

}  // namespace fw
