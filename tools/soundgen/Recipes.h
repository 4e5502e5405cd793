// The game's sound clips, each made by one recipe function.
#pragma once

#include <span>

#include "tools/soundgen/Synth.h"

namespace soundgen {

struct Clip {
    const char* name;   // file name without ".wav", as the game's audio code asks for it
    Buffer (*render)();
};

// Every clip the game plays, in a fixed order.
std::span<const Clip> Clips();

// The looping background tune (Music.cpp); the rest live in Effects.cpp.
Buffer Bgm();

}  // namespace soundgen
