// The persisted record of one block; it always mirrors its block's colour, row and column.
#pragma once
#include <cstdint>

struct CubeData {
    int32_t color = 0;
    int32_t row = 0;
    int32_t column = 0;
    bool operator==(const CubeData&) const = default;
};
