// Desktop sound through OpenAL: clips are Ogg Vorbis or WAV files under a folder ("Audios/bgm"
// -> ROOT/Audios/bgm.ogg, else ROOT/Audios/bgm.wav). A WAV is handed to the device whole when
// loaded; an Ogg stream (the music) is kept compressed and decoded while it plays, a piece at a
// time into a few buffers queued on its voice, so it never sits decoded in memory. Without an
// audio device (as under Xvfb) it plays nothing and
// everything else goes on: clips still load, so their lengths and the game's timing stay.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // Refills the streamed voices: unqueues what the device has played, decodes at most one
    // piece (kStreamPiece seconds) for each, and restarts a voice that ran dry. The loop calls
    // it every pass, at least every kStreamPiece * (kStreamBuffers - 1) seconds to play without
    // a gap; cheap when nothing needs it. A streamed voice sounds from its first call on.
    void Pump();
    static constexpr int kStreamBuffers = 4;
    static constexpr float kStreamPiece = 0.5f;  // seconds a buffer

    // 16-bit PCM, mono or stereo; false when the bytes are no such WAV.
    static bool ParseWav(const std::string& bytes, int& channels, int& rate, std::string& samples);
    // Ogg Vorbis to 16-bit PCM (mono or stereo), exactly as long as the stream says; false when
    // the bytes are no such stream.
    static bool DecodeOgg(const std::string& bytes, int& channels, int& rate, std::string& samples);

    // Ogg Vorbis decoded a piece at a time, from its start again when it loops.
    class OggStream {
    public:
        // Null when the bytes are no Ogg Vorbis stream of one or two channels.
        static std::unique_ptr<OggStream> Open(std::shared_ptr<const std::string> bytes);
        ~OggStream();
        OggStream(const OggStream&) = delete;
        OggStream& operator=(const OggStream&) = delete;
        int channels() const { return channels_; }
        int rate() const { return rate_; }
        // The whole stream's length, from its last page.
        unsigned frames() const;
        // Up to `frames` frames of 16-bit PCM, interleaved, into `out`; how many were written.
        // Fewer only at the end of a stream that does not loop (0 once it is over) or a
        // damaged one; `loop` goes on from the start after the last frame.
        size_t Read(short* out, size_t frames, bool loop);

    private:
        OggStream() = default;
        std::shared_ptr<const std::string> bytes_;  // the decoder reads them in place
        void* vorbis_ = nullptr;
        int channels_ = 0, rate_ = 0;
    };

private:
    struct Voice {
        unsigned source = 0;
        float volume = 1;
        bool muted = false;
        // A streamed voice: its decoder, its buffers (those not queued are `spare`).
        std::unique_ptr<OggStream> stream;
        bool loop = false, drained = false;
        std::vector<unsigned> buffers, spare;
    };
    void Reap();
    void Refill(Voice& v);
    static void Release(Voice& v);
    std::string root_;
    void* device_ = nullptr;
    void* context_ = nullptr;
    std::map<std::string, unsigned> buffers_;
    // The Ogg clips, still compressed (the music is 0.16 MB so, 2.8 MB decoded).
    std::map<std::string, std::shared_ptr<const std::string>> streams_;
    std::vector<short> piece_;  // the piece being decoded
    std::map<int, Voice> voices_;
    int next_ = 1;
};

}  // namespace fw
