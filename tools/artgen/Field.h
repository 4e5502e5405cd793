// A scalar grid on a canvas' supersampled raster: text coverage and the distance field made from it.
#pragma once
#include <vector>

#include "tools/artgen/Canvas.h"

namespace artgen {

class Field {
public:
    // Covers a width x height sprite at `supersample` samples per pixel.
    Field(int width, int height, int supersample);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    int supersample() const { return ss_; }
    float& At(int i, int j) { return v_[size_t(j) * cols_ + i]; }
    float At(int i, int j) const { return v_[size_t(j) * cols_ + i]; }

    // Bilinear value at a point in sprite pixels; beyond the edge the border value.
    float Sample(Vec2 p) const;

    // Signed distance (sprite pixels, negative inside) to the shape whose coverage this holds.
    Field SignedDistance() const;

private:
    int cols_, rows_, ss_;
    std::vector<float> v_;
};

}  // namespace artgen
