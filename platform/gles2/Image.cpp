#include "platform/gles2/Image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif
#ifdef CUBEFALL_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <stb/stb_image.h>  // implemented once, in platform/stb
#include <stb/stb_image_write.h>

namespace fw {

#ifndef __EMSCRIPTEN__
namespace {

uint32_t Be32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

int ChannelsOf(int colourType) {
    switch (colourType) {
        case 0: return 1;  // grey
        case 2: return 3;  // RGB
        case 4: return 2;  // grey and alpha
        case 6: return 4;  // RGBA
        default: return 0;
    }
}

// The image data of a PNG, inflated on demand from its IDAT chunks in order.
class IdatStream {
public:
    IdatStream(const unsigned char* bytes, size_t size) : b_(bytes), size_(size) { ok_ = inflateInit(&zs_) == Z_OK; }
    ~IdatStream() {
        if (ok_) inflateEnd(&zs_);
    }
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    // Exactly `n` bytes into `dst`; false when the data ends first or is damaged.
    bool Read(unsigned char* dst, size_t n) {
        if (!ok_) return false;
        zs_.next_out = dst;
        zs_.avail_out = static_cast<uInt>(n);
        while (zs_.avail_out > 0) {
            if (zs_.avail_in == 0 && !NextChunk()) return false;
            const int r = inflate(&zs_, Z_NO_FLUSH);
            if (r == Z_STREAM_END) return zs_.avail_out == 0;
            if (r == Z_BUF_ERROR && zs_.avail_in == 0) continue;  // the next chunk goes on
            if (r != Z_OK) return false;
        }
        return true;
    }

private:
    bool NextChunk() {
        while (at_ + 12 <= size_) {
            const uint32_t len = Be32(b_ + at_);
            const size_t data = at_ + 8;
            if (len > size_ - data - 4) return false;  // cut short
            const unsigned char* type = b_ + at_ + 4;
            at_ = data + len + 4;  // past its CRC
            if (std::memcmp(type, "IEND", 4) == 0) return false;
            if (std::memcmp(type, "IDAT", 4) == 0 && len > 0) {
                zs_.next_in = const_cast<unsigned char*>(b_ + data);
                zs_.avail_in = len;
                return true;
            }
        }
        return false;
    }

    const unsigned char* b_;
    size_t size_;
    size_t at_ = 8;  // past the signature
    z_stream zs_{};
    bool ok_ = false;
};

#ifdef __SSE2__
// The Paeth filter on four-byte pixels, the four channels side by side (16-bit lanes): the
// atlas's rows are mostly Paeth, and byte by byte each waits on the one before.
void PaethRgba(unsigned char* row, const unsigned char* prev, size_t n) {
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xff);
    const auto load = [&](const unsigned char* p) {
        int v;
        std::memcpy(&v, p, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
    };
    const auto abs16 = [&](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(zero, x)); };
    const auto pick = [](__m128i when, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(when, yes), _mm_andnot_si128(when, no));
    };
    __m128i a = zero, c = zero;  // left and upper left
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const __m128i b = load(prev + i);
        const __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
        const __m128i da = abs16(pa), db = abs16(pb), dc = abs16(_mm_add_epi16(pa, pb));
        const __m128i least = _mm_min_epi16(dc, _mm_min_epi16(da, db));
        const __m128i pred = pick(_mm_cmpeq_epi16(least, da), a, pick(_mm_cmpeq_epi16(least, db), b, c));
        a = _mm_and_si128(_mm_add_epi16(load(row + i), pred), low);
        const int out = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
        std::memcpy(row + i, &out, 4);
        c = b;
    }
}
#endif

// Undoes a row's filter in place, `prev` being the row above, already undone (zeros above the first).
bool Unfilter(unsigned filter, unsigned char* row, const unsigned char* prev, size_t n, size_t bpp) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (size_t i = bpp; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + prev[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bpp; ++i) row[i] = static_cast<unsigned char>(row[i] + (prev[i] >> 1));
            for (size_t i = bpp; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + ((row[i - bpp] + prev[i]) >> 1));
            return true;
        case 4:
#ifdef __SSE2__
            if (bpp == 4) {
                PaethRgba(row, prev, n);
                return true;
            }
#endif
            for (size_t i = 0; i < bpp; ++i) row[i] = static_cast<unsigned char>(row[i] + prev[i]);
            for (size_t i = bpp; i < n; ++i) {
                const int a = row[i - bpp], b = prev[i], c = prev[i - bpp];
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                const int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                row[i] = static_cast<unsigned char>(row[i] + pred);
            }
            return true;
        default:
            return false;
    }
}

constexpr uint32_t kLargestSide = 16384;

