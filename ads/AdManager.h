// The bridge to the host's advertising side: calls host methods by name, takes the host's
// reports back by name, runs the banner schedule of the announced channel, and asks the host
// to quit (the main menu's quit confirmation, after the back key). The one instance sits on
// the scene object kObjectName.
#pragma once
#include <functional>
#include <string>

#include "ads/ChannelType.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Sequence.h"
#include "support/SingletonComponent.h"

class AdManager : public SingletonComponent<AdManager> {
public:
    // The scene object the host addresses its reports to.
    static constexpr const char* kObjectName = "AdManager";

    fw::HostBridge* jo = nullptr;  // the scene's host, not owned; null: calls are skipped
    std::function<void()> onAdPlayed;
    bool switchBannerStart = false;
    double switchBannerTimer = 0;  // frame clock, as the scene keeps it
    float switchBannerTime = 15;
    bool bannerIsOpened = false;
    int bannerCloseTimes = 0;
    int rewardVideoPlayTimes = 0;
    ChannelType CurrentChannel = ChannelType::ChannelType_Nothing;

    // Calls on the host.
    void PlayBanner();
    void PlayNative();
    void PlayRewardVideo(std::function<void()> onAdPlayed);
    void PlayRewardVideo();
    void PlayFullScreenVideo();
    void MoreGames();
    void Quit();

    // Reports from the host.
    void GetChannel(const std::string& channel);
    void OnBannerPlayed();
    void OnBannerClosed();
    void OnRewardVideoPlayed();

protected:
    void Awake() override;
    void Update() override;

private:
    fw::Sequence InitAd();
    void CallHost(const char* method);
    void CallHost(const char* method, bool arg);
};
