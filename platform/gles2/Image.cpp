#include "platform/gles2/Image.h"

#include <cstdio>
#include <cstring>

#include <stb/stb_image.h>  // implemented once, in platform/stb
#include <stb/stb_image_write.h>

namespace fw {

bool LoadPng(const std::string& path, int channels, Image& out, std::string* error) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, channels);
    if (!data) {
        if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
        return false;
    }
    out.width = w;
    out.height = h;
    out.channels = channels ? channels : n;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * out.channels);
    stbi_image_free(data);
    return true;
}

bool SavePng(const std::string& path, const Image& image, bool quick) {
    const int level = stbi_write_png_compression_level;
    if (quick) stbi_write_png_compression_level = 1;
    const bool ok = stbi_write_png(path.c_str(), image.width, image.height, image.channels, image.pixels.data(),
                                   image.width * image.channels) != 0;
    stbi_write_png_compression_level = level;
    return ok;
}

}  // namespace fw
