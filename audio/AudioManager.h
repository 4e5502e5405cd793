// Sound effects and the looping music, governed by the player's sound and music switches.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "audio/Audio_Type_Enum.h"
#include "platform/core/Audio.h"
#include "platform/core/Object.h"

class AudioManager : public fw::Component {
public:
    std::map<Audio_Type_Enum, std::shared_ptr<fw::AudioClip>> loadedAudio;
    std::string AudioPath = "Audios/";

    void PlayAudio(Audio_Type_Enum kind);
    void PlayBGM(Audio_Type_Enum kind);
    // The kind whose clip path this is, for tools that report what was played.
    static Audio_Type_Enum KindOfPath(const std::string& path);

private:
    std::string GetPathByAudioType(Audio_Type_Enum kind) const;
    std::shared_ptr<fw::AudioClip> Clip(Audio_Type_Enum kind);
};
