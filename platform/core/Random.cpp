/*
 * Maps raw 32-bit engine draws to ranges and points; results repeat only for the same seed and the
 * same sequence of calls.
 */
#include "platform/core/Random.h"

namespace fw {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps the draw exactly uniform.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // For a span of 10, 2^32 % 10 is 6, so the top 6 raw values are drawn again.
    uint64_t v;
    do { v = Next(); } while (v >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(v % span));
}

float Random::Range(float min, float max) {
    const double u = static_cast<double>(Next()) / 4294967295.0;  // closed [0, 1]
    return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.f) return p;
    }
}

}  // namespace fw
