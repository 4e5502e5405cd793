// The target-reached banner: it and the combo tips never cover each other, it says the level
// goes on, and it settles into a mark beside the target for the rest of the level.
#include "LevelEndFixture.h"
#include "presentation/MainGameUIManager.h"
#include "screens/WinPopup.h"

namespace {

class WinPopupTest : public LevelEndFixture {
protected:
    // Three greens lift the score past level 1's target while their tip is up; fifteen reds
    // are left for a later tip.
    void ReachTheTargetWithATip() {
        StartNewGame();
        PutBoard({"GGGBB", "RRRRRYYYBB", "RRRRRRRRRR"});
        SetScore(980);
        Tap(2, 0);
    }
    WinPopup* Popup() const {
        fw::SceneObject* w = gm()->winPopup.get();
        return w ? w->GetComponent<WinPopup>() : nullptr;
    }
    fw::SceneObject* Part(const std::string& path) const { return gm()->winPopup.get()->Find(path); }
    bool BannerShown() const { return gm()->winPopup.alive() && Part("root")->ActiveInHierarchy(); }
    std::string Caption() const {
        fw::SceneObject* c = Part("root/caption/text");
        return c->ActiveInHierarchy() ? c->GetComponent<fw::Label>()->Shown() : "";
    }
    // Runs frames for `seconds`, failing on any frame where a tip and the banner are both up.
    void PlayWatchingTips(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) {
            Frames(1);
            if (!Tips().empty() && BannerShown()) {
                ADD_FAILURE() << "a tip and the banner on screen together at " << scene().time();
                return;
            }
            if (gm()->winPopup.alive() && Part("mark")->ActiveInHierarchy()) {
                for (fw::SceneObject* tip : Tips()) ASSERT_FALSE(SpriteBox(Part("mark")).Overlaps(SpriteBox(tip->Find("banner"))));
            }
        }
    }
};

TEST_F(WinPopupTest, TheBannerWaitsForTheTipSaysTheLevelGoesOnAndSettlesByTheTarget) {
    ReachTheTargetWithATip();
    // The stars bring the points while the clear's tip is still up: the banner waits.
    for (int i = 0; i < 240 && !gm()->winPopup.alive(); ++i) Frames(1);
    ASSERT_TRUE(gm()->winPopup.alive());
    ASSERT_FALSE(Tips().empty());
    EXPECT_FALSE(BannerShown());
    PlayWatchingTips(1.5);
    ASSERT_TRUE(BannerShown());
    EXPECT_EQ(Caption(), "已达成目标！继续消除直到无法消除");
    PlayWatchingTips(WinPopup::kShowSeconds + WinPopup::kSettleSeconds);
    ASSERT_EQ(Popup()->phase(), WinPopup::Phase::Settled);
    EXPECT_FALSE(BannerShown());
    // The mark stands left of the target's text, on its line, clear of it.
    fw::SceneObject* target = gm()->mainGameUIManager.get()->operator[]("target").node();
    const CanvasBox mark = SpriteBox(Part("mark")), text = SymbolBox(target, 46);
    EXPECT_FALSE(mark.Overlaps(text));
    EXPECT_LT(mark.x1, text.x0);
    EXPECT_GT(mark.x1, text.x0 - 30);
    EXPECT_NEAR((mark.y0 + mark.y1) / 2, target->WorldPosition().y, 1);
    // Every later tip is read in full; the mark stays.
    Tap(0, 0);
    PlayWatchingTips(0.3);
    EXPECT_FALSE(Tips().empty());
    EXPECT_TRUE(Part("mark")->ActiveInHierarchy());
    PlayWatchingTips(2);
}

TEST_F(WinPopupTest, ATipGivenWhileTheBannerStandsSendsItToItsMarkAtOnce) {
    ReachTheTargetWithATip();
    for (int i = 0; i < 600 && !(Popup() && Popup()->phase() == WinPopup::Phase::Shown); ++i) Frames(1);
    ASSERT_TRUE(BannerShown());
    Tap(0, 0);  // the reds
    Frames(1);
    ASSERT_FALSE(Tips().empty());
    EXPECT_FALSE(BannerShown());
    EXPECT_EQ(Popup()->phase(), WinPopup::Phase::Settled);
    EXPECT_TRUE(Part("mark")->ActiveInHierarchy());
    PlayWatchingTips(3);
}

TEST_F(WinPopupTest, ALevelThatOpensWithItsTargetMetSaysItGoesOn) {
    struct Case {
        const char* lang;
        const char* caption;
    };
    for (const Case& c : {Case{"zh", "已达成目标！继续消除直到无法消除"}, Case{"en", "Target reached! Play on until no pair is left"}}) {
        SCOPED_TRACE(c.lang);
        // Level 7 continued with 13000 points: its target of 12700 is met before a block is cleared.
        GameData record;
        record.lastLevel = 7;
        record.lastScore = 13000;
        record.diamond = 10;
        Boot(7, Stored(record, c.lang));
        Press("MainMenuPanel", "LoadGame");
        ASSERT_TRUE(BannerShown());
        EXPECT_EQ(Caption(), c.caption);
        Settle();  // it stands while the board comes in, and a while after
        EXPECT_TRUE(BannerShown());
        Advance(WinPopup::kShowSeconds + WinPopup::kSettleSeconds + 0.1);
        EXPECT_EQ(Popup()->phase(), WinPopup::Phase::Settled);
        EXPECT_TRUE(Part("mark")->ActiveInHierarchy());
        EXPECT_TRUE(GameManager::isGaming());  // the level is played on
    }
}

TEST_F(WinPopupTest, ATargetReachedByTheEndRewardKeepsItsBannerWithoutTheCaption) {
    StartNewGame();
    DeadBoard(5, 7000, 3);  // 7000 + 2660 wins level 5
    for (int i = 0; i < 600 && !BannerShown(); ++i) Frames(1);
    ASSERT_TRUE(BannerShown());
    EXPECT_EQ(Caption(), "");  // the level is over: nothing to play on
    Advance(2.5);  // until the next level takes it away
    EXPECT_TRUE(BannerShown());
    EXPECT_FALSE(Part("mark")->ActiveInHierarchy());
}

TEST_F(WinPopupTest, NothingOfTheBannerMovesOnceItHasSettled) {
    ReachTheTargetWithATip();
    for (int i = 0; i < 900 && !(Popup() && Popup()->phase() == WinPopup::Phase::Settled); ++i) Frames(1);
    ASSERT_EQ(Popup()->phase(), WinPopup::Phase::Settled);
    Advance(0.5);
    // The twinkling stars went with the banner: nothing of it keeps the loop awake.
    EXPECT_EQ(gm()->winPopup.get()->GetComponentInChildren<fw::Tweener>(), nullptr);
}

}  // namespace
