// Smallest power-of-two texture that the packer fills with every sprite.
#include "tools/artgen/Atlas.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

namespace artgen {

namespace {

struct Rect {
    int x, y, w, h;
    // Equal rects contain each other; the pruning in TryPack has to allow for that.
    bool Contains(const Rect& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
    // Strict comparisons: rects that only share an edge do not overlap, so sprites may be placed
    // side by side.
    bool Overlaps(const Rect& o) const { return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h; }
};

// Max-rects, best short side fit, largest first: a few big pictures among many small ones
// pack far tighter this way than along a skyline.
bool TryPack(std::vector<Sprite>& sprites, int padding, int w, int h) {
    // Indices are sorted instead of the sprites, so the caller's order stays as it was. The stable
    // sort keeps equal areas in that order and makes the layout repeatable.
    std::vector<size_t> order(sprites.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto area = [&](size_t i) { return long(sprites[i].image.w + 2 * padding) * (sprites[i].image.h + 2 * padding); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area(a) > area(b); });
    std::vector<Rect> free{{0, 0, w, h}}, next;
    for (size_t i : order) {
        const int rw = sprites[i].image.w + 2 * padding, rh = sprites[i].image.h + 2 * padding;
        // An x of -1 means no place found yet; real positions start at 0.
        Rect at{-1, -1, rw, rh};
        int bestShort = 1 << 30, bestLong = 1 << 30;
        for (const Rect& f : free) {
            if (rw > f.w || rh > f.h) continue;
            const int shortSide = std::min(f.w - rw, f.h - rh), longSide = std::max(f.w - rw, f.h - rh);
            // The rect with the least space left along its tighter side wins. A 30 x 20 slot
            // leaves 10 and 80 in a 40 x 100 rect, but 5 and 70 in a 35 x 90 one, so the second is
            // taken.
            if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
                bestShort = shortSide, bestLong = longSide;
                at.x = f.x, at.y = f.y;
            }
        }
        // Sprites placed before this point keep positions from the failed try; the next try
        // overwrites them.
        if (at.x < 0) return false;
        // The slot includes the padding, while the stored position is that of the picture itself.
        sprites[i].x = at.x + padding;
        sprites[i].y = at.y + padding;
        // Every free rect the new one cuts splits into the parts left of, right of, above and below it.
        next.clear();
        for (const Rect& f : free) {
            if (!f.Overlaps(at)) {
                next.push_back(f);
                continue;
            }
            // The parts run the full height or width of the old rect and may overlap each other. A
            // 30 x 20 slot in the corner of a 100 x 100 rect leaves 70 x 100 on the right and 100
            // x 80 below.
            if (at.x > f.x) next.push_back({f.x, f.y, at.x - f.x, f.h});
            if (at.x + at.w < f.x + f.w) next.push_back({at.x + at.w, f.y, f.x + f.w - at.x - at.w, f.h});
            if (at.y > f.y) next.push_back({f.x, f.y, f.w, at.y - f.y});
            if (at.y + at.h < f.y + f.h) next.push_back({f.x, at.y + at.h, f.w, f.y + f.h - at.y - at.h});
        }
        free.clear();
        for (size_t a = 0; a < next.size(); ++a) {
            bool inside = false;
            // Drops each rect that lies within another. Of equal rects the first is kept through b
            // < a; without that they would remove each other and the space would be lost.
            for (size_t b = 0; b < next.size() && !inside; ++b)
                inside = a != b && next[b].Contains(next[a]) && (!next[a].Contains(next[b]) || b < a);
            if (!inside) free.push_back(next[a]);
        }
    }
    return true;
}

void Blit(Image& atlas, const Sprite& s, int padding) {
    const Image& img = s.image;
    for (int y = -padding; y < img.h + padding; ++y)
        for (int x = -padding; x < img.w + padding; ++x) {
            // Clamping repeats the nearest edge pixel in the padding: x = -2 reads column 0.
            const uint8_t* src = img.At(std::clamp(x, 0, img.w - 1), std::clamp(y, 0, img.h - 1));
            std::memcpy(atlas.At(s.x + x, s.y + y), src, 4);
        }
}

}  // namespace

Image PackAtlas(std::vector<Sprite>& sprites, int padding, int maxSize) {
    // Candidate sizes, smallest area first, squarer first among equals.
    std::vector<std::pair<int, int>> sizes;
    // Powers of two from 64 up, with no side more than twice the other. A maxSize below 64 leaves
    // no candidate and ends in the throw.
    for (int w = 64; w <= maxSize; w *= 2)
        for (int h = 64; h <= maxSize; h *= 2)
            if (w <= 2 * h && h <= 2 * w) sizes.emplace_back(w, h);
    std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        const long aa = long(a.first) * a.second, bb = long(b.first) * b.second;
        if (aa != bb) return aa < bb;
        return std::abs(a.first - a.second) < std::abs(b.first - b.second);
    });
    for (auto [w, h] : sizes) {
        // The loop stops at the first size that fits, so the positions Blit reads come from that
        // very try.
        if (!TryPack(sprites, padding, w, h)) continue;
        Image atlas(w, h);
        for (const Sprite& s : sprites) Blit(atlas, s, padding);
        return atlas;
    }
    throw std::runtime_error("the sprites do not fit in a " + std::to_string(maxSize) + " x " +
                             std::to_string(maxSize) + " atlas");
}

