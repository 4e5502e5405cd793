// The synthesised clips in the build tree: format the audio backends accept, lengths,
// headroom, click-free ends, a seamless music loop, and the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop/OpenALAudio.h"

namespace {

namespace fs = std::filesystem;

const fs::path kClipDir = fs::path(CUBEFALL_BUILD_DIR) / "assets" / "Audios";

struct Wav {
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0, byteRate = 0;
    std::vector<std::int16_t> samples;
    double Seconds() const { return static_cast<double>(samples.size()) / rate; }
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Walks the RIFF chunks as a loader would; any inconsistency is a test failure.
Wav ParseWav(const std::string& b) {
    Wav w;
    EXPECT_GE(b.size(), 44u);
    if (b.size() < 44) return w;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 4), "WAVE");
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8) << "RIFF size must cover the whole file";
    bool haveFmt = false, haveData = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = Le(b, at + 4, 4);
        EXPECT_LE(at + 8 + size, b.size()) << "chunk " << id << " runs past the end";
        if (at + 8 + size > b.size()) return w;
        if (id == "fmt ") {
            haveFmt = true;
            w.format = static_cast<std::uint16_t>(Le(b, at + 8, 2));
            w.channels = static_cast<std::uint16_t>(Le(b, at + 10, 2));
            w.rate = Le(b, at + 12, 4);
            w.byteRate = Le(b, at + 16, 4);
            w.blockAlign = static_cast<std::uint16_t>(Le(b, at + 20, 2));
            w.bits = static_cast<std::uint16_t>(Le(b, at + 22, 2));
        } else if (id == "data") {
            haveData = true;
            EXPECT_EQ(size % 2, 0u);
            for (std::size_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<std::int16_t>(Le(b, at + 8 + i, 2)));
        }
        at += 8 + size + (size & 1);
    }
    EXPECT_TRUE(haveFmt);
    EXPECT_TRUE(haveData);
    return w;
}

double Db(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }

// Loudest sample in [from, to) in dBFS.
double PeakDb(const Wav& w, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, w.samples.size()); ++i)
        peak = std::max(peak, std::abs(int{w.samples[i]}));
    return Db(peak / 32768.0);
}

