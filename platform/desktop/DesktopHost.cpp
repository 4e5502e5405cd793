/*
 * Answers the game's host calls on the desktop by logging them and acting on two: Quit runs the
 * given callback, and PlayRewardVideo puts up an overlay from a template. The overlay counts down
 * in a sequence, runs onPlayed, which queues the report to the receiver, and destroys itself. Its
 * component must be registered before the template loads, which the host's constructor sees to.
 */
#include "platform/desktop/DesktopHost.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/Template.h"

namespace fw {

// --- the overlay

void RewardVideoOverlay::Configure(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "RewardVideoOverlay");
    seconds = f.Float("seconds", seconds);
    countdown = f.NodeRef("countdown")->GetComponent<Label>();
    if (!countdown) ctx.Fail("RewardVideoOverlay: the countdown node has no Label");
    f.Done();
}

void RewardVideoOverlay::Awake() {
    RegisterHandler("CloseRewardVideo", [this](const std::string&) { Close(); });
}

void RewardVideoOverlay::Start() { StartSequence(Play()); }

Sequence RewardVideoOverlay::Play() {
    // Rounded to whole seconds: 2.6 counts 3, 2, 1, and anything below 0.5 counts as played at
    // once.
    for (int left = static_cast<int>(seconds + 0.5f); left > 0; --left) {
        if (countdown) countdown->text = std::to_string(left);
        co_await Wait(1);
    }
    // Runs before Close, which stops the sequences and destroys this object.
    if (onPlayed) onPlayed();
    Close();
}

void RewardVideoOverlay::Close() {
    // Ends the countdown on a skip, so it does not go on to onPlayed.
    StopAllSequences();
    scene().Destroy(gameObject());
}

// --- the host

DesktopHost::DesktopHost(std::function<void()> onQuit) : quit(std::move(onQuit)) { RegisterComponents(); }

void DesktopHost::RegisterComponents() { ComponentRegistry::Register<RewardVideoOverlay>("RewardVideoOverlay"); }

void DesktopHost::Call(const std::string& method) {
    Log::Write("host: " + method);
    if (method == "Quit" && quit) quit();
}

// The argument is only logged: the video shows for false as well.
void DesktopHost::Call(const std::string& method, bool arg) {
    Log::Write("host: " + method + (arg ? "(true)" : "(false)"));
    if (method == "PlayRewardVideo") ShowRewardVideo();
}

void DesktopHost::ShowRewardVideo() {
    if (overlay_) return;  // one video at a time, as a phone shows them
    SceneObject* uiRoot = overlayLayer.get();
    if (!scene || !uiRoot) {
        Log::Write("host: no layer to show the reward video on");
        return;
    }
    Scene& s = *scene;
    SceneObject* shown = nullptr;
    Scene::Guard("host: reward video", [&] {
        shown = s.resources().LoadTemplate(kRewardVideoTemplate, s.sprites())->Instantiate(s, uiRoot);
    });
    if (!shown) return;
    // Over the popup that asked for it: a second tap on "watch" must not land on its skip button.
    shown->IgnoreTapsFor(kNewScreenTapGuard);
    overlay_ = shown->ref();
    // The receiver is copied now, so the report goes to the one set when the video opened.
    if (auto* video = shown->GetComponent<RewardVideoOverlay>())
        video->onPlayed = [&s, to = receiver] { QueueHostReport(s, to, "OnRewardVideoPlayed"); };
}

}  // namespace fw
