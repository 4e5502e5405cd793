// The desktop sound backend reads the clips the build synthesises, with or without a device,
// and a machine without one hears about it in one line, not in the sound libraries' words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
