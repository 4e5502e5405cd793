// The registry of sprite painters.
#include "tools/artgen/Painters.h"

#include <stdexcept>

namespace artgen {

void Painters::Add(const std::string& name, Painter painter) {
    // emplace leaves an existing entry untouched when the name is taken and reports false, which
    // becomes the throw.
    if (!painters_.emplace(name, std::move(painter)).second)
        throw std::logic_error("two painters for sprite " + name);
}

const Painter* Painters::Find(const std::string& name) const {
    auto it = painters_.find(name);
    // The pointer leads into the map's own node, so later Add calls leave it valid; it ends with
    // the registry.
    return it == painters_.end() ? nullptr : &it->second;
}

std::vector<std::string> Painters::Names() const {
    std::vector<std::string> out;
    // Map order, so the names come out sorted whatever order they were added in.
    for (const auto& [name, painter] : painters_) out.push_back(name);
    return out;
}

Painters AllPainters(const Font& font) {
    Painters p;
    AddBlockArt(p);
    AddEffectArt(p);
    AddSceneryArt(p);
    AddBannerArt(p);
    AddGlyphArt(p, font);
    AddUiArt(p, font);
    AddHelpArt(p);
    return p;
}

}  // namespace artgen
