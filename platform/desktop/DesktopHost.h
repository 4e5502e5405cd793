// The desktop's stand-in for the host application: every call is logged; a reward video is a
// short overlay that counts down and then reports the video played; "Quit" closes the window.
#pragma once
#include <functional>
#include <string>

#include "platform/core/HostBridge.h"
#include "platform/core/Widgets.h"

namespace fw {

// The reward-video overlay (template "UIPrefabs/Host/RewardVideo"): counts `seconds` down on
// its label, then runs `onPlayed` and closes. Its close button skips the video unrewarded.
class RewardVideoOverlay : public Component {
public:
    float seconds = 3;
    Label* countdown = nullptr;      // a label of the template
    std::function<void()> onPlayed;  // set by whoever shows it
    void Configure(const nlohmann::json& fields, TemplateContext& ctx) override;

protected:
    void Awake() override;
    void Start() override;

private:
    Sequence Play();
    void Close();
};

class DesktopHost : public HostBridge {
public:
    static constexpr const char* kRewardVideoTemplate = "UIPrefabs/Host/RewardVideo";

    // `quit` is what "Quit" does: it asks the window to close.
    explicit DesktopHost(std::function<void()> quit = {});
    std::function<void()> quit;
    Ref<SceneObject> overlayLayer;  // where the reward video shows; the app hands it over

    // Makes the overlay's component known to the templates (the constructor does it too).
    static void RegisterComponents();

    void Call(const std::string& method) override;
    void Call(const std::string& method, bool arg) override;

private:
    void ShowRewardVideo();
    Ref<SceneObject> overlay_;  // the reward video showing, if any
};

}  // namespace fw
