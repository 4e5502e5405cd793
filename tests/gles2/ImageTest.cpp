// Reading PNGs: the game's own pictures come out exactly as the general reader gives them,
// whatever the row filters and however the data is cut into chunks; other kinds still load;
// damaged files fail with the file's name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include "app/DataDir.h"
#include "platform/gles2/Image.h"

namespace {

namespace fs = std::filesystem;

// Checks LoadPng against pixels known beforehand and against stb_image. Picture makes the pixels,
// stbi_write_png stores them in a TempDir, LoadPng reads them back, and ExpectSame compares the
// result with the source or with what General got. The tests for split and damaged files step in
// between, taking the file's bytes with Bytes and storing altered ones with Write. TempDir names
// its folder after the process and removes it with its contents at the end of the scope, so paths
// in it are good only while it lives.
struct TempDir {
    fs::path dir = fs::temp_directory_path() / ("cubefall-image-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(dir); }
    // Two of these alive at once in one process would share a folder, and the first to go would
    // take it from the other.
    ~TempDir() { fs::remove_all(dir); }
};

// What the general reader makes of the file, in `channels`.
fw::Image General(const std::string& path, int channels) {
    fw::Image img;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, channels);
    // A file stb_image cannot read gives an image without pixels, which then fails the comparison
    // with a picture that was read.
    if (!data) return img;
    img.width = w;
    img.height = h;
    // The count asked for and not n: stb_image sets n to what the file stores, while the data
    // comes in the count asked for.
    img.channels = channels;
    // The cast comes first so that the whole product is worked out in size_t and not in int.
    img.pixels.assign(data, data + static_cast<size_t>(w) * h * channels);
    stbi_image_free(data);
    return img;
}

void ExpectSame(const fw::Image& a, const fw::Image& b, const std::string& what) {
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.channels, b.channels) << what;
    // A plain truth check, so that a failure prints one line and not the contents of the pixels.
    EXPECT_TRUE(a.pixels == b.pixels) << what << ": the pixels differ";
}

// Gradients, edges and noise, so that every filter has something to predict.
fw::Image Picture(int w, int h, int channels) {
    fw::Image img;
    img.width = w;
    img.height = h;
    img.channels = channels;
    // A fixed start makes the same noise on each run, so a failure can be repeated.
    uint32_t r = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                r = r * 1103515245u + 12345u;
                // A slope in x, y and channel, plus 90 on alternate cells of 5 x 4 pixels, plus
                // noise of 0 to 15 from the top four bits. At x 5, y 0, channel 0 that is 35 + 90
                // = 125 before the noise.
                const int v = (x * 7 + y * 3 + c * 50) + ((x / 5 + y / 4) % 2 ? 90 : 0) + static_cast<int>(r >> 28);
                // Wraps past 255, which adds more sharp edges: 468 becomes 212.
                img.pixels.push_back(static_cast<uint8_t>(v));
            }
    return img;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary and closes at the end of the statement, so the file is complete when
// this returns. An earlier file of that name is replaced.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(ImageTest, EveryRowFilterReadsAsTheGeneralReaderReadsIt) {
    TempDir tmp;
    for (int channels : {1, 2, 3, 4})
        for (int filter : {-1, 0, 1, 2, 3, 4}) {  // -1: the writer picks one a row
            const std::string what = std::to_string(channels) + " channels, filter " + std::to_string(filter);
            const std::string path = (tmp.dir / "p.png").string();
            const fw::Image src = Picture(37, 23, channels);
            // This is a global of stb_image_write, so it is put back to -1 after the write, or
            // later pictures would be written with the same filter.
            stbi_write_force_png_filter = filter;
            ASSERT_TRUE(stbi_write_png(path.c_str(), src.width, src.height, channels, src.pixels.data(), src.width * channels));
            stbi_write_force_png_filter = -1;
            fw::Image read;
            std::string err;
            ASSERT_TRUE(fw::LoadPng(path, channels, read, &err)) << what << ": " << err;
            // PNG loses nothing, so the source itself is the measure here and stb_image is not
            // needed.
            ExpectSame(read, src, what);
            // In other channels than stored: as the general reader converts them.
            const int other = channels == 4 ? 1 : 4;
            // One to three stored channels are read as 4 and four as 1, so both widening and
            // narrowing are tried. The same image is loaded into again and must be replaced whole.
            ASSERT_TRUE(fw::LoadPng(path, other, read, &err)) << what << ": " << err;
            ExpectSame(read, General(path, other), what + ", read as " + std::to_string(other));
        }
}

