// The advertising bridge on a seeded headless game: host calls per channel, the banner
// schedule on the frame clock, reward videos and their callbacks, host reports, the back key.
#include <utility>

#include "../common/GameFixture.h"
#include "ads/AdManager.h"
#include "platform/core/Log.h"
#include "platform/headless/RecordingHost.h"

namespace {

// Calls the advertising bridge directly or through host reports and compares the call texts the
// recording host collects with those expected. A report needs a frame to arrive; after that a test
// reads the calls straight from the host, or through Run, which stamps them with the scene time
// for the schedule checks. The host's list and the captured log carry over from step to step, so
// tests empty them before a part they judge alone. The last test builds a bare scene with no host.
struct Call {
    double time;
    std::string text;
};

class AdManagerTest : public GameFixture {
protected:
    // The base set-up comes first because host() needs its game. Clearing the list last keeps
    // calls made during start-up out of the tests.
    void SetUp() override {
        GameFixture::SetUp();
        // The sink captures this fixture, so it must be taken out before the fixture is gone;
        // TearDown does that ahead of the base class.
        oldSink = fw::Log::SetSink([this](const std::string& s) { platformLog.push_back(s); });
        host()->calls.clear();
    }
    void TearDown() override {
        fw::Log::SetSink(oldSink);
        GameFixture::TearDown();
    }

    fw::RecordingHost* host() { return static_cast<fw::RecordingHost*>(game->host()); }
    AdManager* ads() { return AdManager::Instance(); }

    // A report as the host sends it: delivered in the next frame's host-report phase.
    void Report(const std::string& operation, const std::string& arg = "") {
        host()->Report(operation, arg);
        Frames(1);
    }

    // Runs frames for `seconds`; every host call with the frame time it was made at.
    std::vector<Call> Run(double seconds) {
        std::vector<Call> out;
        // Rounds to the nearest frame, because the quotient can land just under an integer and the
        // cast alone would then lose one. At 60 frames a second, Run(3.2) is 192 frames.
        const int n = static_cast<int>(seconds / kStep + 0.5);
        for (int i = 0; i < n; ++i) {
            Frames(1);
            // Take empties the list, so a call is stamped once. Calls left over from before Run
            // come out with the first frame's time.
            for (const std::string& t : host()->Take()) out.push_back({scene().time(), t});
        }
        return out;
    }

    static std::vector<double> TimesOf(const std::vector<Call>& calls, const std::string& text) {
        std::vector<double> out;
        for (const Call& c : calls)
            if (c.text == text) out.push_back(c.time);
        return out;
    }