Image Shrink(const Image& img, int n) {
    // Integer division drops what does not fill a whole block: with n = 4, a width of 101 gives 25
    // and the last column is not read.
    Image out(img.w / n, img.h / n);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < n; ++dy)
                for (int dx = 0; dx < n; ++dx) {
                    const uint8_t* p = img.At(x * n + dx, y * n + dy);
                    // Colour is summed times alpha and divided by the alpha sum later. One opaque
                    // red pixel among three transparent ones stays full red, with alpha 255 / 4,
                    // rounded to 64.
                    r += p[0] * p[3], g += p[1] * p[3], b += p[2] * p[3], a += p[3];
                }
            uint8_t* o = out.At(x, y);
            const auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
            // A fully transparent block has an alpha sum of 0, which must not be divided by.
            o[0] = a > 0 ? byte(r / a) : 0;
            o[1] = a > 0 ? byte(g / a) : 0;
            o[2] = a > 0 ? byte(b / a) : 0;
            o[3] = byte(a / (n * n));
        }
    return out;
}

std::string AtlasJson(const Image& atlas, const std::vector<Sprite>& sprites) {
    // The ordered type writes the keys as they were inserted, so the sprites appear in the
    // caller's order.
    nlohmann::ordered_json j;
    j["width"] = atlas.w;
    j["height"] = atlas.h;
    nlohmann::ordered_json rects = nlohmann::ordered_json::object();
    for (const Sprite& s : sprites) {
        rects[s.name] = {{"x", s.x}, {"y", s.y}, {"w", s.image.w}, {"h", s.image.h}};
        // The renderer draws fully opaque pictures without blending.
        bool opaque = true;
        // Alpha is each fourth byte, starting at 3; a single value below 255 ends the search.
        for (size_t i = 3; i < s.image.rgba.size() && opaque; i += 4) opaque = s.image.rgba[i] == 255;
        if (opaque) rects[s.name]["opaque"] = true;
    }
    j["sprites"] = rects;
    return j.dump(1) + "\n";
}

namespace {

void Replace(const std::string& tmp, const std::string& path) {
    std::error_code ec;
    // The error_code form does not throw, which leaves room to remove the temporary file before
    // the error is reported.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp);
        throw std::runtime_error("cannot write " + path + ": " + ec.message());
    }
}

}  // namespace

void WritePng(const std::string& path, const Image& image) {
    // The temporary file lies beside the target, so the rename stays within one directory.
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
        // Flushing brings out a write error before the rename could put a broken file in place.
        // The block then closes the file, ahead of Replace.
        if (!out.flush()) throw std::runtime_error("cannot write " + path);
    }
    Replace(tmp, path);
}

}  // namespace artgen
