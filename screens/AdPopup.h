// The advert offer: a text saying what the advert earns, and the reward after the video.
#pragma once
#include <functional>
#include <string>

#include "screens/UIManagerBase.h"

class AdPopup : public UIManagerBase {
public:
    std::string content;
    std::function<void()> onPlay;

    AdPopup();
    static fw::SceneObject* ShowAdPopup(const std::string& content, std::function<void()> onPlay);
    void PlayAD();

protected:
    void Init() override;
};