struct ClipCase {
    const char* name;
    double minSeconds, maxSeconds;
    double minPeakDb, maxPeakDb;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// The music sits well under the effects; every effect stays clear of full scale.
const ClipCase kClips[] = {  // the music first: the effects are the rest
    {"bgm", 24.0, 40.0, -14.0, -10.0},
    {"item1", 0.6, 1.0, -12.0, -1.0},
    {"item2", 0.5, 0.9, -12.0, -1.0},
    {"item3", 0.6, 1.0, -12.0, -1.0},
    {"ui_clear1", 0.15, 0.35, -12.0, -1.0},
    {"ui_clear2", 0.3, 0.5, -12.0, -1.0},
    {"ui_clear3", 0.45, 0.75, -12.0, -1.0},
    {"ui_click", 0.04, 0.12, -12.0, -1.0},
    {"ui_window", 0.35, 0.65, -12.0, -1.0},
    {"ui_start", 0.6, 1.0, -12.0, -1.0},
    {"ui_victory", 1.4, 2.2, -12.0, -1.0},
    {"ui_defeat", 1.2, 1.8, -12.0, -1.0},
};

// The music is Ogg Vorbis, decoded as the desktop game decodes it; the effects are WAV.
const char* FileOf(const std::string& name) { return name == "bgm" ? ".ogg" : ".wav"; }

Wav ReadClip(const fs::path& dir, const std::string& name) {
    const fs::path path = dir / (name + FileOf(name));
    EXPECT_TRUE(fs::exists(path)) << path << " is missing; build the cubefall_sounds target";
    if (std::string(FileOf(name)) == ".wav") return ParseWav(ReadBytes(path));
    Wav w;
    int channels = 0, rate = 0;
    std::string pcm;
    EXPECT_TRUE(fw::OpenALAudio::DecodeOgg(ReadBytes(path), channels, rate, pcm)) << path;
    w.format = 1;
    w.bits = 16;
    w.channels = static_cast<std::uint16_t>(channels);
    w.rate = static_cast<std::uint32_t>(rate);
    w.blockAlign = static_cast<std::uint16_t>(2 * channels);
    w.byteRate = w.rate * w.blockAlign;
    w.samples.resize(pcm.size() / 2);
    std::memcpy(w.samples.data(), pcm.data(), w.samples.size() * 2);
    return w;
}

class SoundClip : public ::testing::TestWithParam<ClipCase> {
protected:
    void SetUp() override {
        wav_ = ReadClip(kClipDir, GetParam().name);
        ASSERT_FALSE(HasFailure());
    }
    Wav wav_;
};

TEST_P(SoundClip, IsSixteenBitMonoPcmAt44100) {
    EXPECT_EQ(wav_.format, 1);
    EXPECT_EQ(wav_.channels, 1);
    EXPECT_EQ(wav_.rate, 44100u);
    EXPECT_EQ(wav_.bits, 16);
    EXPECT_EQ(wav_.blockAlign, 2);
    EXPECT_EQ(wav_.byteRate, 88200u);
}

TEST_P(SoundClip, LengthAndPeakFitItsRole) {
    const ClipCase& c = GetParam();
    EXPECT_GE(wav_.Seconds(), c.minSeconds);
    EXPECT_LE(wav_.Seconds(), c.maxSeconds);
    const double peak = PeakDb(wav_, 0, wav_.samples.size());
    EXPECT_GE(peak, c.minPeakDb);
    EXPECT_LE(peak, c.maxPeakDb);
}

// The effects, that is: the music is a loop, its end runs on into its start.
class SoundEffect : public SoundClip {};

TEST_P(SoundEffect, StartsAndEndsInSilence) {
    const std::size_t n = wav_.samples.size();
    ASSERT_GT(n, 1000u);
    EXPECT_LE(std::abs(int{wav_.samples.front()}), 1);
    EXPECT_LE(std::abs(int{wav_.samples.back()}), 1);
    // No attack before the first millisecond and nothing still ringing in the last ten:
    // a clip cut off while sounding would click when it stops.
    EXPECT_LT(PeakDb(wav_, 0, 32), -40.0);
    EXPECT_LT(PeakDb(wav_, n - 441, n), -40.0);
}

INSTANTIATE_TEST_SUITE_P(AllClips, SoundClip, ::testing::ValuesIn(kClips),
                         [](const auto& clip) { return std::string(clip.param.name); });
INSTANTIATE_TEST_SUITE_P(AllEffects, SoundEffect, ::testing::ValuesIn(std::begin(kClips) + 1, std::end(kClips)),
                         [](const auto& clip) { return std::string(clip.param.name); });

// Root mean square level in dBFS of `seconds` of the loop from `start` (wrapping past the end).
double LoopLevelDb(const Wav& w, double start, double seconds) {
    const auto n = static_cast<long>(w.samples.size());
    const long from = static_cast<long>(std::floor(start * w.rate)), count = static_cast<long>(seconds * w.rate);
    double sum = 0;
    for (long i = 0; i < count; ++i) {
        const double s = w.samples[static_cast<std::size_t>(((from + i) % n + n) % n)] / 32768.0;
        sum += s * s;
    }
    return 10.0 * std::log10(std::max(sum / static_cast<double>(count), 1e-18));
}

TEST(BackgroundMusic, PlaysOnThroughTheSeamOfItsLoop) {
    const Wav w = ReadClip(kClipDir, "bgm");
    ASSERT_GT(w.samples.size(), 44100u);
    const double length = w.Seconds();
    // Played end to start, the jump over the seam is no bigger than the steps beside it.
    std::vector<int> around(w.samples.end() - 441, w.samples.end());
    around.insert(around.end(), w.samples.begin(), w.samples.begin() + 441);
    int largestStep = 0;
    for (std::size_t i = 1; i < around.size(); ++i)
        if (i != 441) largestStep = std::max(largestStep, std::abs(around[i] - around[i - 1]));
    EXPECT_LE(std::abs(around[441] - around[440]), std::max(largestStep, 2));
    // No fade and no gap: every quarter second within a second of the seam is as loud, within
    // 3 dB, as the four seconds around it (the level a player hears before the turn and after).
    const double around4 = LoopLevelDb(w, length - 2, 4);
    EXPECT_GT(around4, -40.0) << "the music is hardly there";
    for (double at = -1.0; at < 1.0 - 1e-9; at += 0.25)
        EXPECT_NEAR(LoopLevelDb(w, length + at, 0.25), around4, 3.0) << "the quarter second from " << at << " s of the seam";
    EXPECT_NEAR(LoopLevelDb(w, length - 0.125, 0.25), around4, 3.0) << "the quarter second across the seam";
}

// The game plays the music as it decodes it, a piece at a time: in pieces of any size it is the
// whole decode, sample for sample, and looped it goes on from its first sample after its last.
TEST(BackgroundMusic, DecodedInPiecesItIsTheWholeDecodeAndLoopsToItsStart) {
    const Wav whole = ReadClip(kClipDir, "bgm");
    ASSERT_GT(whole.samples.size(), 44100u);
    auto bytes = std::make_shared<const std::string>(ReadBytes(kClipDir / "bgm.ogg"));
    for (size_t piece : {size_t{1000}, size_t{22050}, size_t{65536}}) {
        auto stream = fw::OpenALAudio::OggStream::Open(bytes);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->channels(), whole.channels);
        EXPECT_EQ(static_cast<std::uint32_t>(stream->rate()), whole.rate);
        EXPECT_EQ(stream->frames(), whole.samples.size() / whole.channels);
        const bool loop = piece != 1000;
        const size_t want = whole.samples.size() / whole.channels + (loop ? 3 * piece : 0);
        std::vector<std::int16_t> got;
        std::vector<short> buf(piece * static_cast<size_t>(stream->channels()));
        for (size_t n; got.size() / whole.channels < want && (n = stream->Read(buf.data(), piece, loop)) > 0;)
            got.insert(got.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n * whole.channels));
        const std::string what = "pieces of " + std::to_string(piece) + " frames";
        ASSERT_GE(got.size(), whole.samples.size()) << what;
        EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(), got.begin())) << what;
        if (loop) {
            EXPECT_TRUE(std::equal(got.begin() + static_cast<std::ptrdiff_t>(whole.samples.size()), got.end(), whole.samples.begin()))
                << what << ": after its end the loop goes on from the start";
        } else {
            EXPECT_EQ(got.size(), whole.samples.size()) << what;
            EXPECT_EQ(stream->Read(buf.data(), piece, false), 0u) << what << ": over";
        }
    }
    // What is no Ogg Vorbis stream opens as nothing.
    for (const std::string& bad : {std::string(), std::string("OggS"), bytes->substr(0, 200), std::string("RIFF....WAVE")})
        EXPECT_EQ(fw::OpenALAudio::OggStream::Open(std::make_shared<const std::string>(bad)), nullptr) << bad.size() << " bytes";
}

