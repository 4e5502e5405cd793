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

// `channels` 0 keeps the file's own; false with a message when the file cannot be read.
bool LoadPng(const std::string& path, int channels, Image& out, std::string* error);
// `quick`: a larger file written several times faster (screenshots); else as small as it gets.
bool SavePng(const std::string& path, const Image& image, bool quick = false);

}  // namespace fw
