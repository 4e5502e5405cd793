// The desktop sound backend reads the clips the build synthesises, with or without a device,
// and a machine without one hears about it in one line, not in the sound libraries' words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Xvfb.h"
#include "platform/desktop/OpenALAudio.h"

namespace {

TEST(DesktopAudioTest, EveryClipLoadsWithItsLength) {
    fw::OpenALAudio audio(std::string(CUBEFALL_BUILD_DIR) + "/assets");
    for (const char* name : {"bgm", "item1", "item2", "item3", "ui_clear1", "ui_clear2", "ui_clear3", "ui_click", "ui_window",
                             "ui_start", "ui_victory", "ui_defeat"}) {
        auto clip = audio.Load(std::string("Audios/") + name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length, 0.05f) << name;
        EXPECT_LT(clip->length, 60.f) << name;
        const int voice = audio.Play(*clip, 1, false, false);  // silent without a device, never failing
        EXPECT_GT(voice, 0);
        audio.SetVolume(voice, 0);
        audio.Stop(voice);
    }
    EXPECT_EQ(audio.Load("Audios/none"), nullptr);
    EXPECT_EQ(audio.Load(""), nullptr);
}

// What a player's run plays, through OpenAL's wave writer standing in for a sound card: the
// music, decoded as it plays, goes on sample for sample past the pieces its buffers hold at once.
TEST(DesktopAudioTest, TheMusicPlaysOnPieceAfterPiece) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::filesystem::path dir = std::filesystem::path(CUBEFALL_BUILD_DIR) / "wave-device";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path wav = dir / "out.wav", conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
                           "dither = false\n[wave]\nfile = " << wav.string() << "\n";
    // 8 s: beside the other suites the server and the game can take over 2 s to start, and the
    // music needs 3.5 s of the run.
    const std::string cmd = "ALSOFT_CONF=" + conf.string() + " timeout -s TERM 8 xvfb-run -a " + CUBEFALL_BINARY + " --data " +
                            (dir / "data").string() + " 2> " + (dir / "stderr.log").string();
    RunUnderXvfb(cmd, dir / "stderr.log");
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos) << "no wave written";
    std::vector<int16_t> out((bytes.size() - data - 8) / 2);
    std::memcpy(out.data(), bytes.data() + data + 8, out.size() * 2);
    int channels = 0, rate = 0;
    std::string pcm;
    std::ifstream ogg(std::string(CUBEFALL_BUILD_DIR) + "/assets/Audios/bgm.ogg", std::ios::binary);
    ASSERT_TRUE(fw::OpenALAudio::DecodeOgg(std::string((std::istreambuf_iterator<char>(ogg)), std::istreambuf_iterator<char>()),
                                           channels, rate, pcm));
    ASSERT_EQ(channels, 1);
    std::vector<int16_t> music(pcm.size() / 2);
    std::memcpy(music.data(), pcm.data(), music.size() * 2);
    // Where the music is in what was written: the menu's own sound plays over its first second,
    // so it is found by a stretch from one second in, matched sample for sample.
    const size_t at = static_cast<size_t>(rate), probe = 2000;
    ASSERT_GT(music.size(), 4u * at);
    const auto matches = [&](size_t from, size_t n) {
        int worst = 0;
        for (size_t i = 0; i < n && worst <= 2; ++i) worst = std::max(worst, std::abs(out[from + i] - music[at + i]));
        return worst;
    };
    size_t found = out.size();
    for (size_t off = 0; off + at + probe <= out.size() && found == out.size(); ++off)
        if (matches(off, probe) <= 2) found = off;
    ASSERT_NE(found, out.size()) << "the music was never heard";
    // From there on, sample for sample the music, across more pieces than the buffers hold.
    const size_t span = static_cast<size_t>(fw::OpenALAudio::kStreamPiece * (fw::OpenALAudio::kStreamBuffers + 1) * static_cast<float>(rate));
    ASSERT_GE(out.size(), found + span) << "the music was cut short";
    const int worst = matches(found, span);
    EXPECT_LE(worst, 2) << "the music as played strays from the music (a gap or a jump)";
}

TEST(DesktopAudioTest, WithoutASoundCardStderrSaysSoInOneLine) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::filesystem::path dir = std::filesystem::path(CUBEFALL_BUILD_DIR) / "no-sound-card";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A player's run (OpenAL, not the script's recorder) on an ALSA with no card at all.
    std::ofstream(dir / "asound.conf") << "pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n";
    const std::string cmd = "ALSA_CONFIG_PATH=" + (dir / "asound.conf").string() + " ALSOFT_DRIVERS=alsa timeout -s TERM 3 xvfb-run -a " +
                            CUBEFALL_BINARY + " --data " + (dir / "data").string() + " 2> " + (dir / "stderr.log").string();
    RunUnderXvfb(cmd, dir / "stderr.log");
    std::ifstream log(dir / "stderr.log");
    int lines = 0, silent = 0;
    for (std::string line; std::getline(log, line);) {
        ++lines;
        silent += line.find("plays silently") != std::string::npos;
        EXPECT_EQ(line.find("ALSA"), std::string::npos) << line;
        EXPECT_EQ(line.find("AL lib"), std::string::npos) << line;
    }
    EXPECT_EQ(silent, 1);
    EXPECT_EQ(lines, 1);
}

TEST(DesktopAudioTest, DamagedWavIsRefused) {
    int channels = 0, rate = 0;
    std::string samples;
    for (const std::string& bytes : {std::string(), std::string("RIFF"), std::string("RIFF\x10\0\0\0WAVEfmt ", 16),
                                     std::string("RIFF\xff\xff\xff\x7fWAVEdata\xff\xff\xff\x7f", 20)})
        EXPECT_FALSE(fw::OpenALAudio::ParseWav(bytes, channels, rate, samples));
}

}  // namespace

#include <fstream>

#include "platform/gles2/Image.h"

namespace {

TEST(AtlasFileTest, TheBuildShipsTheAtlasOnceAsAPng) {
    fw::Image png;
    std::string err;
    const std::string dir = std::string(CUBEFALL_BUILD_DIR) + "/assets/";
    ASSERT_TRUE(fw::LoadPng(dir + "atlas.png", 4, png, &err)) << err;
    EXPECT_LE(static_cast<long>(png.width) * png.height, 2048L * 1024) << "the atlas outgrew its texture budget";
    std::ifstream raw(dir + "atlas.rgba");
    EXPECT_FALSE(raw.good()) << "no uncompressed copy beside it";
}

}  // namespace
