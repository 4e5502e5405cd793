// Deterministic randomness for the art: the same atlas on every machine and every build.
#pragma once
#include <cmath>
#include <cstdint>

namespace artgen {

inline uint32_t HashU32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
inline float Hash01(uint32_t a, uint32_t b, uint32_t seed) {
    return float(HashU32(a * 0x9e3779b1U ^ HashU32(b + seed * 0x85ebca6bU)) >> 8) / float(1 << 24);
}

// Small seeded generator (the standard distributions differ between libraries).
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed * 2654435761U + 1) {}
    float Next() {
        state_ = state_ * 1664525U + 1013904223U;
        return float(HashU32(state_) >> 8) / float(1 << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t state_;
};

// Gradient noise in about -0.7..0.7 and its fractal sum mapped to 0..1, for nebulae.
inline float GradientNoise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = x - fx, ty = y - fy;
    // Sixteen evenly spread directions, picked by hash: no trigonometry per sample.
    static constexpr float kDirs[16][2] = {{1, 0},           {0.9239f, 0.3827f},  {0.7071f, 0.7071f},  {0.3827f, 0.9239f},
                                           {0, 1},           {-0.3827f, 0.9239f}, {-0.7071f, 0.7071f}, {-0.9239f, 0.3827f},
                                           {-1, 0},          {-0.9239f, -0.3827f}, {-0.7071f, -0.7071f}, {-0.3827f, -0.9239f},
                                           {0, -1},          {0.3827f, -0.9239f}, {0.7071f, -0.7071f}, {0.9239f, -0.3827f}};
    auto dotGrad = [&](int i, int j, float dx, float dy) {
        const float* g = kDirs[HashU32(uint32_t(ix + i) * 0x9e3779b1U ^ HashU32(uint32_t(iy + j) + seed * 0x85ebca6bU)) >> 28];
        return g[0] * dx + g[1] * dy;
    };
    auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const float sx = fade(tx), sy = fade(ty);
    const float a = dotGrad(0, 0, tx, ty) + (dotGrad(1, 0, tx - 1, ty) - dotGrad(0, 0, tx, ty)) * sx;
    const float b = dotGrad(0, 1, tx, ty - 1) + (dotGrad(1, 1, tx - 1, ty - 1) - dotGrad(0, 1, tx, ty - 1)) * sx;
    return a + (b - a) * sy;
}
inline float Fbm(float x, float y, uint32_t seed, int octaves = 5) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * GradientNoise(x, y, seed + uint32_t(o) * 101U);
        norm += amp;
        // Rotate between octaves so no lattice direction lines up.
        const float nx = x * 1.6f - y * 1.2f + 17.1f, ny = x * 1.2f + y * 1.6f + 5.3f;
        x = nx;
        y = ny;
        amp *= 0.5f;
    }
    return 0.5f + 0.7f * sum / norm;
}

}  // namespace artgen
