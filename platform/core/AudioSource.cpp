/*
 * Drives one voice on the scene's audio device: Play keeps the voice's number, and the other
 * methods reach the device only while it is nonzero.
 */
#include "platform/core/AudioSource.h"

#include "platform/core/Scene.h"

namespace fw {

void AudioSource::Play() {
    AudioDevice* device = scene().audio;
    if (!device || !clip) return;
    // Without this a replay would overwrite the old voice's number, leaving nothing to stop it by.
    Stop();
    voice_ = device->Play(*clip, volume_, loop, mute_);
}

void AudioSource::Stop() {
    if (!voice_) return;
    if (AudioDevice* device = scene().audio) device->Stop(voice_);
    voice_ = 0;
}

void AudioSource::SetVolume(float v) {
    volume_ = v;
    if (voice_)
        if (AudioDevice* device = scene().audio) device->SetVolume(voice_, v);
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    if (voice_)
        if (AudioDevice* device = scene().audio) device->SetMuted(voice_, m);
}

}  // namespace fw
