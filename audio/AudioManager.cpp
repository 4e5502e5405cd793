/*
 * Turns sound kinds into clips and plays them, effects once and music in a loop. A kind becomes a
 * clip name, then a path, then a clip from the scene's audio device, which is cached per kind. An
 * effect runs as a sequence that creates a scene object, waits out the clip and removes the
 * object, while music stays on a looping source held in bgm. The sound switch decides whether an
 * effect starts at all, whereas the music switch only mutes. After a switch changes, the matching
 * Update method must be called for sources already playing to follow it.
 */
#include "audio/AudioManager.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "support/MyDebug.h"

const char* AudioTypeName(Audio_Type_Enum kind) {
    switch (kind) {
        case Audio_Type_Enum::Audio_Type_Nothing: return "Audio_Type_Nothing";
        case Audio_Type_Enum::Audio_Type_Bgm: return "Audio_Type_Bgm";
        case Audio_Type_Enum::Audio_Type_Item1: return "Audio_Type_Item1";
        case Audio_Type_Enum::Audio_Type_Item2: return "Audio_Type_Item2";
        case Audio_Type_Enum::Audio_Type_Item3: return "Audio_Type_Item3";
        case Audio_Type_Enum::Audio_Type_Clear1: return "Audio_Type_Clear1";
        case Audio_Type_Enum::Audio_Type_Clear2: return "Audio_Type_Clear2";
        case Audio_Type_Enum::Audio_Type_Clear3: return "Audio_Type_Clear3";
        case Audio_Type_Enum::Audio_Type_UIClick: return "Audio_Type_UIClick";
        case Audio_Type_Enum::Audio_Type_UIWindow: return "Audio_Type_UIWindow";
        case Audio_Type_Enum::Audio_Type_UIStart: return "Audio_Type_UIStart";
        case Audio_Type_Enum::Audio_Type_UIVictory: return "Audio_Type_UIVictory";
        case Audio_Type_Enum::Audio_Type_UIDefeat: return "Audio_Type_UIDefeat";
        case Audio_Type_Enum::Audio_Type_End: return nullptr;
    }
    return nullptr;
}

const char* AudioClipName(Audio_Type_Enum kind) {
    switch (kind) {
        case Audio_Type_Enum::Audio_Type_Bgm: return "bgm";
        case Audio_Type_Enum::Audio_Type_Item1: return "item1";
        case Audio_Type_Enum::Audio_Type_Item2: return "item2";
        case Audio_Type_Enum::Audio_Type_Item3: return "item3";
        case Audio_Type_Enum::Audio_Type_Clear1: return "ui_clear1";
        case Audio_Type_Enum::Audio_Type_Clear2: return "ui_clear2";
        case Audio_Type_Enum::Audio_Type_Clear3: return "ui_clear3";
        case Audio_Type_Enum::Audio_Type_UIClick: return "ui_click";
        case Audio_Type_Enum::Audio_Type_UIWindow: return "ui_window";
        case Audio_Type_Enum::Audio_Type_UIStart: return "ui_start";
        case Audio_Type_Enum::Audio_Type_UIVictory: return "ui_victory";
        case Audio_Type_Enum::Audio_Type_UIDefeat: return "ui_defeat";
        // Covers Audio_Type_Nothing, Audio_Type_End and values outside the enumeration, so callers
        // must check for null before building a string.
        default: return nullptr;
    }
}

// An empty result means the kind has no clip, and the log names it: Audio_Type_Nothing by its
// name, Audio_Type_End as "13" because AudioTypeName gives null there.
std::string AudioManager::GetPathByAudioType(Audio_Type_Enum kind) const {
    if (const char* clip = AudioClipName(kind)) return AudioPath + clip;
    const char* name = AudioTypeName(kind);
    MyDebug::Log((name ? std::string(name) : std::to_string(static_cast<int>(kind))) + " Path is Null!");
    return {};
}

