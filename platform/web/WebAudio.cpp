/*
 * Passes each sound operation to the page's audio object while the inherited recorder keeps the
 * state. The recorder goes first, since it gives out the voice number the page plays under.
 * Without that page object, Load returns null and the page calls do nothing.
 */
#include "platform/web/WebAudio.h"

#include <emscripten.h>

namespace fw {

namespace {

// Seconds, or -1 when the page has no such clip.
EM_JS(double, cf_audio_length, (const char* path), {
    var a = Module.cubefall && Module.cubefall.audio;
    return a ? a.length(UTF8ToString(path)) : -1;
});

EM_JS(void, cf_audio_play, (int voice, const char* path, double volume, int loop, int muted), {
    var a = Module.cubefall && Module.cubefall.audio;
    if (a) a.play(voice, UTF8ToString(path), volume, !!loop, !!muted);
});

EM_JS(void, cf_audio_set, (int voice, double volume, int muted), {
    var a = Module.cubefall && Module.cubefall.audio;
    if (a) a.set(voice, volume, !!muted);
});

EM_JS(void, cf_audio_stop, (int voice), {
    var a = Module.cubefall && Module.cubefall.audio;
    if (a) a.stop(voice);
});

}  // namespace

std::shared_ptr<AudioClip> WebAudio::Load(const std::string& path) {
    if (path.empty()) return nullptr;
    const double length = cf_audio_length(path.c_str());
    if (length < 0) return nullptr;
    // Filled before the base Load, which takes the clip's length from this table and refuses a
    // path missing from a filled one.
    clipLengths[path] = static_cast<float>(length);
    return RecordingAudio::Load(path);
}

int WebAudio::Play(const AudioClip& clip, float volume, bool loop, bool muted) {
    const int voice = RecordingAudio::Play(clip, volume, loop, muted);
    // Only the path list is dropped; `voices` must stay, as the setters read it.
    if (!recording) played.clear();
    cf_audio_play(voice, clip.path.c_str(), volume, loop, muted);
    return voice;
}

void WebAudio::SetVolume(int voice, float volume) {
    RecordingAudio::SetVolume(voice, volume);
    // The page takes volume and mute together, so the unchanged one comes from the record.
    if (auto it = voices.find(voice); it != voices.end()) cf_audio_set(voice, it->second.volume, it->second.muted);
}

void WebAudio::SetMuted(int voice, bool muted) {
    RecordingAudio::SetMuted(voice, muted);
    if (auto it = voices.find(voice); it != voices.end()) cf_audio_set(voice, it->second.volume, it->second.muted);
}

void WebAudio::Stop(int voice) {
    RecordingAudio::Stop(voice);
    cf_audio_stop(voice);
}

}  // namespace fw
