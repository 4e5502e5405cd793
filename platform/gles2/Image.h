// PNG in and out for the renderer: the atlas and font textures, and screenshots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fw {

struct Image {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> pixels;  // rows top first
};

// Pixels read and not kept (the renderer's uploads): a decoded Image, or a picture mapped from a file.
struct ImageView {
    int width = 0, height = 0, channels = 0;
    const uint8_t* pixels = nullptr;  // rows top first; null: the size alone
    ImageView() = default;
    ImageView(const Image& img)  // NOLINT: an Image is read as it is
        : width(img.width), height(img.height), channels(img.channels), pixels(img.pixels.empty() ? nullptr : img.pixels.data()) {}
    ImageView(int w, int h, int c, const uint8_t* p) : width(w), height(h), channels(c), pixels(p) {}
};

// `channels` 0 keeps the file's own; false with a message when the file cannot be read.
bool LoadPng(const std::string& path, int channels, Image& out, std::string* error);
// `quick`: a larger file written several times faster (screenshots); else as small as it gets.
bool SavePng(const std::string& path, const Image& image, bool quick = false);

}  // namespace fw
