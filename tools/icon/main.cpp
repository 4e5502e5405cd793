// icon: the program's icon for desktop menus, made from our own art: four blocks of the atlas,
// two by two, on a transparent square.
// usage: icon ATLAS.png ATLAS.json OUT.png [SIZE]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace {

// Four bytes a pixel, rows top first and without gaps, as stb_image delivers them.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

// Bilinear sample of the atlas rectangle at (u, v) in [0, 1].
void Sample(const Picture& atlas, int x0, int y0, int w, int h, float u, float v, unsigned char* out) {
    // Clamped to the centres of the rectangle's outer texels, so neighbours in the atlas do not
    // bleed in. With w = 32 and u = 0.5, fx is 15.5 and blends texels 15 and 16 equally.
    const float fx = std::clamp(u * w - 0.5f, 0.f, w - 1.f), fy = std::clamp(v * h - 0.5f, 0.f, h - 1.f);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const int jx = std::min(ix + 1, w - 1), jy = std::min(iy + 1, h - 1);
    const float ax = fx - ix, ay = fy - iy;
    for (int c = 0; c < 4; ++c) {
        auto at = [&](int x, int y) { return static_cast<float>(atlas.rgba[((y0 + y) * atlas.w + x0 + x) * 4 + c]); };
        const float top = at(ix, iy) * (1 - ax) + at(jx, iy) * ax;
        const float bottom = at(ix, jy) * (1 - ax) + at(jx, jy) * ax;
        // Rounds to the nearest value, where a plain cast would always round down and darken
        // slightly.
        out[c] = static_cast<unsigned char>(std::lround(top * (1 - ay) + bottom * ay));
    }
}

}  // namespace

// Returns 2 for unusable arguments, and 1 when a file fails or a block is missing or out of
// bounds.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: icon ATLAS.png ATLAS.json OUT.png [SIZE]\n");
        return 2;
    }
    // atoi gives 0 for text that is no number, and the range check below refuses it.
    const int size = argc > 4 ? std::atoi(argv[4]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "icon: SIZE runs from 16 to 1024\n");
        return 2;
    }
    Picture atlas;
    int n = 0;
    // The last argument forces RGBA whatever the file holds; n only receives the file's own
    // channel count.
    unsigned char* data = stbi_load(argv[1], &atlas.w, &atlas.h, &n, 4);
    if (!data) {
        std::fprintf(stderr, "icon: cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    // From here the vector owns the pixels, so the early returns below have nothing to free.
    atlas.rgba.assign(data, data + static_cast<size_t>(atlas.w) * atlas.h * 4);
    stbi_image_free(data);
    nlohmann::json table;
    try {
        std::ifstream in(argv[2]);
        // A file that cannot be opened gives the parser no input, which it reports as an exception
        // too.
        table = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "icon: cannot read %s: %s\n", argv[2], e.what());
        return 1;
    }
    // Zero alpha makes the square transparent. With an odd size the last row and column stay so:
    // 17 gives cells of 8, which cover 16.
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4, 0);
    const char* blocks[4] = {"cube1", "cube2", "cube3", "cube4"};
    const int cell = size / 2;
    for (int b = 0; b < 4; ++b) {
        // On an object that is not const, operator[] adds a null for an absent key, so a missing
        // block shows up as no object.
        const auto& s = table["sprites"][blocks[b]];
        if (!s.is_object()) {
            std::fprintf(stderr, "icon: the atlas has no %s\n", blocks[b]);
            return 1;
        }
        const int x0 = s["x"], y0 = s["y"], w = s["w"], h = s["h"];
        // Sample does not check its rectangle against the atlas, so this must come first.
        if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > atlas.w || y0 + h > atlas.h) {
            std::fprintf(stderr, "icon: %s lies outside the atlas\n", blocks[b]);
            return 1;
        }
        // Fills left to right, then down: at size 256, block 3 starts at 128, 128.
        const int ox = (b % 2) * cell, oy = (b / 2) * cell;
        // Samples at pixel centres, so u runs from 0.5 / cell to 1 - 0.5 / cell and the block is
        // scaled evenly to the cell.
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                Sample(atlas, x0, y0, w, h, (x + 0.5f) / cell, (y + 0.5f) / cell, &out[((oy + y) * size + ox + x) * 4]);
    }
    if (!stbi_write_png(argv[3], size, size, 4, out.data(), size * 4)) {
        std::fprintf(stderr, "icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
