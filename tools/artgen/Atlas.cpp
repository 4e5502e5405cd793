// Smallest power-of-two texture that the rect packer fills with every sprite.
#include "tools/artgen/Atlas.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>
#include <stb/stb_rect_pack.h>

namespace artgen {

namespace {

bool TryPack(std::vector<Sprite>& sprites, int padding, int w, int h) {
    std::vector<stbrp_rect> rects(sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        rects[i].id = int(i);
        rects[i].w = sprites[i].image.w + 2 * padding;
        rects[i].h = sprites[i].image.h + 2 * padding;
    }
    std::vector<stbrp_node> nodes(static_cast<size_t>(w));
    stbrp_context ctx;
    stbrp_init_target(&ctx, w, h, nodes.data(), w);
    if (!stbrp_pack_rects(&ctx, rects.data(), int(rects.size()))) return false;
    for (const stbrp_rect& r : rects) {
        sprites[size_t(r.id)].x = r.x + padding;
        sprites[size_t(r.id)].y = r.y + padding;
    }
    return true;
}

void Blit(Image& atlas, const Sprite& s, int padding) {
    const Image& img = s.image;
    for (int y = -padding; y < img.h + padding; ++y)
        for (int x = -padding; x < img.w + padding; ++x) {
            const uint8_t* src = img.At(std::clamp(x, 0, img.w - 1), std::clamp(y, 0, img.h - 1));
            std::memcpy(atlas.At(s.x + x, s.y + y), src, 4);
        }
}

}  // namespace

Image PackAtlas(std::vector<Sprite>& sprites, int padding, int maxSize) {
    // Candidate sizes, smallest area first, squarer first among equals.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 64; w <= maxSize; w *= 2)
        for (int h = 64; h <= maxSize; h *= 2)
            if (w <= 2 * h && h <= 2 * w) sizes.emplace_back(w, h);
    std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        const long aa = long(a.first) * a.second, bb = long(b.first) * b.second;
        if (aa != bb) return aa < bb;
        return std::abs(a.first - a.second) < std::abs(b.first - b.second);
    });
    for (auto [w, h] : sizes) {
        if (!TryPack(sprites, padding, w, h)) continue;
        Image atlas(w, h);
        for (const Sprite& s : sprites) Blit(atlas, s, padding);
        return atlas;
    }
    throw std::runtime_error("the sprites do not fit in a " + std::to_string(maxSize) + " x " +
                             std::to_string(maxSize) + " atlas");
}

std::string AtlasJson(const Image& atlas, const std::vector<Sprite>& sprites) {
    nlohmann::ordered_json j;
    j["width"] = atlas.w;
    j["height"] = atlas.h;
    nlohmann::ordered_json rects = nlohmann::ordered_json::object();
    for (const Sprite& s : sprites)
        rects[s.name] = {{"x", s.x}, {"y", s.y}, {"w", s.image.w}, {"h", s.image.h}};
    j["sprites"] = rects;
    return j.dump(1) + "\n";
}

namespace {

void Replace(const std::string& tmp, const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp);
        throw std::runtime_error("cannot write " + path + ": " + ec.message());
    }
}

}  // namespace

void WritePng(const std::string& path, const Image& image) {
    const std::string tmp = path + ".tmp";
    if (!stbi_write_png(tmp.c_str(), image.w, image.h, 4, image.rgba.data(), image.w * 4))
        throw std::runtime_error("cannot write " + path);
    Replace(tmp, path);
}

void WriteText(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text;
        if (!out.flush()) throw std::runtime_error("cannot write " + path);
    }
    Replace(tmp, path);
}

}  // namespace artgen