#ifdef CUBEFALL_LIBDEFLATE
// The whole image data at once with libdeflate (about three times zlib's pace on the atlas),
// into the picture's own buffer, a filter byte ahead of each row; then each row is moved down
// over the filter bytes before it and unfiltered in place. False when the data is damaged.
bool InflateWhole(const unsigned char* bytes, size_t size, uint32_t h, size_t stride, size_t bpp, std::vector<unsigned char>& px) {
    // One IDAT chunk (as the game's pictures are written) is used where it lies; more are joined.
    const unsigned char* data = nullptr;
    size_t dataSize = 0, chunks = 0;
    std::vector<unsigned char> joined;
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t len = Be32(bytes + at);
        if (len > size - at - 12) return false;  // cut short
        const unsigned char* type = bytes + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) == 0 && len > 0) {
            if (++chunks == 2) joined.assign(data, data + dataSize);
            if (chunks >= 2) joined.insert(joined.end(), bytes + at + 8, bytes + at + 8 + len);
            else data = bytes + at + 8;
            dataSize += len;
        }
        at += 12 + static_cast<size_t>(len);
    }
    if (chunks == 0) return false;
    if (chunks >= 2) data = joined.data();
    const size_t filtered = (stride + 1) * h;
    px.resize(filtered);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return false;
    size_t got = 0;
    const libdeflate_result r = libdeflate_zlib_decompress(d, data, dataSize, px.data(), filtered, &got);
    libdeflate_free_decompressor(d);
    if (r != LIBDEFLATE_SUCCESS || got != filtered) return false;
    const std::vector<unsigned char> zeros(stride, 0);
    for (size_t y = 0; y < h; ++y) {
        const unsigned filter = px[y * (stride + 1)];
        unsigned char* row = px.data() + y * stride;
        std::memmove(row, px.data() + y * (stride + 1) + 1, stride);
        if (!Unfilter(filter, row, y ? row - stride : zeros.data(), stride, bpp)) return false;
    }
    px.resize(stride * h);
    return true;
}
#endif

// The game's own colour pictures (8 bits a channel, not interlaced, RGBA and asked for so),
// inflated straight into the picture, with no second copy: the atlas at start-up. False for
// anything else, which the general reader takes.
bool ReadOwnPng(const std::string& path, int channels, Image& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<size_t>(size));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        }
    }
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 || Be32(&bytes[8]) != 13 ||
        std::memcmp(&bytes[12], "IHDR", 4) != 0)
        return false;
    const unsigned char* ihdr = &bytes[16];
    const uint32_t w = Be32(ihdr), h = Be32(ihdr + 4);
    const int depth = ihdr[8], colourType = ihdr[9], interlace = ihdr[12];
    // Four channels, and grey (the font) where libdeflate inflates: with zlib a grey picture, a
    // quarter of the bytes, reads as fast with the general reader.
#ifdef CUBEFALL_LIBDEFLATE
    const bool taken = channels == 4 || channels == 1;
#else
    const bool taken = channels == 4;
#endif
    if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide || depth != 8 || interlace != 0 || !taken ||
        ChannelsOf(colourType) != channels)
        return false;
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(channels);
    Image img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.channels = channels;
#ifdef CUBEFALL_LIBDEFLATE
    if (!InflateWhole(bytes.data(), bytes.size(), h, stride, static_cast<size_t>(channels), img.pixels)) return false;
    out = std::move(img);
    return true;
#endif
    // zlib, a row at a time.
    img.pixels.resize(stride * h);
    const std::vector<unsigned char> zeros(stride, 0);
    IdatStream data(bytes.data(), bytes.size());
    for (size_t y = 0; y < h; ++y) {
        unsigned char filter = 0;
        unsigned char* row = img.pixels.data() + y * stride;
        if (!data.Read(&filter, 1) || !data.Read(row, stride) ||
            !Unfilter(filter, row, y ? row - stride : zeros.data(), stride, static_cast<size_t>(channels)))
            return false;
    }
    out = std::move(img);
    return true;
}

}  // namespace
#endif

bool LoadPng(const std::string& path, int channels, Image& out, std::string* error) {
#ifndef __EMSCRIPTEN__
    if (ReadOwnPng(path, channels, out)) return true;
#endif
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, channels);
    if (!data) {
        if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
        return false;
    }
    out.width = w;
    out.height = h;
    out.channels = channels ? channels : n;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * out.channels);
    stbi_image_free(data);
    return true;
}

bool SavePng(const std::string& path, const Image& image, bool quick) {
    const int level = stbi_write_png_compression_level;
    if (quick) stbi_write_png_compression_level = 1;
    const bool ok = stbi_write_png(path.c_str(), image.width, image.height, image.channels, image.pixels.data(),
                                   image.width * image.channels) != 0;
    stbi_write_png_compression_level = level;
    return ok;
}

}  // namespace fw
