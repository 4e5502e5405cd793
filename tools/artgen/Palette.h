// The block colours for the art: the game's own palette (support/BlockPalette.h), which the
// blocks, their stars, the explosions and the picture tests share.
#pragma once
#include "support/BlockPalette.h"
#include "tools/artgen/Canvas.h"

namespace artgen {

constexpr int kBlockColours = static_cast<int>(kBlockPalette.size());
// cube1..cube5: red, yellow, green, blue, purple.
inline Color BlockColour(int index) {
    const BlockRgb& c = kBlockPalette[index];
    return Rgb(c.r, c.g, c.b);
}

}  // namespace artgen
