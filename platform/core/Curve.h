// Keyframe easing curves (value with in/out tangents, Hermite between keys); keys can be moved.
#pragma once
#include <vector>

namespace fw {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys);
    static Curve Linear();     // (0,0) to (1,1), straight
    static Curve EaseInOut();  // (0,0) to (1,1), flat ends

    // Outside the first and last key the curve holds their values.
    float Evaluate(float t) const;
    // Replaces key `index` and keeps the keys ordered by time; returns the key's new index, or -1.
    int MoveKey(int index, const Keyframe& key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    bool operator==(const Curve&) const = default;

private:
    void Sort();
    std::vector<Keyframe> keys_;
};

}  // namespace fw
