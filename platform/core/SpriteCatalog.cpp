#include "platform/core/SpriteCatalog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Bytes.h"

namespace fw {

// The pointer aims into a map node, so adding other sprites leaves it valid, and adding the same
// name again changes the size it shows.
const SpriteInfo* SpriteCatalog::Get(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

void SpriteCatalog::Add(const std::string& name, SpriteInfo info) {
    sprites_[name] = info;
    SetVariant(variant_);
}

void SpriteCatalog::SetVariant(const std::string& language) {
    variant_ = language;
    // Starts from nothing, so no picture of the previous language stays in use. An empty language
    // stops here, and Variant then returns names unchanged.
    standIns_.clear();
    if (language.empty()) return;
    const std::string suffix = "@" + language;
    for (const auto& entry : sprites_) {
        const std::string& name = entry.first;
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            standIns_[name.substr(0, name.size() - suffix.size())] = name;
    }
}

void SpriteCatalog::AddGlyph(const std::string& glyph, const std::string& sprite) {
    glyphs_[glyph] = sprite;
    // Bounds the pieces SplitGlyphs tries: a glyph longer than this would never be matched.
    longestGlyph_ = std::max(longestGlyph_, glyph.size());
}

std::vector<std::string> SpriteCatalog::SplitGlyphs(const std::string& text) const {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t take = 0;
        // Tries long pieces first: with glyphs "x" and "xx", the text "xxx" splits into "xx" and
        // "x". The min keeps the last tries inside the text.
        for (size_t len = std::min(longestGlyph_, text.size() - i); len > 0; --len)
            if (glyphs_.count(text.substr(i, len))) { take = len; break; }
        // Moving on by one even without a match is what ends the outer loop, also while no glyph
        // is known and the inner loop does not run.
        if (take == 0) take = 1;
        out.push_back(text.substr(i, take));
        i += take;
    }
    return out;
}

namespace {

// Json is nlohmann::ordered_json where the file's order matters (the atlas packs in it), plain
// json where it does not (the game's own look-ups): the page then carries one parser, not two.
template <class Json>
SpriteList ParseSpriteListAs(const std::string& text, const std::string& where) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(where + ": " + e.what());
    }
    if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_object())
        throw std::runtime_error(where + ": needs an object \"sprites\"");
    SpriteList out;
    for (auto& [name, size] : j["sprites"].items()) {
        if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() || !size[1].is_number_integer() ||
            size[0].template get<int>() <= 0 || size[1].template get<int>() <= 0 || size[0].template get<int>() > 2048 || size[1].template get<int>() > 2048)
            throw std::runtime_error(where + ": sprite " + name + " needs [width, height] in whole pixels, 1..2048");
        out.sprites.push_back({name, size[0].template get<int>(), size[1].template get<int>()});
    }
    if (j.contains("resolution")) {
        if (!j["resolution"].is_object()) throw std::runtime_error(where + ": \"resolution\" must be an object");
        for (auto& [key, k] : j["resolution"].items()) {
            const std::string name = key;  // a lambda may not capture a structured binding (clang 14)
            auto it = std::find_if(out.sprites.begin(), out.sprites.end(), [&](const SpriteEntry& s) { return s.name == name; });
            const double f = k.is_number() ? k.template get<double>() : 0;
            // A ratio of 0.5 gives n = 2. A ratio of 0.3 gives n = 3, and the check below refuses
            // it because 1/3 is more than 1e-9 away. Anything that is not a positive number gives
            // 0.
            const int n = f > 0 ? static_cast<int>(std::lround(1 / f)) : 0;
            // The order of the tests matters: the sprite must be found before its size is read,
            // and n must be at least 1 before anything is divided by it.
            if (it == out.sprites.end() || n < 1 || n > 8 || std::abs(1.0 / n - f) > 1e-9 || it->width % n || it->height % n)
                throw std::runtime_error(where + ": resolution of " + name +
                                         " must be 1/n (n 1..8) of a listed sprite whose size n divides");
            it->shrink = n;
        }
    }
    if (j.contains("glyphs")) {
        if (!j["glyphs"].is_object()) throw std::runtime_error(where + ": \"glyphs\" must be an object");
        for (auto& [glyph, sprite] : j["glyphs"].items()) {
            if (!sprite.is_string() || !j["sprites"].contains(sprite.template get<std::string>()))
                throw std::runtime_error(where + ": glyph " + glyph + " names no listed sprite");
            out.glyphs.push_back({glyph, sprite.template get<std::string>()});
        }
    }
    return out;
}

}  // namespace

