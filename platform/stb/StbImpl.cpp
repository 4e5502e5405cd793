// The one home of the stb implementations (PNG reading and writing, rectangle packing, TrueType,
// the music's Ogg Vorbis decoder) for the renderer, the backends, the generators and the tests;
// their own warnings stay here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif

#ifndef __EMSCRIPTEN__  // the page writes no PNG
#include <zlib.h>

#include <cstdlib>

// zlib instead of stb's own deflate, at its best setting at stb's default level: the atlas is
// what the game downloads. A lower level asked for (a test's screenshots) is taken as it is.
static unsigned char* ZlibCompress(unsigned char* data, int size, int* outSize, int quality) {
    uLongf bound = compressBound(static_cast<uLong>(size));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    const int level = quality >= 8 ? Z_BEST_COMPRESSION : quality < 1 ? 1 : quality;
    if (!out || compress2(out, &bound, data, static_cast<uLong>(size), level) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outSize = static_cast<int>(bound);
    return out;
}
#define STBIW_ZLIB_COMPRESS ZlibCompress
#endif

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#ifndef __EMSCRIPTEN__  // the page reads PNGs only: the browser decodes its music
// Rect pack first: stb_truetype brings a stand-in of its own when it sees none.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#include <stb/stb_vorbis.h>  // its implementation comes with it; users include it header-only
#endif

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
