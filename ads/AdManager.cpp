#include "ads/AdManager.h"

#include <charconv>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {

// The frame clock is summed from steps; allow for its rounding as the scene's waits do.
constexpr double kClockSlack = 1e-6;

// The whole text as a decimal integer: an optional sign and digits, nothing else.
std::optional<int> ParseDecimal(const std::string& text) {
    const bool sign = !text.empty() && (text[0] == '+' || text[0] == '-');
    if (text.size() == (sign ? 1u : 0u)) return std::nullopt;
    for (size_t i = sign ? 1 : 0; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);  // from_chars takes only a minus
    int value = 0;
    if (std::from_chars(first, text.data() + text.size(), value).ec != std::errc()) return std::nullopt;  // out of range
    return value;
}

}  // namespace

void AdManager::Awake() {
    SingletonComponent<AdManager>::Awake();
    jo = scene().host;
    // The host's reports, by the names it sends; nothing else on this object answers it.
    RegisterHandler("GetChannel", [this](const std::string& arg) { GetChannel(arg); });
    RegisterHandler("OnBannerPlayed", [this](const std::string&) { OnBannerPlayed(); });
    RegisterHandler("OnBannerClosed", [this](const std::string&) { OnBannerClosed(); });
    RegisterHandler("OnRewardVideoPlayed", [this](const std::string&) { OnRewardVideoPlayed(); });
}

void AdManager::Update() {
    if (switchBannerStart && Now() - switchBannerTimer + kClockSlack >= switchBannerTime) {
        switchBannerTimer = Now();
        PlayBanner();
    }
}

void AdManager::CallHost(const char* method) {
    if (jo) jo->Call(method);
}

void AdManager::CallHost(const char* method, bool arg) {
    if (jo) jo->Call(method, arg);
}

// --- calls on the host

void AdManager::PlayBanner() {
    if (bannerIsOpened || bannerCloseTimes > 4) return;
    CallHost("PlayBanner");
}

void AdManager::PlayNative() {
    switch (CurrentChannel) {
        case ChannelType::ChannelType_Oppo:
        case ChannelType::ChannelType_Vivo:
        case ChannelType::ChannelType_Mi:
        case ChannelType::ChannelType_HuaWei: CallHost("PlayNative1"); break;
        default: break;
    }
}

void AdManager::PlayRewardVideo(std::function<void()> callback) {
    onAdPlayed = std::move(callback);
    CallHost("PlayRewardVideo", true);
}

void AdManager::PlayRewardVideo() {
    fw::Log::Write("1");
    if (CurrentChannel != ChannelType::ChannelType_Oppo) return;
    if (++rewardVideoPlayTimes != 3) return;
    rewardVideoPlayTimes = 0;
    onAdPlayed = nullptr;
    CallHost("PlayRewardVideo", false);
}

void AdManager::PlayFullScreenVideo() {
    if (CurrentChannel == ChannelType::ChannelType_Meta || CurrentChannel == ChannelType::ChannelType_Pangle)
        CallHost("PlayFullScreenVideo");
}

void AdManager::MoreGames() { CallHost("MoreGames"); }

void AdManager::Quit() { CallHost("Quit"); }

// --- reports from the host

void AdManager::GetChannel(const std::string& channel) {
    const std::optional<int> number = ParseDecimal(channel);
    if (!number) return;
    CurrentChannel = static_cast<ChannelType>(*number);
    StartSequence(InitAd());
}

fw::Sequence AdManager::InitAd() {
    co_await fw::Wait(0.1);
    co_await fw::Wait(3);
    PlayBanner();
    switchBannerStart = true;
    switchBannerTimer = Now();
    switchBannerTime = CurrentChannel == ChannelType::ChannelType_Mi ? 31 : 15;
}

void AdManager::OnBannerPlayed() {
    switchBannerStart = false;
    bannerIsOpened = true;
}

void AdManager::OnBannerClosed() {
    bannerIsOpened = false;
    switchBannerStart = true;
    switchBannerTimer = Now();
    if (CurrentChannel == ChannelType::ChannelType_Meta) {
        ++bannerCloseTimes;
        switchBannerTime = 60;
    }
}

// One reward per request: a repeated or stray report must not pay the same reward again.
void AdManager::OnRewardVideoPlayed() {
    std::function<void()> reward = std::move(onAdPlayed);
    onAdPlayed = nullptr;
    if (reward) reward();
}
