// The desktop sound backend reads the clips the build synthesises, with or without a device.
#include <gtest/gtest.h>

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
