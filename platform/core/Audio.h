// The sound interface of the platform: clips loaded by resource path, voices that play them.
#pragma once
#include <memory>
#include <string>

namespace fw {

struct AudioClip {
    std::string path;
    float length = 0;  // seconds
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Null when there is no such clip.
    virtual std::shared_ptr<AudioClip> Load(const std::string& path) = 0;
    // Returns a voice number (> 0) that stays valid until Stop.
    virtual int Play(const AudioClip& clip, float volume, bool loop, bool muted) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void SetMuted(int voice, bool muted) = 0;
    virtual void Stop(int voice) = 0;
};

}  // namespace fw