SpriteList ParseSpriteList(const std::string& text, const std::string& where) {
    return ParseSpriteListAs<nlohmann::ordered_json>(text, where);  // keeps the file's order
}

void SpriteCatalog::LoadJson(const std::string& text, const std::string& where) {
    // Sizes and glyphs by name: their order in the file changes nothing here.
    const SpriteList list = ParseSpriteListAs<nlohmann::json>(text, where);
    // Written straight into the map, because Add would walk all names again for each sprite; the
    // one SetVariant below serves the whole list. The shrink factor is dropped, as the catalogue
    // holds natural sizes only.
    for (const SpriteEntry& s : list.sprites) sprites_[s.name] = {static_cast<float>(s.width), static_cast<float>(s.height)};
    SetVariant(variant_);
    for (const auto& [glyph, sprite] : list.glyphs) AddGlyph(glyph, sprite);
}

void SpriteCatalog::LoadCompact(const std::string& bytes, const std::string& where) {
    auto fail = [&](const std::string& why) { throw std::runtime_error(where + ": " + why); };
    // The shortest table is 12 bytes: the 4-byte mark and two 4-byte counts.
    if (bytes.size() < 12 || bytes.compare(0, 4, "CSL1") != 0) fail("not a compact sprite table");
    ByteReader r(bytes, 4);
    auto uint = [&](int n) {
        if (r.Left() < static_cast<size_t>(n)) fail("cut short");
        return r.Uint(n);
    };
    auto text = [&] {
        const size_t n = uint(2);
        if (n == 0) fail("an empty name");
        if (r.Left() < n) fail("cut short");
        return r.Take(n);
    };
    // With the shortest names, a sprite takes 2 + 1 + 2 + 2 = 7 bytes and a glyph 2 + 1 + 2 + 1 =
    // 6, which gives the divisors below.
    const uint32_t count = uint(4), glyphCount = uint(4);
    // A sprite takes at least 7 bytes and a glyph 6: larger counts are damage, not a reason to reserve.
    if (count > r.Left() / 7 || glyphCount > r.Left() / 6) fail("its size does not match its counts");
    // Read and checked whole before anything held changes.
    std::map<std::string, SpriteInfo> sprites;
    for (uint32_t i = 0; i < count; ++i) {
        std::string name = text();
        const uint32_t w = uint(2), h = uint(2);
        if (w < 1 || h < 1 || w > 2048 || h > 2048) fail("sprite " + name + " needs a size in whole pixels, 1..2048");
        if (!sprites.emplace(std::move(name), SpriteInfo{static_cast<float>(w), static_cast<float>(h)}).second)
            fail("a sprite is named twice");
    }
    std::vector<std::pair<std::string, std::string>> glyphs;
    for (uint32_t i = 0; i < glyphCount; ++i) {
        std::string glyph = text(), sprite = text();
        // The sprites come first in the table, so each glyph can be checked against them as it is
        // read. A sprite held from an earlier load does not count.
        if (!sprites.count(sprite)) fail("glyph " + glyph + " names no listed sprite");
        glyphs.emplace_back(std::move(glyph), std::move(sprite));
    }
    if (r.Left() != 0) fail("bytes left over after the last glyph");
    for (auto& [name, info] : sprites) sprites_[name] = info;
    SetVariant(variant_);
    for (const auto& [glyph, sprite] : glyphs) AddGlyph(glyph, sprite);
}

}  // namespace fw
