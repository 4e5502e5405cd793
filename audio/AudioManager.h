// Sound effects and the looping music, governed by the player's sound and music switches.
#pragma once
#include <map>
#include <memory>
#include <string>

#include <vector>

#include "audio/Audio_Type_Enum.h"
#include "platform/core/Audio.h"
#include "platform/core/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

class AudioManager : public fw::Component {
public:
    static inline fw::Ref<fw::AudioSource> bgm;
    std::map<Audio_Type_Enum, std::shared_ptr<fw::AudioClip>> loadedAudio;
    std::vector<fw::AudioSource*> audios;  // effects playing now; each lives until its sequence ends
    std::string AudioPath = "Audios/";

    void PlayAudio(Audio_Type_Enum kind);
    void PlayBGM(Audio_Type_Enum kind);
    void UpdateBGMVolume();
    void UpdateAudiosVolume();
    // The kind whose clip path this is, for tools that report what was played.
    static Audio_Type_Enum KindOfPath(const std::string& path);

protected:
    void OnDestroy() override;

private:
    std::string GetPathByAudioType(Audio_Type_Enum kind) const;
    std::shared_ptr<fw::AudioClip> Clip(Audio_Type_Enum kind);
    fw::Sequence PlayAudioAndDestroy(std::shared_ptr<fw::AudioClip> clip);
    void PlayBGMAndDestroy(std::shared_ptr<fw::AudioClip> clip);
    static std::string ClipName(const fw::AudioClip& clip);
};