    fw::Log::Sink oldSink;
    std::vector<std::string> platformLog;
};

constexpr double kFrameTolerance = 1e-3;  // well under one 1/60 s frame

TEST_F(AdManagerTest, TheSceneHoldsTheBridgeOnTheObjectTheHostAddresses) {
    ASSERT_NE(ads(), nullptr);
    EXPECT_EQ(ads()->gameObject(), scene().Find(AdManager::kObjectName));
    EXPECT_EQ(ads()->jo, game->host());
    EXPECT_EQ(ads()->CurrentChannel, ChannelType::ChannelType_Nothing);
}

TEST_F(AdManagerTest, WithoutAChannelReportOnlyTheUnconditionalCallsReachTheHost) {
    EXPECT_TRUE(Run(60).empty());  // no banner schedule
    ads()->PlayNative();
    ads()->PlayFullScreenVideo();
    // Without a callback this stays off the host here; with one, two lines down, it goes through
    // although no channel is set.
    ads()->PlayRewardVideo();
    EXPECT_TRUE(host()->calls.empty());
    ads()->PlayRewardVideo([] {});
    ads()->MoreGames();
    ads()->Quit();
    EXPECT_EQ(host()->Take(), (std::vector<std::string>{"PlayRewardVideo(true)", "MoreGames", "Quit"}));
}

TEST_F(AdManagerTest, NativeAndFullScreenAdvertsDependOnTheChannel) {
    struct Case {
        const char* channel;
        bool native, fullScreen;
    };
    for (const Case& c : {Case{"1", true, false}, Case{"2", true, false}, Case{"3", true, false},
                          Case{"4", false, true}, Case{"5", false, true}, Case{"6", true, false},
                          Case{"-1", false, false}}) {
        SCOPED_TRACE(c.channel);
        // One game takes the reports in turn, so a new channel has to replace the last one, down
        // to -1, which turns both adverts off.
        Report("GetChannel", c.channel);
        host()->calls.clear();
        ads()->PlayNative();
        ads()->PlayFullScreenVideo();
        std::vector<std::string> want;
        if (c.native) want.push_back("PlayNative1");
        if (c.fullScreen) want.push_back("PlayFullScreenVideo");
        EXPECT_EQ(host()->Take(), want);
    }
}

TEST_F(AdManagerTest, BannerScheduleOfEachChannel) {
    struct Case {
        const char* channel;
        ChannelType type;
        double interval;
    };
    for (const Case& c : {Case{"1", ChannelType::ChannelType_Oppo, 15}, Case{"2", ChannelType::ChannelType_Vivo, 15},
                          Case{"3", ChannelType::ChannelType_Mi, 31}, Case{"4", ChannelType::ChannelType_Meta, 15},
                          Case{"5", ChannelType::ChannelType_Pangle, 15}, Case{"6", ChannelType::ChannelType_HuaWei, 15},
                          Case{"-1", ChannelType::ChannelType_Nothing, 15}}) {
        SCOPED_TRACE(c.channel);
        Boot(7);
        host()->calls.clear();
        // Reported straight to the host, not through the helper, so that the delivery frame falls
        // inside Run and its calls are timed too.
        host()->Report("GetChannel", c.channel);
        const double announced = scene().time() + kStep;  // delivered in the next frame
        // Long enough for a fourth request but not a fifth. With 15 s the window is 49.1 s and
        // requests come at 3.1, 18.1, 33.1 and 48.1; with 31 s it is 97.1 s and the fourth comes
        // at 96.1.
        const std::vector<Call> calls = Run(3.1 + 3 * c.interval + 1);
        EXPECT_EQ(ads()->CurrentChannel, c.type);
        const std::vector<double> banners = TimesOf(calls, "PlayBanner");
        EXPECT_EQ(banners.size(), calls.size());
        ASSERT_EQ(banners.size(), 4u);
        for (size_t k = 0; k < banners.size(); ++k)
            EXPECT_NEAR(banners[k] - announced, 3.1 + static_cast<double>(k) * c.interval, kFrameTolerance) << k;
    }
}

TEST_F(AdManagerTest, AShownBannerStopsRequestsUntilItCloses) {
    Report("GetChannel", "3");
    ASSERT_EQ(TimesOf(Run(3.2), "PlayBanner").size(), 1u);
    Report("OnBannerPlayed");
    EXPECT_TRUE(ads()->bannerIsOpened);
    EXPECT_TRUE(Run(100).empty());
    ads()->PlayBanner();  // asked directly while one shows: still nothing
    EXPECT_TRUE(host()->calls.empty());

    host()->Report("OnBannerClosed");
    const double closed = scene().time() + kStep;
    // The wait starts afresh at the close: 70 s holds the requests at 31 and 62, while a third
    // would come at 93.
    const std::vector<double> banners = TimesOf(Run(70), "PlayBanner");
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_NEAR(banners[0] - closed, 31, kFrameTolerance);
    EXPECT_NEAR(banners[1] - closed, 62, kFrameTolerance);
    EXPECT_EQ(ads()->bannerCloseTimes, 0);  // counted on Meta only
}

TEST_F(AdManagerTest, OnMetaEachCloseWaitsSixtySecondsAndTheFifthEndsTheBanners) {
    Report("GetChannel", "4");
    ASSERT_EQ(TimesOf(Run(3.2), "PlayBanner").size(), 1u);
    // A round shows and closes the banner requested before it, the first being the start-up
    // banner. Closes 1 to 4 bring one request after 60 s; close 5 brings none.
    for (int close = 1; close <= 5; ++close) {
        SCOPED_TRACE(close);
        Report("OnBannerPlayed");
        host()->Report("OnBannerClosed");
        const double closed = scene().time() + kStep;
        const std::vector<double> banners = TimesOf(Run(61), "PlayBanner");
        EXPECT_EQ(ads()->bannerCloseTimes, close);
        if (close < 5) {
            ASSERT_EQ(banners.size(), 1u);
            EXPECT_NEAR(banners[0] - closed, 60, kFrameTolerance);
        } else {
            EXPECT_TRUE(banners.empty());
        }
    }
    EXPECT_TRUE(Run(300).empty());
    EXPECT_TRUE(ads()->switchBannerStart);  // the timer still runs, nothing reaches the host
}

TEST_F(AdManagerTest, ASecondChannelReportStartsAgainWithItsOwnInterval) {
    Report("GetChannel", "3");
    Run(10);
    host()->Report("GetChannel", "1");
    const double announced = scene().time() + kStep;
    // With 15 s the requests fall 3.1 and 18.1 s after the second report. The old 31 s would put
    // the second at 34.1, outside this window, and the count would fail.
    const std::vector<double> banners = TimesOf(Run(20), "PlayBanner");
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_NEAR(banners[0] - announced, 3.1, kFrameTolerance);
    EXPECT_NEAR(banners[1] - announced, 3.1 + 15, kFrameTolerance);
}

TEST_F(AdManagerTest, AChannelTextThatIsNotADecimalIntegerChangesNothing) {
    for (const char* before : {"", "3"}) {
        Boot(7);
        if (*before) {
            Report("GetChannel", before);
            // Takes channel 3 past its requests at 3.1 and 34.1 s. The next is due at 65.1, so a
            // banner in the 3.2 s checked below would have to come from a new start-up sequence.
            Run(40);
        }
        const ChannelType channel = ads()->CurrentChannel;
        // No digits, stray characters or blanks beside the number, a fraction, hex, lone or
        // doubled signs, and a value too big for a 32-bit int.
        for (const char* bad : {"", "abc", "3x", " 3", "3 ", "3.0", "0x3", "+", "-", "+-3", "99999999999"}) {
            SCOPED_TRACE(std::string("\"") + bad + "\" after \"" + before + "\"");
            host()->calls.clear();
            const size_t sequences = scene().SequenceCount();
            ads()->GetChannel(bad);
            EXPECT_EQ(scene().SequenceCount(), sequences);  // no start-up sequence
            EXPECT_EQ(ads()->CurrentChannel, channel);
        }
        EXPECT_TRUE(TimesOf(Run(3.2), "PlayBanner").empty());  // no new start-up banner
    }
}

TEST_F(AdManagerTest, OppoCallsTheHostOnEveryThirdRewardRequestWithoutCallback) {
    Report("GetChannel", "1");
    Run(3.2);
    host()->calls.clear();
    platformLog.clear();
    bool rewarded = false;
    ads()->PlayRewardVideo([&] { rewarded = true; });
    host()->calls.clear();
    std::vector<int> calledOn;
    // The request with a callback above does not count towards the three: if it did, the host
    // would be called on 2, 5 and 8.
    for (int i = 1; i <= 9; ++i) {
        ads()->PlayRewardVideo();
        for (const std::string& t : host()->Take()) {
            EXPECT_EQ(t, "PlayRewardVideo(false)");
            calledOn.push_back(i);
        }
    }
    EXPECT_EQ(calledOn, (std::vector<int>{3, 6, 9}));
    // The log line comes with all nine requests, whether or not the host is called.
    EXPECT_EQ(platformLog, std::vector<std::string>(9, "1"));
    Report("OnRewardVideoPlayed");
    EXPECT_FALSE(rewarded);  // the third request dropped the stored callback
}

TEST_F(AdManagerTest, ARewardRequestWithoutCallbackOffOppoOnlyWritesTheLog) {
    Report("GetChannel", "2");
    host()->calls.clear();
    platformLog.clear();
    for (int i = 0; i < 3; ++i) ads()->PlayRewardVideo();
    EXPECT_TRUE(host()->calls.empty());
    EXPECT_EQ(platformLog, std::vector<std::string>(3, "1"));
    EXPECT_EQ(ads()->rewardVideoPlayTimes, 0);
}

TEST_F(AdManagerTest, TheWatchedVideoRunsTheLatestCallbackOnce) {
    std::vector<std::string> ran;
    ads()->PlayRewardVideo([&] { ran.push_back("first"); });
    ads()->PlayRewardVideo([&] { ran.push_back("second"); });
    EXPECT_EQ(host()->Take(), (std::vector<std::string>{"PlayRewardVideo(true)", "PlayRewardVideo(true)"}));
    host()->Report("OnRewardVideoPlayed");
    EXPECT_TRUE(ran.empty());  // reports wait for the host-report phase
    Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    Report("OnRewardVideoPlayed");  // repeated by the host: the reward is not paid twice
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(AdManagerTest, AWatchedVideoWithoutAStoredCallbackDoesNothing) {
    Report("OnRewardVideoPlayed");
    EXPECT_FALSE(ads()->onAdPlayed);
    EXPECT_TRUE(host()->calls.empty());
    // An empty log shows the report was handled: one the object does not answer leaves a line, as
    // in the next test.
    EXPECT_TRUE(platformLog.empty());
}

TEST_F(AdManagerTest, OnlyTheReportsAreAnsweredOnTheBridgeObject) {
    // Quit and PlayBanner are methods of the bridge, yet a report with such a name must not run
    // them; it leaves one log line instead.
    Report("Quit");
    Report("PlayBanner");
    EXPECT_TRUE(host()->calls.empty());
    ASSERT_EQ(platformLog.size(), 2u);
    EXPECT_NE(platformLog[0].find("nothing on \"AdManager\" handles Quit"), std::string::npos) << platformLog[0];
}

// The back key asks the player first (the main menu's quit popup, tests/game/KeyboardTest.cpp);
// the bridge quits only when told to.
TEST_F(AdManagerTest, TheBackKeyAloneNeverQuits) {
    scene().QueueBackKey();
    Frames(3);
    EXPECT_TRUE(host()->calls.empty());
    ads()->Quit();
    EXPECT_EQ(host()->Take(), (std::vector<std::string>{"Quit"}));
}

TEST(AdManagerNoHostTest, WithoutAHostTheCallsAreSkipped) {
    fw::Scene scene;
    AdManager* ads = scene.CreateObject(AdManager::kObjectName)->AddComponent<AdManager>();
    scene.Boot();
    EXPECT_EQ(AdManager::Instance(), ads);
    EXPECT_EQ(ads->jo, nullptr);
    ads->GetChannel("1");
    // 240 frames are 4 s, enough for the start-up banner at 3.1 s to come due.
    for (int i = 0; i < 240; ++i) scene.Frame(1.0 / 60);
    EXPECT_TRUE(ads->switchBannerStart);  // the schedule ran, with nobody to call
    // No expectation follows these calls: getting through them with jo null is the check.
    ads->PlayRewardVideo([] {});
    ads->Quit();
    scene.QueueBackKey();
    scene.Frame(1.0 / 60);
}

}  // namespace
