// Sound effects on sources of their own, the clip cache, the two switches, and missing clips.
#include "../common/GameFixture.h"
#include "audio/AudioManager.h"

namespace {

// Runs the audio manager on the fixture's headless audio, which records the clips played and
// counts the loads. With sound on, PlayAudio takes the clip from loadedAudio or loads it, then
// puts a source in audios, where it stays until the clip ends. After changing a switch in
// gameData, the tests call the matching Update method to carry it to sources already running.
// Start-up may play sounds of its own, so SetUp clears the played record.
class AudioManagerTest : public GameFixture {
protected:
    AudioManager* am() { return gm()->audioManager; }
    void SetUp() override {
        GameFixture::SetUp();
        audio->played.clear();
    }
};

TEST_F(AudioManagerTest, EachEffectHasItsOwnSourceAndTheClipLoadsOnce) {
    const int loads = audio->loads;
    const size_t playing = am()->audios.size();  // the menu's welcome sound may still play
    am()->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    am()->PlayAudio(Audio_Type_Enum::Audio_Type_UIClick);
    EXPECT_EQ(audio->loads, loads + 1);
    EXPECT_EQ(am()->audios.size(), playing + 2);
    EXPECT_EQ(audio->played, (std::vector<std::string>{"Audios/ui_click", "Audios/ui_click"}));
    ASSERT_NE(scene().Find("ui_click"), nullptr);  // a top-level object named after the clip
    // 0.45 s is just short of the 0.5 s clip; the further 0.1 s makes 0.55 s and passes its end.
    Advance(0.45);
    EXPECT_EQ(am()->audios.size(), playing + 2);
    Advance(0.1);  // the headless clips last 0.5 s
    EXPECT_TRUE(am()->audios.empty());
    Frames(1);
    EXPECT_EQ(scene().Find("ui_click"), nullptr);
}

TEST_F(AudioManagerTest, SoundOffPlaysAndLoadsNothing) {
    gm()->gameData.sound = false;
    const int loads = audio->loads;
    am()->PlayAudio(Audio_Type_Enum::Audio_Type_Item1);
    EXPECT_EQ(audio->loads, loads);
    // A muted call must leave no cache entry either.
    EXPECT_FALSE(am()->loadedAudio.count(Audio_Type_Enum::Audio_Type_Item1));
    EXPECT_TRUE(audio->played.empty());
}

TEST_F(AudioManagerTest, SwitchingSoundOffSilencesWhatPlays) {
    Advance(0.6);  // let the menu's welcome sound end
    for (int i = 0; i < 3; ++i) am()->PlayAudio(Audio_Type_Enum::Audio_Type_Clear1);
    gm()->gameData.sound = false;
    am()->UpdateAudiosVolume();
    for (fw::AudioSource* s : am()->audios) EXPECT_EQ(s->volume(), 0);
    Advance(0.6);
    EXPECT_TRUE(am()->audios.empty());  // still removed after their clips
    gm()->gameData.sound = true;
    // The new source has to pick up full volume from the switch itself, since UpdateAudiosVolume
    // is not called again here.
    am()->PlayAudio(Audio_Type_Enum::Audio_Type_Clear1);
    ASSERT_EQ(am()->audios.size(), 1u);
    EXPECT_EQ(am()->audios[0]->volume(), 1);
}

TEST_F(AudioManagerTest, MusicLoopsAndTheSwitchMutesIt) {
    fw::AudioSource* music = AudioManager::bgm.get();
    ASSERT_NE(music, nullptr);  // started once at start-up
    EXPECT_TRUE(music->loop);
    EXPECT_FALSE(music->mute());
    gm()->gameData.music = false;
    am()->UpdateBGMVolume();
    EXPECT_TRUE(music->mute());
    EXPECT_TRUE(music->isPlaying());  // muted, not stopped
    gm()->gameData.music = true;
    am()->UpdateBGMVolume();
    EXPECT_FALSE(music->mute());
}

TEST_F(AudioManagerTest, KindsWithoutAClipSayPathIsNull) {
    am()->PlayAudio(Audio_Type_Enum::Audio_Type_Nothing);
    // 42 has no enumerator name, so the message falls back to the number.
    am()->PlayAudio(static_cast<Audio_Type_Enum>(42));
    EXPECT_TRUE(audio->played.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"Audio_Type_Nothing Path is Null!", "42 Path is Null!"}));
}

TEST_F(AudioManagerTest, MissingClipIsSilentAndTriedAgain) {
    // Replacing the whole map makes ui_start a missing clip.
    audio->clipLengths = {{"Audios/ui_click", 0.1f}};  // only this one exists now
    const int loads = audio->loads;
    am()->PlayAudio(Audio_Type_Enum::Audio_Type_UIStart);
    EXPECT_TRUE(audio->played.empty());
    // A failed load must not be cached, or the second call would never find the clip added below.
    EXPECT_FALSE(am()->loadedAudio.count(Audio_Type_Enum::Audio_Type_UIStart));
    audio->clipLengths["Audios/ui_start"] = 0.8f;
    am()->PlayAudio(Audio_Type_Enum::Audio_Type_UIStart);
    EXPECT_EQ(audio->played, std::vector<std::string>{"Audios/ui_start"});
    // Two attempts raise the count by one, because the failed one is not counted.
    EXPECT_EQ(audio->loads, loads + 1);
}

}  // namespace