TEST(ImageTest, TheGamesPicturesReadAsTheGeneralReaderReadsThem) {
    const std::string data = FindDataDir();
    ASSERT_FALSE(data.empty());
    for (auto [file, channels] : {std::pair{"atlas.png", 4}, {"font.png", 1}, {"icon.png", 4}}) {
        const std::string path = data + "/" + file;
        fw::Image read;
        std::string err;
        ASSERT_TRUE(fw::LoadPng(path, channels, read, &err)) << err;
        ExpectSame(read, General(path, channels), file);
    }
}

// Other writers cut the image data into many chunks (the game's own is one): read alike.
TEST(ImageTest, DataSplitOverSeveralChunksReadsTheSame) {
    TempDir tmp;
    const std::string path = (tmp.dir / "split.png").string();
    const fw::Image src = Picture(61, 40, 4);
    ASSERT_TRUE(stbi_write_png(path.c_str(), src.width, src.height, 4, src.pixels.data(), src.width * 4));
    const std::string bytes = Bytes(path);
    // PNG stores numbers with the high byte first. The step through unsigned char matters where
    // char is signed: a byte of 0xff would otherwise fill the higher bits with ones.
    auto be32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 | static_cast<unsigned char>(bytes[at + 3]);
    };
    // Lays out a PNG chunk: length of the body, type, body, checksum. The checksum covers type and
    // body but not the length.
    auto chunk = [](const std::string& type, const std::string& body) {
        std::string out;
        for (uint32_t v : {static_cast<uint32_t>(body.size())})
            for (int k = 3; k >= 0; --k) out += static_cast<char>(v >> (8 * k));
        out += type + body;
        const std::string crcOver = type + body;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(crcOver.data()), static_cast<uInt>(crcOver.size()));
        for (int k = 3; k >= 0; --k) out += static_cast<char>(crc >> (8 * k));
        return out;
    };
    // The 8 bytes of the PNG signature are not a chunk and are copied as they are.
    std::string split = bytes.substr(0, 8);
    // A chunk with an empty body takes 12 bytes, 4 each for length, type and checksum. The closing
    // IEND is just that, so the test has to be <= to keep it.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t len = be32(at);
        const std::string type = bytes.substr(at + 4, 4), body = bytes.substr(at + 8, len);
        // A body of 250 bytes becomes parts of 97, 97 and 56, as substr stops at the end. The
        // parts are one compressed stream cut at arbitrary points, so the reader must carry on
        // across chunks.
        if (type == "IDAT")
            for (size_t part = 0; part < body.size(); part += 97) split += chunk("IDAT", body.substr(part, 97));
        else
            split += chunk(type, body);
        at += 12 + len;
    }
    Write(path, split);
    fw::Image read;
    std::string err;
    ASSERT_TRUE(fw::LoadPng(path, 4, read, &err)) << err;
    ExpectSame(read, src, "split over chunks of 97 bytes");
}

TEST(ImageTest, DamagedFilesFailNamingTheFile) {
    TempDir tmp;
    const std::string good = (tmp.dir / "good.png").string();
    const fw::Image src = Picture(64, 48, 4);
    ASSERT_TRUE(stbi_write_png(good.c_str(), src.width, src.height, 4, src.pixels.data(), src.width * 4));
    const std::string bytes = Bytes(good);
    std::string flipped = bytes;
    // Starting at 60 skips the signature, the header chunk and the start of the image data, and
    // the last 20 bytes hold the checksum and IEND. The chunks keep their layout and just the data
    // is wrong.
    for (size_t i = 60; i < flipped.size() - 20; i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
    // 33 bytes are the 8 of the signature and the 25 of the header chunk, so that file gives a
    // valid size and then no data.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut in its data", bytes.substr(0, bytes.size() / 2)},
        {"cut after its header", bytes.substr(0, 33)},
        {"with its data scrambled", flipped},
        {"not a picture", "hello, this is no PNG at all"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        const std::string path = (tmp.dir / "bad.png").string();
        Write(path, c.bytes);
        fw::Image read;
        std::string err;
        EXPECT_FALSE(fw::LoadPng(path, 4, read, &err)) << c.name;
        // The message must name the file, whichever step of the reading failed.
        EXPECT_NE(err.find(path), std::string::npos) << c.name << ": " << err;
    }
    fw::Image read;
    std::string err;
    EXPECT_FALSE(fw::LoadPng((tmp.dir / "missing.png").string(), 4, read, &err));
    EXPECT_NE(err.find("missing.png"), std::string::npos) << err;
}

}  // namespace