Audio_Type_Enum AudioManager::KindOfPath(const std::string& path) {
    // Starts at 1 because Audio_Type_Nothing has no clip name, and adding a null pointer to a
    // string is undefined. Each kind up to Audio_Type_End therefore needs an entry in
    // AudioClipName.
    for (int k = 1; k < static_cast<int>(Audio_Type_Enum::Audio_Type_End); ++k) {
        const auto kind = static_cast<Audio_Type_Enum>(k);
        // This static method cannot read the AudioPath member, so the literal prefix has to match
        // it.
        if (path == std::string("Audios/") + AudioClipName(kind)) return kind;
    }
    return Audio_Type_Enum::Audio_Type_Nothing;
}

std::shared_ptr<fw::AudioClip> AudioManager::Clip(Audio_Type_Enum kind) {
    if (auto it = loadedAudio.find(kind); it != loadedAudio.end()) return it->second;
    fw::AudioDevice* device = scene().audio;
    // Worked out before the device check, so a kind without a clip is logged even when there is no
    // device.
    const std::string path = GetPathByAudioType(kind);
    if (!device || path.empty()) return nullptr;
    auto clip = device->Load(path);
    if (clip) loadedAudio[kind] = clip;  // a missing clip is tried again next time
    return clip;
}

// The part after the last slash, so "Audios/ui_click" gives "ui_click"; a path without a slash is
// returned whole.
std::string AudioManager::ClipName(const fw::AudioClip& clip) {
    const size_t slash = clip.path.rfind('/');
    return slash == std::string::npos ? clip.path : clip.path.substr(slash + 1);
}

void AudioManager::PlayAudio(Audio_Type_Enum kind) {
    // Tested before Clip, so nothing is loaded while sound is off.
    if (!GameManager::Instance()->gameData.sound) return;
    if (auto clip = Clip(kind)) StartSequence(PlayAudioAndDestroy(clip));
}

// Every effect gets a source of its own, so effects overlap freely.
fw::Sequence AudioManager::PlayAudioAndDestroy(std::shared_ptr<fw::AudioClip> clip) {
    fw::SceneObject* obj = scene().CreateObject(ClipName(*clip));
    // The object may be gone by the time the wait ends, so it is held by a reference that can be
    // checked then.
    fw::Ref<fw::SceneObject> keep = obj->ref();
    auto* source = obj->AddComponent<fw::AudioSource>();
    source->SetVolume(1);
    source->loop = false;
    source->clip = clip;
    source->Play();
    audios.push_back(source);
    co_await fw::Wait(clip->length);
    // Compares pointers without following them, and finds nothing to erase if OnDestroy has
    // emptied the list. It comes before Destroy so that UpdateAudiosVolume cannot meet a destroyed
    // source.
    audios.erase(std::remove(audios.begin(), audios.end(), source), audios.end());
    if (fw::SceneObject* o = keep.get()) scene().Destroy(o);
}

void AudioManager::PlayBGM(Audio_Type_Enum kind) {
    if (auto clip = Clip(kind)) PlayBGMAndDestroy(clip);
}

void AudioManager::PlayBGMAndDestroy(std::shared_ptr<fw::AudioClip> clip) {
    fw::SceneObject* obj = scene().CreateObject(ClipName(*clip));
    auto* source = obj->AddComponent<fw::AudioSource>();
    source->SetVolume(1);
    source->loop = true;
    source->clip = clip;
    // Music starts even when switched off, only muted, so UpdateBGMVolume has a source to unmute
    // later.
    source->SetMute(!GameManager::Instance()->gameData.music);
    source->Play();
    bgm = source->ref<fw::AudioSource>();
}

void AudioManager::UpdateBGMVolume() {
    // Muted music keeps playing, so switching it back on resumes where it has got to.
    if (fw::AudioSource* music = bgm.get()) music->SetMute(!GameManager::Instance()->gameData.music);
}

void AudioManager::UpdateAudiosVolume() {
    // Only switching sound off acts here; a silenced effect still runs out its length before its
    // object is removed.
    if (GameManager::Instance()->gameData.sound) return;
    for (fw::AudioSource* source : audios) source->SetVolume(0);
}

void AudioManager::OnDestroy() {
    // A sequence still running would remove its source from a list that is going away.
    audios.clear();
    scene().resources().UnloadUnused();
}
