// The game's PNGs kept decoded in the user's cache folder: a start that finds its picture there
// maps the file instead of inflating and unfiltering the PNG again (the atlas's decode was most
// of a start's own work besides the window). The cache is only ever a copy: a file that is
// missing, short, damaged or made from another PNG is ignored and written afresh.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gles2/Image.h"

namespace fw {

// A decoded picture: either mapped from the cache (`pixels` points into the mapping) or held in
// `image`. Moves only; the mapping goes with it.
class Picture {
public:
    Picture() = default;
    ~Picture();
    Picture(Picture&& o) noexcept;
    Picture& operator=(Picture&& o) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width = 0, height = 0, channels = 0;
    const uint8_t* pixels = nullptr;  // rows top first; null when empty
    bool mapped() const { return map_ != nullptr; }
    bool empty() const { return pixels == nullptr; }
    ImageView view() const { return {width, height, channels, pixels}; }
    // Lets the pixels go (unmapped or freed).
    void Release();

    Image image;  // the decoded PNG when it was not mapped

private:
    friend bool LoadPicture(const std::string&, int, const std::string&, Picture&, std::string*);
    void* map_ = nullptr;
    size_t mapSize_ = 0;
};

// `png` decoded to `channels`, from `cacheFolder` when a copy of this very PNG is there; else
// decoded and, when `cacheFolder` is not empty, a copy left there for the next start (written to
// a temporary file and renamed, so a crash never leaves half a file under the name). False with
// a message only when the PNG itself cannot be read.
bool LoadPicture(const std::string& png, int channels, const std::string& cacheFolder, Picture& out, std::string* error);

// $XDG_CACHE_HOME/cubefall, else ~/.cache/cubefall; empty when neither can be had (no cache).
std::string DefaultCacheFolder();

}  // namespace fw
