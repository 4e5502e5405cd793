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

bool LoadRawRgba(const std::string& path, Image& out, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = path + ": cannot read";
        return false;
    }
    unsigned char head[16];
    bool ok = std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "CFRGBA1\n", 8) == 0;
    uint32_t w = 0, h = 0;
    if (ok) {
        for (int b = 3; b >= 0; --b) w = (w << 8) | head[8 + b];
        for (int b = 3; b >= 0; --b) h = (h << 8) | head[12 + b];
        ok = w > 0 && h > 0 && w <= 8192 && h <= 8192;
    }
    if (ok) {
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
        out.channels = 4;
        out.pixels.resize(static_cast<size_t>(w) * h * 4);
        ok = std::fread(out.pixels.data(), 1, out.pixels.size(), f) == out.pixels.size();
    }
    std::fclose(f);
    if (!ok) {
        out = Image{};
        if (error) *error = path + ": not a whole RGBA image";
    }
    return ok;
}

bool SavePng(const std::string& path, const Image& image) {
    return stbi_write_png(path.c_str(), image.width, image.height, image.channels, image.pixels.data(),
                          image.width * image.channels) != 0;
}

}  // namespace fw
