/*
 * Builds, samples and edits keyframe curves. The constructor sorts the keys by time and MoveKey
 * reinserts at the matching place, so Evaluate can find the two keys around a time by binary
 * search and blend them.
 */
#include "platform/core/Curve.h"
#include "platform/core/Sort.h"

#include <algorithm>

namespace fw {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }

Curve Curve::Linear() { return Curve({{0, 0, 1, 1}, {1, 1, 1, 1}}); }
Curve Curve::EaseInOut() { return Curve({{0, 0, 0, 0}, {1, 1, 0, 0}}); }

void Curve::Sort() {
    StableSortShort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float Curve::Evaluate(float t) const {
    // With no keys the curve is the identity: the input comes back unchanged.
    if (keys_.empty()) return t;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The two returns above leave t strictly between the first and last times, so hi is neither
    // begin nor end and hi - 1 is a real key.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& k1 = *hi;
    const Keyframe& k0 = *(hi - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    const float s = (t - k0.time) / dt, s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs 0 to 1, hence the factor dt. EaseInOut at
    // 0.25 has only h01 left: 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

int Curve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    keys_.erase(keys_.begin() + index);
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float v, const Keyframe& k) { return v < k.time; });
    // Counted after the erase, so it is the key's final index: with times 0, 1, 2, moving key 0 to
    // 1.5 searches {1, 2} and returns 1.
    const int pos = static_cast<int>(at - keys_.begin());
    keys_.insert(at, key);
    return pos;
}

}  // namespace fw
