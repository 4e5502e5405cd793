// One sprite's drawing surface: supersampled, premultiplied float RGBA, addressed in sprite pixels.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace artgen {

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
inline Vec2 Rotate(Vec2 a, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}

// Straight-alpha sRGB colour, channels 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};
inline Color Rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
inline Color Mix(Color p, Color q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color Lighten(Color c, float t) { return Mix(c, {1, 1, 1, c.a}, t); }

// Premultiplied colour, what the canvas stores.
struct Px {
    float r = 0, g = 0, b = 0, a = 0;
};
// `top` composited over `under` (premultiplied).
inline Px Over(Px top, Px under) {
    const float k = 1 - top.a;
    return {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}
inline Px Ink(Color c, float coverage = 1) {
    const float a = std::clamp(c.a * coverage, 0.f, 1.f);
    return {c.r * a, c.g * a, c.b * a, a};
}

enum class Blend { Over, Add };

// 8-bit straight-alpha RGBA, rows top to bottom.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    Image() = default;
    Image(int width, int height) : w(width), h(height), rgba(size_t(width) * height * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * w + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

class Canvas {
public:
    Canvas(int width, int height, int supersample);

    int width() const { return width_; }
    int height() const { return height_; }
    int supersample() const { return ss_; }
    Vec2 centre() const { return {width_ * 0.5f, height_ * 0.5f}; }

    // Anti-aliased coverage of a signed distance (sprite pixels, negative inside).
    float Cover(float d) const { return std::clamp(0.5f - d * ss_, 0.f, 1.f); }

    // Calls shader(point) for every raster sample inside the rect and composites what it returns.
    template <class Shader>
    void Fill(Shader&& shader, Blend blend = Blend::Over) {
        FillRect(0, 0, float(width_), float(height_), shader, blend);
    }
    template <class Shader>
    void FillRect(float x0, float y0, float x1, float y1, Shader&& shader, Blend blend = Blend::Over) {
        const int rw = width_ * ss_, rh = height_ * ss_;
        const int i0 = std::max(0, int(std::floor(x0 * ss_))), i1 = std::min(rw, int(std::ceil(x1 * ss_)));
        const int j0 = std::max(0, int(std::floor(y0 * ss_))), j1 = std::min(rh, int(std::ceil(y1 * ss_)));
        const float inv = 1.f / ss_;
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                const Px s = shader(Vec2{(i + 0.5f) * inv, (j + 0.5f) * inv});
                Px& d = px_[size_t(j) * rw + i];
                if (blend == Blend::Over) {
                    const float k = 1 - s.a;
                    d = {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
                } else {
                    d = {d.r + s.r, d.g + s.g, d.b + s.b, std::min(1.f, d.a + s.a)};
                }
            }
    }

    // Box-filters down to the natural size, un-premultiplies, dithers colour (no banding in soft
    // gradients) and spreads colour into fully transparent pixels so bilinear sampling of the
    // straight-alpha atlas never pulls in black at the edges.
    Image Resolve() const;

private:
    int width_, height_, ss_;
    std::vector<Px> px_;
};

// Fills fully transparent pixels' colour from the nearest visible ones.
void BleedColour(Image& img);

}  // namespace artgen
