// The scene's one seedable random source and the three draws the game uses.
#pragma once
#include <cstdint>
#include <random>

#include "platform/core/Math.h"

namespace fw {

class Random {
public:
    explicit Random(uint32_t seed = 5489u) : engine_(seed) {}
    void Seed(uint32_t seed) { engine_.seed(seed); }

    // Whole number in [min, max): minimum included, maximum excluded; min when the range is empty.
    int Range(int min, int max);
    // Fraction in [min, max]: both ends possible.
    float Range(float min, float max);
    // Uniform point inside the unit sphere.
    Vec3 InsideUnitSphere();

private:
    uint32_t Next() { return static_cast<uint32_t>(engine_()); }
    std::mt19937 engine_;  // fully specified by the standard, so runs repeat on every toolchain
};

}  // namespace fw
