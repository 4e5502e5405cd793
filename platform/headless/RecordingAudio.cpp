/*
 * Keeps sound as bookkeeping: Play hands out a voice number, and the setters use it to find the
 * entry in `voices` until Stop erases it.
 */
#include "platform/headless/RecordingAudio.h"

namespace fw {

std::shared_ptr<AudioClip> RecordingAudio::Load(const std::string& path) {
    if (path.empty()) return nullptr;
    float length = 0.5f;
    // Once the table has entries, an unlisted path gives null and leaves `loads` unchanged.
    if (!clipLengths.empty()) {
        auto it = clipLengths.find(path);
        if (it == clipLengths.end()) return nullptr;
        length = it->second;
    }
    ++loads;
    return std::make_shared<AudioClip>(AudioClip{path, length});
}

int RecordingAudio::Play(const AudioClip& clip, float volume, bool loop, bool muted) {
    played.push_back(clip.path);
    voices[next_] = {clip.path, volume, loop, muted, true};
    return next_++;
}

void RecordingAudio::SetVolume(int voice, float volume) {
    // A stopped or unknown number is ignored; operator[] would add an entry for it.
    if (auto it = voices.find(voice); it != voices.end()) it->second.volume = volume;
}

void RecordingAudio::SetMuted(int voice, bool muted) {
    if (auto it = voices.find(voice); it != voices.end()) it->second.muted = muted;
}

void RecordingAudio::Stop(int voice) { voices.erase(voice); }

}  // namespace fw
