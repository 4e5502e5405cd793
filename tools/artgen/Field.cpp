// Exact Euclidean distance transform (Felzenszwalb-Huttenlocher) turned into a signed field.
#include "tools/artgen/Field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace artgen {

namespace {

constexpr double kFar = 1e20;

// Squared distance transform of one row or column in place (lower envelope of parabolas).
void Edt1d(std::vector<double>& f, int n, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z) {
    const double inf = std::numeric_limits<double>::infinity();
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    auto meet = [&](int q, int p) { return ((f[size_t(q)] + double(q) * q) - (f[size_t(p)] + double(p) * p)) / (2.0 * (q - p)); };
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[size_t(k)]);
        while (s <= z[size_t(k)]) {
            --k;
            s = meet(q, v[size_t(k)]);
        }
        ++k;
        v[size_t(k)] = q;
        z[size_t(k)] = s;
        z[size_t(k) + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[size_t(k) + 1] < double(q)) ++k;
        const int p = v[size_t(k)];
        d[size_t(q)] = double(q - p) * double(q - p) + f[size_t(p)];
    }
    for (int q = 0; q < n; ++q) f[size_t(q)] = d[size_t(q)];
}

// Squared distance from every sample to the nearest sample where `seed` holds.
std::vector<double> SquaredDistance(const std::vector<bool>& seed, int cols, int rows) {
    std::vector<double> g(size_t(cols) * rows);
    for (size_t i = 0; i < g.size(); ++i) g[i] = seed[i] ? 0.0 : kFar;
    const int n = std::max(cols, rows);
    std::vector<double> f(static_cast<size_t>(n)), d(static_cast<size_t>(n)), z(static_cast<size_t>(n) + 1);
    std::vector<int> v(static_cast<size_t>(n));
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) f[size_t(y)] = g[size_t(y) * cols + x];
        Edt1d(f, rows, d, v, z);
        for (int y = 0; y < rows; ++y) g[size_t(y) * cols + x] = f[size_t(y)];
    }
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) f[size_t(x)] = g[size_t(y) * cols + x];
        Edt1d(f, cols, d, v, z);
        for (int x = 0; x < cols; ++x) g[size_t(y) * cols + x] = f[size_t(x)];
    }
    return g;
}

}  // namespace

Field::Field(int width, int height, int supersample)
    : cols_(width * supersample), rows_(height * supersample), ss_(supersample), v_(size_t(cols_) * rows_, 0.f) {}

float Field::Sample(Vec2 p) const {
    const float fx = std::clamp(p.x * ss_ - 0.5f, 0.f, float(cols_ - 1));
    const float fy = std::clamp(p.y * ss_ - 0.5f, 0.f, float(rows_ - 1));
    const int x0 = int(fx), y0 = int(fy);
    const int x1 = std::min(x0 + 1, cols_ - 1), y1 = std::min(y0 + 1, rows_ - 1);
    const float tx = fx - x0, ty = fy - y0;
    const float a = At(x0, y0) + (At(x1, y0) - At(x0, y0)) * tx;
    const float b = At(x0, y1) + (At(x1, y1) - At(x0, y1)) * tx;
    return a + (b - a) * ty;
}

Field Field::SignedDistance() const {
    std::vector<bool> inside(v_.size()), outside(v_.size());
    for (size_t i = 0; i < v_.size(); ++i) {
        inside[i] = v_[i] >= 0.5f;
        outside[i] = !inside[i];
    }
    const std::vector<double> toInside = SquaredDistance(inside, cols_, rows_);
    const std::vector<double> toOutside = SquaredDistance(outside, cols_, rows_);
    Field out(cols_ / ss_, rows_ / ss_, ss_);
    const float inv = 1.f / ss_;
    for (size_t i = 0; i < v_.size(); ++i) {
        // Partly covered samples sit on the edge: their coverage places it to a fraction of a
        // sample. Elsewhere the edge is about half a sample short of the nearest sample across it.
        const float c = v_[i];
        float d;
        if (c > 0.f && c < 1.f)
            d = 0.5f - c;
        else if (inside[i])
            d = -(float(std::sqrt(toOutside[i])) - 0.5f);
        else
            d = float(std::sqrt(toInside[i])) - 0.5f;
        out.v_[i] = d * inv;
    }
    return out;
}

}  // namespace artgen
