// The desktop's stand-in host: a reward video is an overlay that counts down from its template
// and reports the video played; its close button skips it, unrewarded.
#include <gtest/gtest.h>

#include "app/GameScene.h"
#include "app/HeadlessDriver.h"
#include "game/GameManager.h"
#include "platform/core/Template.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/headless/RecordingAudio.h"

namespace {

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameOptions options;
        options.seeded = true;
        options.seed = 3;
        auto rec = std::make_unique<fw::RecordingAudio>();
        audio = rec.get();
        auto desktopHost = std::make_unique<fw::DesktopHost>();
        host = desktopHost.get();
        game = std::make_unique<GameScene>(options, std::make_unique<fw::MemorySettings>(), std::move(rec), std::move(desktopHost));
        host->overlayLayer = game->uiRoot()->ref();
        driver = std::make_unique<HeadlessDriver>(*game, *audio, 1.0 / 60);
    }
    void TearDown() override {
        driver.reset();
        game.reset();
    }
    nlohmann::json Do(const std::string& command) { return driver->Handle(command); }
    fw::SceneObject* Overlay() const { return game->uiRoot()->Find("RewardVideo"); }
    std::string Countdown() const {
        auto* label = Overlay()->Find("panel/countdown")->GetComponent<fw::Label>();
        return label ? label->text : "";
    }

    std::unique_ptr<GameScene> game;
    std::unique_ptr<HeadlessDriver> driver;
    fw::RecordingAudio* audio = nullptr;
    fw::DesktopHost* host = nullptr;
};

TEST_F(DesktopHostTest, AWatchedVideoCountsDownThenGrantsTheGift) {
    ASSERT_TRUE(Do("press MainMenuPanel OpenGift")["ok"].get<bool>());
    Do("advance 0.3");  // a popup takes taps a moment after it opens
    const int diamonds = game->game()->gameData.diamond;
    ASSERT_TRUE(Do("press GiftPopup Purchase")["ok"].get<bool>());
    Do("frames 1");
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(Countdown(), "3");
    Do("advance 1.05");
    EXPECT_EQ(Countdown(), "2");
    EXPECT_EQ(game->game()->gameData.diamond, diamonds);  // nothing before the end
    Do("advance 2.1");
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(game->game()->gameData.diamond, diamonds + 200);
}

TEST_F(DesktopHostTest, TheVideoIsDrawnAboveEveryScreen) {
    // Opened from a popup, it must not sit under the popup that asked for it.
    Do("press MainMenuPanel OpenGift");
    Do("advance 0.3");
    Do("press GiftPopup Purchase");
    Do("frames 1");
    fw::SceneObject* video = Overlay();
    ASSERT_NE(video, nullptr);
    for (auto& ch : game->uiRoot()->children())
        if (ch.get() != video) {
            EXPECT_LT(ch->depth, video->depth) << ch->name;
        }
    for (const char* popup : {"PausePopup", "GameOverPopup", "GiftPopup", "AdPopup"}) {
        auto t = game->scene().resources().LoadTemplate(std::string("UIPrefabs/Popup/") + popup, game->scene().sprites());
        EXPECT_LT(t->json().value("depth", 0), video->depth) << popup;
    }
}

TEST_F(DesktopHostTest, ClosingTheVideoSkipsItUnrewarded) {
    Do("press MainMenuPanel OpenGift");
    Do("advance 0.3");
    const int diamonds = game->game()->gameData.diamond;
    Do("press GiftPopup Purchase");
    Do("frames 1");
    ASSERT_NE(Overlay(), nullptr);
    // A second tap on "watch" lands on the video just shown: its skip button takes nothing yet.
    game->scene().QueueTap(Overlay()->Find("panel/close")->ref());
    Do("frames 1");
    ASSERT_NE(Overlay(), nullptr);
    Do("advance 0.3");
    game->scene().QueueTap(Overlay()->Find("panel/close")->ref());
    Do("advance 4");
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(game->game()->gameData.diamond, diamonds);
    // A later video shows again: one at a time, not one ever.
    Do("press GiftPopup Purchase");
    Do("frames 1");
    EXPECT_NE(Overlay(), nullptr);
}

}  // namespace