#ifdef CUBEFALL_SOUNDGEN
TEST(SoundGenerator, RendersTheSameBytesEveryRun) {
    // One scratch folder per build tree, so parallel checkouts never share it.
    const std::string tag = std::to_string(std::hash<std::string>{}(CUBEFALL_BUILD_DIR));
    const fs::path dir = fs::temp_directory_path() / ("cubefall-soundgen-" + tag);
    fs::remove_all(dir);
    const std::string command = std::string("\"") + CUBEFALL_SOUNDGEN + "\" \"" + dir.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const ClipCase& c : kClips) {
        const std::string file = std::string(c.name) + FileOf(c.name);
        EXPECT_TRUE(ReadBytes(dir / file) == ReadBytes(kClipDir / file))
            << file << " differs from the build's copy";
    }
    fs::remove_all(dir);
}

TEST(BackgroundMusic, TheOggCopyKeepsTheSynthesisedLengthAndSound) {
    const std::string tag = std::to_string(std::hash<std::string>{}(CUBEFALL_BUILD_DIR));
    const fs::path dir = fs::temp_directory_path() / ("cubefall-soundgen-wav-" + tag);
    fs::remove_all(dir);
    const std::string command = std::string("\"") + CUBEFALL_SOUNDGEN + "\" --wav \"" + dir.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Wav pcm = ParseWav(ReadBytes(dir / "bgm.wav"));
    const Wav ogg = ReadClip(kClipDir, "bgm");
    fs::remove_all(dir);
    // Sample for sample as long: the loop neither gains a gap nor loses its end.
    ASSERT_EQ(ogg.samples.size(), pcm.samples.size());
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        const double s = pcm.samples[i], d = ogg.samples[i] - s;
        signal += s * s;
        noise += d * d;
    }
    EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 20.0) << "the compressed music strays from the tune";
}
#endif

}  // namespace
