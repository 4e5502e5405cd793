// The game's PNGs kept decoded in the user's cache folder (see PictureCache.h).
#include "platform/desktop/PictureCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fw {

namespace fs = std::filesystem;

namespace {

// The file: this header, then the pixels from kPixelsAt on. Native byte order: the cache is this
// machine's own.
constexpr char kMagic[8] = {'C', 'F', 'P', 'I', 'X', 'E', 'L', '1'};
constexpr size_t kPixelsAt = 64;
struct Header {
    char magic[8];
    uint32_t width, height, channels, reserved;
    uint64_t pngSize, pngHash, pixelsHash;
};
static_assert(sizeof(Header) <= kPixelsAt);
constexpr uint32_t kLargest = 16384;  // a side; a header beyond it is damaged

// A quick 64-bit hash (four words a step, on four lanes so they do not wait on each other): tells
// this PNG from another, and a damaged copy from a whole one. Not for anything an attacker chooses.
uint64_t Hash(const uint8_t* p, size_t n) {
    constexpr uint64_t kMul[4] = {0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull, 0x9E3779B97F4A7C15ull, 0xD6E8FEB86659FD93ull};
    uint64_t lane[4] = {n, ~n, n * kMul[2], n ^ kMul[3]};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul[k];
            lane[k] ^= lane[k] >> 32;
        }
    uint8_t rest[32] = {};
    std::memcpy(rest, p + i, n - i);
    uint64_t h = 0;
    for (int k = 0; k < 4; ++k) {
        uint64_t w;
        std::memcpy(&w, rest + 8 * k, 8);
        h = (h ^ lane[k] ^ w) * kMul[k];
        h ^= h >> 29;
    }
    return h;
}

// The size and hash of the file at `path`, read through a mapping (no copy); false when it cannot be read.
bool HashFile(const std::string& path, uint64_t& size, uint64_t& hash) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    void* m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (m == MAP_FAILED) return false;
    hash = Hash(static_cast<const uint8_t*>(m), size);
    ::munmap(m, size);
    return true;
}

// The cached copy at `path` when it is whole and made from the PNG of `pngSize` bytes hashing to
// `pngHash`, decoded to `channels`.
bool MapCopy(const std::string& path, int channels, uint64_t pngSize, uint64_t pngHash, Picture& out, void*& map,
             size_t& mapSize) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kPixelsAt)) {
        ::close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    // Mapped whole and at once: one call instead of a fault every few pages as the texture reads it.
    void* m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (m == MAP_FAILED) return false;
    Header h;
    std::memcpy(&h, m, sizeof h);
    const auto* px = static_cast<const uint8_t*>(m) + kPixelsAt;
    const bool ok = std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.channels == static_cast<uint32_t>(channels) &&
                    h.width > 0 && h.height > 0 && h.width <= kLargest && h.height <= kLargest && h.pngSize == pngSize &&
                    h.pngHash == pngHash &&
                    size == kPixelsAt + static_cast<size_t>(h.width) * h.height * h.channels &&
                    Hash(px, size - kPixelsAt) == h.pixelsHash;
    if (!ok) {
        ::munmap(m, size);
        return false;
    }
    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    out.channels = static_cast<int>(h.channels);
    out.pixels = px;
    map = m;
    mapSize = size;
    return true;
}

// A copy of `img` for the next start; a failure only means there is none.
void WriteCopy(const std::string& folder, const std::string& path, const Image& img, uint64_t pngSize, uint64_t pngHash) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.width = static_cast<uint32_t>(img.width);
    h.height = static_cast<uint32_t>(img.height);
    h.channels = static_cast<uint32_t>(img.channels);
    h.pngSize = pngSize;
    h.pngHash = pngHash;
    h.pixelsHash = Hash(img.pixels.data(), img.pixels.size());
    char head[kPixelsAt] = {};
    std::memcpy(head, &h, sizeof h);
    // Another start may write the same copy meanwhile: each writes a file of its own, and the
    // rename puts a whole one under the name.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    bool ok = false;
    if (std::FILE* f = std::fopen(tmp.c_str(), "wb")) {
        ok = std::fwrite(head, 1, sizeof head, f) == sizeof head &&
             std::fwrite(img.pixels.data(), 1, img.pixels.size(), f) == img.pixels.size();
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) std::remove(tmp.c_str());
}

}  // namespace

Picture::~Picture() { Release(); }

Picture::Picture(Picture&& o) noexcept { *this = std::move(o); }

Picture& Picture::operator=(Picture&& o) noexcept {
    if (this == &o) return *this;
    Release();
    width = o.width;
    height = o.height;
    channels = o.channels;
    image = std::move(o.image);
    map_ = o.map_;
    mapSize_ = o.mapSize_;
    pixels = map_ ? o.pixels : (image.pixels.empty() ? nullptr : image.pixels.data());
    o.map_ = nullptr;
    o.mapSize_ = 0;
    o.pixels = nullptr;
    o.width = o.height = o.channels = 0;
    return *this;
}

void Picture::Release() {
    if (map_) ::munmap(map_, mapSize_);
    map_ = nullptr;
    mapSize_ = 0;
    image = {};
    pixels = nullptr;
}

bool LoadPicture(const std::string& png, int channels, const std::string& cacheFolder, Picture& out, std::string* error) {
    out.Release();
    uint64_t size = 0, hash = 0;
    const bool cached = !cacheFolder.empty() && HashFile(png, size, hash);
    const std::string copy = cacheFolder + "/" + fs::path(png).filename().string() + ".pixels";
    if (cached && MapCopy(copy, channels, size, hash, out, out.map_, out.mapSize_)) return true;
    if (!LoadPng(png, channels, out.image, error)) return false;
    out.width = out.image.width;
    out.height = out.image.height;
    out.channels = out.image.channels;
    out.pixels = out.image.pixels.empty() ? nullptr : out.image.pixels.data();
    if (cached && out.pixels) WriteCopy(cacheFolder, copy, out.image, size, hash);
    return true;
}

std::string DefaultCacheFolder() {
    // A relative XDG_CACHE_HOME is invalid by the XDG rules and is ignored.
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') return std::string(x) + "/cubefall";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/cubefall";
    return {};
}

}  // namespace fw
