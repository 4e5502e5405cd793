#include "platform/core/SpriteCatalog.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace fw {

const SpriteInfo* SpriteCatalog::Get(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

void SpriteCatalog::AddGlyph(const std::string& glyph, const std::string& sprite) {
    glyphs_[glyph] = sprite;
    longestGlyph_ = std::max(longestGlyph_, glyph.size());
}

std::vector<std::string> SpriteCatalog::SplitGlyphs(const std::string& text) const {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t take = 0;
        for (size_t len = std::min(longestGlyph_, text.size() - i); len > 0; --len)
            if (glyphs_.count(text.substr(i, len))) { take = len; break; }
        if (take == 0) take = 1;
        out.push_back(text.substr(i, take));
        i += take;
    }
    return out;
}

void SpriteCatalog::LoadJson(const std::string& text, const std::string& where) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(where + ": " + e.what());
    }
    if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_object())
        throw std::runtime_error(where + ": needs an object \"sprites\"");
    for (auto& [name, size] : j["sprites"].items()) {
        if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number())
            throw std::runtime_error(where + ": sprite " + name + " needs [width, height]");
        Add(name, {size[0].get<float>(), size[1].get<float>()});
    }
    if (j.contains("glyphs")) {
        for (auto& [glyph, sprite] : j["glyphs"].items()) {
            if (!sprite.is_string() || !Has(sprite.get<std::string>()))
                throw std::runtime_error(where + ": glyph " + glyph + " names no sprite");
            AddGlyph(glyph, sprite.get<std::string>());
        }
    }
}

}  // namespace fw
