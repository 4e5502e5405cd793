// Ogg Vorbis encoding of a clip (Debian's libvorbis), for the long music loop: a few hundred
// kilobytes instead of megabytes of PCM. The stream's last granule position holds the exact
// sample count, so a decoder gives back the clip's length to the sample and the loop stays gapless.
#pragma once
#include <string>

#include "tools/soundgen/Synth.h"

namespace soundgen {

// Mono at kRate, variable bit rate at `quality` (-0.1 to 1); the same bytes for the same clip.
std::string EncodeVorbis(const Buffer& samples, float quality);

}  // namespace soundgen
