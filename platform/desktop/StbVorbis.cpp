// Debian's stb_vorbis (libstb-dev), compiled here once: the music's Ogg Vorbis decoder.
// Third-party code, built without our warning flags (see CMakeLists.txt).
#include <stb/stb_vorbis.h>
