// A sound source on a scene object: one clip, volume, looping and mute, played on the
// scene's audio device. Destroying the object stops it.
#pragma once
#include <memory>

#include "platform/core/Audio.h"
#include "platform/core/Object.h"

namespace fw {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const { return voice_ != 0; }
    float volume() const { return volume_; }
    void SetVolume(float v);
    bool mute() const { return mute_; }
    void SetMute(bool m);

protected:
    void Start() override {
        if (playOnAwake) Play();
    }
    void OnDestroy() override { Stop(); }

private:
    float volume_ = 1;
    bool mute_ = false;
    int voice_ = 0;
};

}  // namespace fw
