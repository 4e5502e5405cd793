// Desktop sound through OpenAL: clips are Ogg Vorbis or WAV files under a folder ("Audios/bgm"
// -> ROOT/Audios/bgm.ogg, else ROOT/Audios/bgm.wav), decoded whole when loaded. Without an
// audio device (as under Xvfb) it plays nothing and
// everything else goes on: clips still load, so their lengths and the game's timing stay.
#pragma once
#include <future>
#include <map>
#include <string>

#include "platform/core/Audio.h"

namespace fw {

class OpenALAudio : public AudioDevice {
public:
    explicit OpenALAudio(std::string root);
    ~OpenALAudio() override;
    // Keeps the sound libraries' own complaints (ALSA's and OpenAL's, a dozen lines on a machine
    // without a sound card) off stderr; the game says in one line that it plays silently.
    // Before any thread starts: it sets the environment. ALSOFT_LOGLEVEL set by hand wins.
    static void QuietLibraries();
    bool hasDevice() const { return context_ != nullptr; }

    std::shared_ptr<AudioClip> Load(const std::string& path) override;
    int Play(const AudioClip& clip, float volume, bool loop, bool muted) override;
    void SetVolume(int voice, float volume) override;
    void SetMuted(int voice, bool muted) override;
    void Stop(int voice) override;
    // Hands decoded music to the device; a voice played before its clip was decoded starts
    // now. The loop calls it every pass; cheap when nothing is waiting.
    void Pump();

    // 16-bit PCM, mono or stereo; false when the bytes are no such WAV.
    static bool ParseWav(const std::string& bytes, int& channels, int& rate, std::string& samples);
    // Ogg Vorbis to 16-bit PCM (mono or stereo), exactly as long as the stream says; false when
    // the bytes are no such stream.
    static bool DecodeOgg(const std::string& bytes, int& channels, int& rate, std::string& samples);

private:
    struct Voice {
        unsigned source;
        float volume;
        bool muted;
        std::string waiting;  // the clip it starts with once decoded
    };
    struct Decoded {
        int channels = 0, rate = 0;
        std::string samples;
    };
    void Reap();
    std::string root_;
    void* device_ = nullptr;
    void* context_ = nullptr;
    std::map<std::string, unsigned> buffers_;
    // Ogg clips decode on another thread (the music takes tens of milliseconds): start-up goes on.
    std::map<std::string, std::future<Decoded>> decoding_;
    std::map<int, Voice> voices_;
    int next_ = 1;
};

}  // namespace fw
