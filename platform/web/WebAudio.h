// Sound through the page's WebAudio (web/page.js keeps the decoded clips and the voices). The
// browser decodes the compressed clips itself; their lengths come with the page's build
// table, so loading is immediate and the game's timing does not wait for decoding. Nothing
// sounds until the first touch (browsers refuse before); hidden pages are silent.
// Derived from the recorder so that the driver entry of the page can report what played.
#pragma once
#include "platform/headless/RecordingAudio.h"

namespace fw {

class WebAudio : public RecordingAudio {
public:
    // Until set, the record of played paths is not kept (a long visit would only grow it).
    bool recording = false;

    std::shared_ptr<AudioClip> Load(const std::string& path) override;
    int Play(const AudioClip& clip, float volume, bool loop, bool muted) override;
    void SetVolume(int voice, float volume) override;
    void SetMuted(int voice, bool muted) override;
    void Stop(int voice) override;
};

}  // namespace fw
