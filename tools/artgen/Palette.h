// The block colours, shared by the blocks, their stars and the previews.
#pragma once
#include "tools/artgen/Canvas.h"

namespace artgen {

constexpr int kBlockColours = 5;
// cube1..cube5: red, yellow, green, blue, purple.
inline Color BlockColour(int index) {
    static const Color colours[kBlockColours] = {Rgb(248, 42, 45), Rgb(248, 220, 44), Rgb(171, 248, 44),
                                                 Rgb(42, 187, 248), Rgb(215, 44, 248)};
    return colours[index];
}

}  // namespace artgen
