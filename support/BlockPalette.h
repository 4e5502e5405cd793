// The five block colours, red, yellow, green, blue and purple (colour numbers 1 to 5), as 8-bit
// RGB: the blocks' art, their stars' trails, their explosions and the picture tests all take
// them from here.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

struct BlockRgb {
    uint8_t r, g, b;
    std::string Hex() const {
        char out[8];
        std::snprintf(out, sizeof out, "#%02x%02x%02x", r, g, b);
        return out;
    }
};

inline constexpr std::array<BlockRgb, 5> kBlockPalette{{{248, 42, 45}, {248, 220, 44}, {171, 248, 44}, {42, 187, 248}, {215, 44, 248}}};
