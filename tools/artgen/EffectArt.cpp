// Effect sprites, all white or nearly so: the game tints them per colour when it plays them.
#include <vector>

#include "tools/artgen/Noise.h"
#include "tools/artgen/Painters.h"
#include "tools/artgen/Shapes.h"

namespace artgen {

namespace {

// Computes white or near-white glow sprites from formulas evaluated at every raster sample. The
// particle, ring and spark depend only on a sample's offset from the centre, while the lightning
// and firework first build a list of strands or rays and then shade each sample by its distance to
// them. Random shapes come from generators with fixed seeds, so adding, removing or reordering a
// draw changes everything drawn after it from that generator. Sizes derive mostly from the canvas
// width, and the light is faded out towards the border so that no glow ends in a hard edge.
const Color kWhite{1, 1, 1, 1};

void PaintParticle(Canvas& cv) {
    const Vec2 c = cv.centre();
    const float r = cv.width() * 0.5f;
    cv.Fill([&](Vec2 p) {
        const float t = Length(p - c) / r;
        // The reversed edges make SmoothStep fall as t grows. At the centre the terms add up to
        // 1.35 and are clamped to 1; at t = 0.5 the small inner disc is gone and exp(-1.375)
        // leaves about 0.25.
        const float a = std::exp(-t * t * 5.5f) * SmoothStep(1.f, 0.7f, t) + 0.35f * SmoothStep(0.45f, 0.2f, t);
        return Ink(WithAlpha(kWhite, Clamp01(a)));
    });
}

// Shock ring: a bright band with a soft glow either side and a faint fill inside.
void PaintRing(Canvas& cv) {
    const Vec2 c = cv.centre();
    const float half = cv.width() * 0.5f;
    // On a 64-pixel sprite the ring sits at radius 25.6 with a band width of 2.24, which leaves
    // 6.4 pixels outside it for the glow.
    const float radius = half * 0.80f, width = half * 0.07f;
    cv.Fill([&](Vec2 p) {
        const float r = Length(p - c);
        const float band = (r - radius) / width;
        const float core = std::exp(-band * band * 1.2f);
        const float glow = 0.45f * std::exp(-std::abs(r - radius) / (half * 0.09f));
        // The cubic keeps the middle clear: 0.02 halfway out, 0.16 at the ring. The step down to 0
        // there stays hidden, because core is about 1 and the sum is clamped.
        const float inner = r < radius ? 0.16f * std::pow(r / radius, 3.f) : 0.f;
        const float fade = SmoothStep(half, half - 3, r);
        return Ink(WithAlpha(kWhite, Clamp01(core + glow + inner) * fade));
    });
}

// Four long tips and four short diagonal ones around a bright core.
void PaintSpark(Canvas& cv) {
    const Vec2 c = cv.centre();
    const float half = cv.width() * 0.5f;
    cv.Fill([&](Vec2 p) {
        const Vec2 q = p - c;
        const float main = Sparkle(q, half * 0.96f);
        const float diag = 0.45f * Sparkle(q, half * 0.42f, kPi / 4);
        const float glow = 0.3f * std::exp(-Dot(q, q) / (half * half * 0.035f));
        // Taking the larger axis offset makes the fade follow a square border, so the diagonals
        // are not cut to a circle.
        const float fade = SmoothStep(half, half - 2, std::max(std::abs(q.x), std::abs(q.y)));
        return Ink(WithAlpha(kWhite, Clamp01(main + diag + glow) * fade));
    });
}

// A jagged path from a to b by midpoint displacement.
void Bolt(std::vector<Vec2>& out, Vec2 a, Vec2 b, float spread, int depth, Rng& rng, float minX, float maxX) {
    // Each leaf appends only its end point, so the caller must put the start into the path first.
    // Depth d adds 2^d points, in order from a to b.
    if (depth == 0) {
        out.push_back(b);
        return;
    }
    Vec2 m = (a + b) * 0.5f;
    const Vec2 dir = b - a;
    // Unit normal of the segment; the lower bound on the length avoids dividing by zero when a and
    // b coincide.
    const Vec2 side = Vec2{-dir.y, dir.x} * (1 / std::max(Length(dir), 1e-3f));
    m = m + side * rng.Range(-spread, spread);
    m.x = std::clamp(m.x, minX, maxX);
    // Spread shrinks by 0.55 per level while segments roughly halve, so the large bends come first
    // and the later levels add only fine jags.
    Bolt(out, a, m, spread * 0.55f, depth - 1, rng, minX, maxX);
    Bolt(out, m, b, spread * 0.55f, depth - 1, rng, minX, maxX);
}

// One polyline of the bolt. The core is a half-width, since it is subtracted from the distance to
// the path, and brightness scales both the core and the glow.
struct Strand {
    std::vector<Vec2> pts;
    float core, brightness;
};

float DistanceToPath(Vec2 p, const std::vector<Vec2>& pts) {
    // A path with fewer than two points has no segment and keeps this huge distance, so it gives
    // no light.
    float d = 1e9f;
    for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, SdSegment(p, pts[i - 1], pts[i]));
    return d;
}

// Vertical bolt: white-hot core, blue-violet glow, a few forks; fades out at both ends.
void PaintLightning(Canvas& cv) {
    const float w = float(cv.width()), h = float(cv.height());
    // s is 1 on a 64-pixel-wide sprite, so the lengths below read as pixels at that size.
    const float mid = w / 2, s = w / 64;
    Rng rng(11);
    std::vector<Strand> strands;
    Strand main{{{mid, 2}}, 1.3f * s, 1};
    Bolt(main.pts, {mid, 2}, {mid, h - 2}, 13 * s, 7, rng, mid - 13 * s, mid + 13 * s);
    strands.push_back(main);
    for (int k = 0; k < 4; ++k) {
        // Depth 7 gives the main path 129 points, so the forks start at indices 23 to 96, inside
        // the path and clear of both ends.
        const size_t at = size_t(main.pts.size() * (0.18f + 0.19f * k));
        const Vec2 from = main.pts[at];
        const float dir = (k % 2 == 0) ? 1.f : -1.f;
        // A braced list is evaluated left to right, which fixes the order of the two random draws.
        const Vec2 to = {std::clamp(from.x + dir * rng.Range(9, 15) * s, 8 * s, w - 8 * s), from.y + rng.Range(22, 40) * s};
        Strand fork{{from}, 0.65f * s, 0.7f};
        Bolt(fork.pts, from, to, 6 * s, 4, rng, 7 * s, w - 7 * s);
        strands.push_back(fork);
    }
    const Color inner = Rgb(178, 168, 255), outer = Rgb(108, 70, 255);
    cv.Fill([&](Vec2 p) {
        float core = 0, glowNear = 0, glowFar = 0;
        for (const Strand& st : strands) {
            const float d = DistanceToPath(p, st.pts);
            // The strongest strand wins instead of a sum, so the places where forks leave the main
            // path do not flare up.
            core = std::max(core, st.brightness * cv.Cover(d - st.core));
            glowNear = std::max(glowNear, st.brightness * std::exp(-d / (2.8f * s)));
            glowFar = std::max(glowFar, st.brightness * std::exp(-d / (7.f * s)));
        }
        const float fade = SmoothStep(w / 2, w / 2 - 6 * s, std::abs(p.x - mid)) *
                           SmoothStep(0, 14 * s, p.y) * SmoothStep(h, h - 14 * s, p.y);
        Px px = Ink(WithAlpha(outer, Clamp01(0.75f * glowFar * fade)));
        const Px near = Ink(WithAlpha(inner, Clamp01(1.1f * glowNear * fade)));
        px = {near.r + px.r * (1 - near.a), near.g + px.g * (1 - near.a), near.b + px.b * (1 - near.a),
              near.a + px.a * (1 - near.a)};
        // The core keeps at least 0.35 of the fade and tapers over only 6 units at the ends, so
        // the hot line runs on beyond its glow.
        const Px hot = Ink(WithAlpha(kWhite, core * std::max(fade, 0.35f) * SmoothStep(0, 6 * s, std::min(p.y, h - p.y))));
        return Px{hot.r + px.r * (1 - hot.a), hot.g + px.g * (1 - hot.a), hot.b + px.b * (1 - hot.a),
                  hot.a + px.a * (1 - hot.a)};
    });
}

// Burst of streaks, white near the centre and gold towards the tips, each tip a bright spark.
void PaintFirework(Canvas& cv) {
    const Vec2 c = cv.centre();
    // Lengths are written for a sprite 160 pixels wide, where s is 1.
    const float half = cv.width() * 0.5f, s = half / 80;
    const Color gold = Rgb(255, 196, 72), paleGold = Rgb(255, 236, 170);
    struct Ray {
        Vec2 dir;
        float from, to, width;
    };
    std::vector<Ray> rays;
    Rng rng(5);
    const int n = 26;
    for (int k = 0; k < n; ++k) {
        // Rays are about 0.24 radians apart and shift by at most 0.06 each, so neighbours can
        // never swap places. The even count lets long and short alternate all the way round.
        const float a = k * 2 * kPi / n + rng.Range(-0.06f, 0.06f);
        const bool longRay = k % 2 == 0;
        const float to = (longRay ? rng.Range(60, 70) : rng.Range(40, 50)) * s;
        rays.push_back({{std::cos(a), std::sin(a)}, 12 * s, to, (longRay ? 1.5f : 1.1f) * s});
    }
    cv.Fill([&](Vec2 p) {
        const Vec2 q = p - c;
        const float r = Length(q);
        float streak = 0, tip = 0;
        for (const Ray& ray : rays) {
            // The direction has unit length, so the dot product is the distance along the ray and
            // the cross product the distance to its side.
            const float along = Dot(q, ray.dir);
            const float across = std::abs(q.x * ray.dir.y - q.y * ray.dir.x);
            const float t = Clamp01((along - ray.from) / (ray.to - ray.from));
            if (along > ray.from - 2 && along < ray.to + 2) {
                // A streak widens from 35% of its width at the inner end to the full width at the
                // tip.
                const float width = ray.width * (0.35f + 0.65f * t);
                streak = std::max(streak, std::pow(t, 1.3f) * SmoothStep(width + 1.2f * s, width * 0.3f, across) *
                                               SmoothStep(ray.to + 1.5f * s, ray.to - 0.5f * s, along));
            }
            const Vec2 end = ray.dir * ray.to;
            const float dt = Length(q - end);
            tip = std::max(tip, std::exp(-dt * dt / (5.f * s * s)) + 0.35f * std::exp(-dt / (3.f * s)));
        }
        const float core = std::exp(-r / (9 * s)) * 0.9f + 0.8f * Sparkle(q, 16 * s);
        const float fade = SmoothStep(half, half - 4 * s, r);
        const Color col = Mix(Mix(kWhite, paleGold, SmoothStep(4 * s, 30 * s, r)), gold, SmoothStep(35 * s, 70 * s, r));
        const float a = Clamp01(streak + tip * 0.95f + core) * fade;
        const Color tipCol = Mix(col, paleGold, Clamp01(tip));
        return Ink(WithAlpha(tipCol, a));
    });
    // Loose glitter between the streaks.
    Rng glitter(9);
    for (int k = 0; k < 22; ++k) {
        // Glitter has its own generator, so changes to the rays leave it in place.
        const float a = glitter.Range(0, 2 * kPi), r = glitter.Range(22, 66) * s, size = glitter.Range(2.5f, 4.5f) * s;
        const Vec2 at = c + Vec2{std::cos(a), std::sin(a)} * r;
        // Only the square around each sparkle is shaded, and adding its light brightens the
        // streaks below instead of covering them.
        cv.FillRect(at.x - size, at.y - size, at.x + size, at.y + size, [&](Vec2 p) {
            return Ink(WithAlpha(paleGold, 0.9f * Sparkle(p - at, size)));
        }, Blend::Add);
    }
}

}  // namespace

// The painters have internal linkage, so a new effect can be reached from outside only through an
// entry here.
void AddEffectArt(Painters& out) {
    out.Add("fx_particle", PaintParticle);
    out.Add("fx_ring", PaintRing);
    out.Add("fx_spark", PaintSpark);
    out.Add("fx_lightning", PaintLightning);
    out.Add("fx_firework", PaintFirework);
}

}  // namespace artgen
