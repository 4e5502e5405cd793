// Headless sound: nothing is heard; every clip that starts is recorded for tests and the driver.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/Audio.h"

namespace fw {

class RecordingAudio : public AudioDevice {
public:
    struct Voice {
        std::string path;
        float volume;
        bool loop, muted, playing;
    };
    // Clips that exist, with their lengths; an empty table accepts every path at 0.5 s.
    std::map<std::string, float> clipLengths;
    std::vector<std::string> played;  // paths, in start order
    std::map<int, Voice> voices;
    int loads = 0;

    std::shared_ptr<AudioClip> Load(const std::string& path) override;
    int Play(const AudioClip& clip, float volume, bool loop, bool muted) override;
    void SetVolume(int voice, float volume) override;
    void SetMuted(int voice, bool muted) override;
    void Stop(int voice) override;

private:
    int next_ = 1;
};

}  // namespace fw
