// Packing drawn sprites into one power-of-two texture, and the files that describe it.
#pragma once
#include <string>
#include <vector>

#include "tools/artgen/Canvas.h"

namespace artgen {

struct Sprite {
    std::string name;
    Image image;
    int x = 0, y = 0;  // top-left of the picture in the atlas, set by PackAtlas
};

// Every sprite gets `padding` pixels on each side filled by repeating its edge pixels, so
// bilinear sampling at its border never reads a neighbour. Throws when nothing up to
// maxSize x maxSize holds them all.
Image PackAtlas(std::vector<Sprite>& sprites, int padding = 2, int maxSize = 4096);

// The picture at 1/n of its size: each pixel the average of an n x n block, weighted by alpha
// so transparent pixels lend no colour.
Image Shrink(const Image& image, int n);

// {"width": W, "height": H, "sprites": {"name": {"x", "y", "w", "h"}}}
std::string AtlasJson(const Image& atlas, const std::vector<Sprite>& sprites);

// Writes through a temporary file and a rename, so a failed run never leaves half a file.
void WritePng(const std::string& path, const Image& image);
void WriteText(const std::string& path, const std::string& text);

}  // namespace artgen
