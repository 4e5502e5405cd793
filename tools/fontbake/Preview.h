// A picture of a text drawn from the baked fields the way the game draws labels (fill,
// outline, soft shadow), at a small and a large size, to judge the bake by eye.
#pragma once
#include <string>
#include <vector>

#include "platform/gles2/BakedFont.h"

namespace fontbake {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

RgbImage RenderPreview(const fw::BakedFont& font, const std::vector<unsigned char>& field, const std::string& text,
                       const std::vector<float>& pixelSizes);

}  // namespace fontbake
