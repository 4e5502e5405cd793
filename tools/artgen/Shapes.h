// Signed distance functions and small easing helpers the painters build shapes from.
// Distances are in sprite pixels, negative inside; y grows downwards.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/artgen/Canvas.h"

namespace artgen {

constexpr float kPi = 3.14159265358979f;

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

inline float SdCircle(Vec2 p, Vec2 c, float r) { return Length(p - c) - r; }

inline float SdRoundRect(Vec2 p, Vec2 c, Vec2 half, float r) {
    const float qx = std::abs(p.x - c.x) - half.x + r, qy = std::abs(p.y - c.y) - half.y + r;
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

inline float SdSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-12f));
    return Length(pa - ba * h);
}

inline float SdEllipseApprox(Vec2 p, Vec2 c, Vec2 radii) {
    // Scaled-circle distance, good enough for soft highlights.
    const Vec2 q{(p.x - c.x) / radii.x, (p.y - c.y) / radii.y};
    return (Length(q) - 1) * std::min(radii.x, radii.y);
}

// Exact distance to a closed polygon (any winding).
inline float SdPolygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
        d = std::min(d, Dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Corners of a star with `points` tips, the first pointing up.
inline std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float turn = 0) {
    std::vector<Vec2> v;
    for (int k = 0; k < points * 2; ++k) {
        const float a = turn - kPi / 2 + k * kPi / points;
        const float r = (k % 2 == 0) ? outer : inner;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return v;
}

// Heart with its tip at the bottom, `size` tall, centred on c.
inline float SdHeart(Vec2 p, Vec2 c, float size) {
    const float k = 1.f / size;
    float x = std::abs(p.x - c.x) * k * 1.2f, y = (c.y + size * 0.5f - p.y) * k;
    auto dot2 = [](float a, float b) { return a * a + b * b; };
    float d;
    if (y + x > 1)
        d = std::sqrt(dot2(x - 0.25f, y - 0.75f)) - std::sqrt(2.f) / 4;
    else {
        const float m = 0.5f * std::max(x + y, 0.f);
        d = std::sqrt(std::min(dot2(x, y - 1), dot2(x - m, y - m))) * (x - y > 0 ? 1.f : -1.f);
    }
    return d * size / 1.2f;
}

// Outward direction of a distance field at p, by central differences.
template <class Sd>
Vec2 Normal(Sd&& sd, Vec2 p, float h = 0.25f) {
    const Vec2 g{sd(Vec2{p.x + h, p.y}) - sd(Vec2{p.x - h, p.y}), sd(Vec2{p.x, p.y + h}) - sd(Vec2{p.x, p.y - h})};
    const float l = Length(g);
    return l > 1e-6f ? g * (1 / l) : Vec2{0, 0};
}

// Colour along stops (t, colour), t ascending.
struct Stop {
    float t;
    Color c;
};
inline Color Gradient(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().t) return stops.front().c;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].t) return Mix(stops[i - 1].c, stops[i].c, (t - stops[i - 1].t) / (stops[i].t - stops[i - 1].t));
    return stops.back().c;
}

// Brightness of a four-point sparkle at q (relative to its centre), tips `size` away:
// two crossed spikes that thin towards their tips, over a small bright core.
inline float Sparkle(Vec2 q, float size, float turn = 0) {
    const Vec2 r = Rotate(q, -turn) * (1 / size);
    const float ax = std::abs(r.x), ay = std::abs(r.y);
    auto spike = [](float along, float across) {
        const float t = Clamp01(1 - along);
        const float w = 0.03f + 0.1f * t * t;
        return std::pow(t, 1.4f) * std::exp(-(across * across) / (w * w));
    };
    const float core = std::exp(-(ax * ax + ay * ay) * 70);
    return Clamp01(spike(ax, ay) + spike(ay, ax) + core * 0.9f);
}

}  // namespace artgen
