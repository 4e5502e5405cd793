// The decoded pictures kept in the cache folder: a start that finds a whole copy of this very PNG
// maps it and gets the same pixels; a copy that is missing, damaged or made from another PNG is
// never used, the PNG is decoded and a whole copy written for the next start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/PictureCache.h"
#include "platform/gles2/Image.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test processes running side by side apart. Within one process
// each instance has the same path, and the destructor deletes the whole tree, so two must not be
// alive at once.
struct TempDir {
    fs::path dir = fs::temp_directory_path() / ("cubefall-picturecache-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(dir); }
    ~TempDir() { fs::remove_all(dir); }
};

// The same seed gives the same pixels on every run, so a failure repeats. Each byte comes from
// bits 16 to 23 of the generator's state, because the low bits of such a generator repeat after a
// short cycle; the unsigned state wraps by definition.
fw::Image Noise(int w, int h, int channels, uint32_t seed) {
    fw::Image img;
    img.width = w;
    img.height = h;
    img.channels = channels;
    img.pixels.resize(static_cast<size_t>(w) * h * channels);
    for (uint8_t& p : img.pixels) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<uint8_t>(seed >> 16);
    }
    return img;
}

// A picture without pixels gives an empty vector, so a comparison with real art fails instead of
// reading through null.
std::vector<uint8_t> PixelsOf(const fw::Picture& p) {
    return p.pixels ? std::vector<uint8_t>(p.pixels, p.pixels + static_cast<size_t>(p.width) * p.height * p.channels)
                    : std::vector<uint8_t>{};
}

// Rewrites the file through a string, so a change may alter its length as well as its bytes. The
// inner block closes the reader before the file is truncated, and the temporary writer is flushed
// and closed at the end of its statement, before the next load.
void Edit(const fs::path& file, const std::function<void(std::string&)>& change) {
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    change(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class PictureCacheTest : public ::testing::TestWithParam<int> {
protected:
    // Declared first because the paths below are built from it, in order of declaration; likewise
    // channels must stand before art.
    TempDir tmp;
    std::string png = (tmp.dir / "art.png").string();
    std::string cache = (tmp.dir / "cache").string();
    fs::path copy = tmp.dir / "cache" / "art.png.pixels";
    int channels = GetParam();
    fw::Image art = Noise(37, 23, channels, 7);

    void SetUp() override { ASSERT_TRUE(fw::SavePng(png, art)); }

    // Loads the picture; expects the PNG's pixels, mapped or not as said.
    void ExpectLoads(const fw::Image& want, bool mapped, const std::string& what) {
        fw::Picture p;
        std::string err;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(fw::LoadPicture(png, channels, cache, p, &err)) << what << ": " << err;
        EXPECT_EQ(p.mapped(), mapped) << what;
        EXPECT_EQ(p.width, want.width) << what;
        EXPECT_EQ(p.height, want.height) << what;
        EXPECT_EQ(p.channels, channels) << what;
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print the pixel bytes.
        EXPECT_TRUE(PixelsOf(p) == want.pixels) << what << ": the pixels differ";
    }
};

TEST_P(PictureCacheTest, AWholeCopyIsMappedAndTheSame) {
    ExpectLoads(art, false, "first start: decoded");
    ASSERT_TRUE(fs::exists(copy));
    ExpectLoads(art, true, "next start: mapped");
    // Moved, it keeps its pixels; released, it holds none.
    fw::Picture p;
    ASSERT_TRUE(fw::LoadPicture(png, channels, cache, p, nullptr));
    fw::Picture moved = std::move(p);
    EXPECT_TRUE(moved.mapped());
    EXPECT_TRUE(PixelsOf(moved) == art.pixels);
    // Read after the move on purpose: the source has to give up its pixels, leaving one owner.
    EXPECT_TRUE(p.empty());
    moved.Release();
    EXPECT_TRUE(moved.empty());
}

TEST_P(PictureCacheTest, AnotherPngIsDecodedAndItsCopyReplaces) {
    ExpectLoads(art, false, "first start");
    // With equal dimensions, width, height and channels cannot tell the old copy from the new art.
    const fw::Image other = Noise(37, 23, channels, 99);  // same size, other pixels
    ASSERT_TRUE(fw::SavePng(png, other));
    ExpectLoads(other, false, "the art changed");
    ExpectLoads(other, true, "the start after");
}

TEST_P(PictureCacheTest, ADamagedCopyIsNeverUsed) {
    // Where the pixels start in a copy; it has to follow the copy's layout, or the pixel case
    // would damage something else.
    const size_t header = 64;
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> damages = {
        {"cut short", [](std::string& b) { b.resize(b.size() - 5); }},
        {"a longer file", [](std::string& b) { b += "xyz"; }},
        {"a pixel changed", [&](std::string& b) { b[header + 17] = static_cast<char>(b[header + 17] ^ 0x40); }},
        {"another magic", [](std::string& b) { b[0] = 'X'; }},
        {"a size in the header changed", [](std::string& b) { b[8] = static_cast<char>(b[8] + 1); }},
        {"only the header", [&](std::string& b) { b.resize(header); }},
        {"empty", [](std::string& b) { b.clear(); }},
    };
    for (const auto& [what, damage] : damages) {
        // Every damage starts from a fresh copy, then takes three loads: decoded, decoded again
        // because of the damage, and mapped from the rewritten copy.
        fs::remove_all(cache);
        ExpectLoads(art, false, std::string(what) + ": first start");
        Edit(copy, damage);
        ExpectLoads(art, false, what);
        ExpectLoads(art, true, std::string(what) + ": written whole again");
    }
}

TEST_P(PictureCacheTest, NoCacheFolderStillLoads) {
    // art.png is a regular file, so creating a folder beneath it fails whatever the user's
    // permissions.
    cache = (tmp.dir / "art.png").string() + "/under-a-file";  // a folder that cannot be made
    ExpectLoads(art, false, "under a file");
    fw::Picture p;
    ASSERT_TRUE(fw::LoadPicture(png, channels, "", p, nullptr));
    EXPECT_FALSE(p.mapped());
    EXPECT_TRUE(PixelsOf(p) == art.pixels);
}

TEST_P(PictureCacheTest, AMissingPngFailsWithItsName) {
    fw::Picture p;
    std::string err;
    EXPECT_FALSE(fw::LoadPicture((tmp.dir / "none.png").string(), channels, cache, p, &err));
    EXPECT_NE(err.find("none.png"), std::string::npos) << err;
    EXPECT_TRUE(p.empty());
    // The failed load must not leave a copy behind for a later start to find.
    EXPECT_FALSE(fs::exists(tmp.dir / "cache" / "none.png.pixels"));
}

// The atlas is read as RGBA, the font as grey.
INSTANTIATE_TEST_SUITE_P(Channels, PictureCacheTest, ::testing::Values(4, 1));

}  // namespace
