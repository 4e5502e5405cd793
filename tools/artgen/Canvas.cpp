// Resolving a supersampled canvas into the 8-bit picture the atlas stores.
#include "tools/artgen/Canvas.h"

#include "tools/artgen/Noise.h"

namespace artgen {

// Averages the float samples of a canvas into straight-alpha bytes, then gives the invisible
// pixels a colour. The constructor allocates supersample squared zeroed samples per sprite pixel
// in one row-major array. Resolve reduces each block of samples to one pixel and finally hands the
// picture to BleedColour, which tells visible from transparent by the alpha bytes alone and leaves
// them unchanged.
Canvas::Canvas(int width, int height, int supersample)
    : width_(width), height_(height), ss_(supersample), px_(size_t(width) * height * supersample * supersample) {}

Image Canvas::Resolve() const {
    Image out(width_, height_);
    const int rw = width_ * ss_;
    const float inv = 1.f / float(ss_ * ss_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Px sum;
            for (int j = 0; j < ss_; ++j)
                for (int i = 0; i < ss_; ++i) {
                    const Px& p = px_[size_t(y * ss_ + j) * rw + x * ss_ + i];
                    // Summing premultiplied values weights colour by coverage: at supersample 2,
                    // one opaque red sample and three empty ones average to r 0.25, a 0.25, and
                    // dividing restores full red at alpha 64.
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
                }
            const float a = std::clamp(sum.a * inv, 0.f, 1.f);
            uint8_t* o = out.At(x, y);
            o[3] = uint8_t(std::lround(a * 255));
            // Skipping here also keeps a zero alpha out of the divisions below.
            if (o[3] == 0) continue;
            const float dither = Hash01(uint32_t(x), uint32_t(y), 0x5eed) - 0.5f;
            const float c[3] = {sum.r * inv / a, sum.g * inv / a, sum.b * inv / a};
            // Additive fills cap alpha but not colour, so a channel can exceed 1 and would wrap in
            // the byte without this clamp.
            for (int k = 0; k < 3; ++k)
                o[k] = uint8_t(std::clamp(std::lround(c[k] * 255 + dither), 0l, 255l));
        }
    BleedColour(out);
    return out;
}

void BleedColour(Image& img) {
    const int w = img.w, h = img.h;
    std::vector<uint8_t> known(size_t(w) * h);
    std::vector<int> frontier;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (img.At(x, y)[3] != 0) known[size_t(y) * w + x] = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!known[size_t(y) * w + x]) frontier.push_back(y * w + x);
    // Ring by ring: each pass colours the transparent pixels touching already coloured ones.
    while (!frontier.empty()) {
        std::vector<int> next, done;
        for (int idx : frontier) {
            const int x = idx % w, y = idx / w;
            int sum[3] = {0, 0, 0}, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[size_t(ny) * w + nx]) continue;
                    const uint8_t* q = img.At(nx, ny);
                    for (int k = 0; k < 3; ++k) sum[k] += q[k];
                    ++n;
                }
            if (n == 0) {
                next.push_back(idx);
                continue;
            }
            uint8_t* o = img.At(x, y);
            for (int k = 0; k < 3; ++k) o[k] = uint8_t(sum[k] / n);
            done.push_back(idx);
        }
        if (done.empty()) break;  // nothing visible at all
        // Marked only after the whole pass, so a ring never feeds on itself and scan order has no
        // effect.
        for (int idx : done) known[size_t(idx)] = 1;
        frontier.swap(next);
    }
}

}  // namespace artgen
