// How to play: shown once over a new player's first menu and remembered, opened from the pause
// popup and back to it, turned page by page, and gone with the screen it explains.
#include "../common/GameFixture.h"
#include "game/SaveManager.h"
#include "screens/HowToPlayPopup.h"

namespace {

class HowToPlayTest : public GameFixture {
protected:
    std::vector<std::string> Screens() {
        std::vector<std::string> out;
        const auto state = driver->Handle("state");
        for (const auto& s : state["screens"]) out.push_back(s.get<std::string>());
        return out;
    }
    bool Open(const std::string& name) {
        const auto s = Screens();
        return std::find(s.begin(), s.end(), name) != s.end();
    }
    HowToPlayPopup* Pages() {
        fw::SceneObject* o = Screen("HowToPlayPopup");
        return o ? o->GetComponent<HowToPlayPopup>() : nullptr;
    }
    // A new run of the program on what this one has stored.
    void Restart(uint32_t seed = 7) {
        auto kept = std::make_unique<fw::MemorySettings>();
        for (const auto& [k, v] : static_cast<fw::MemorySettings*>(scene().settings)->Values()) kept->SetString(k, v);
        Boot(seed, std::move(kept));
        Frames(1);
    }
    void BootWith(std::map<std::string, std::string> values) {
        auto s = std::make_unique<fw::MemorySettings>();
        for (const auto& [k, v] : values) s->SetString(k, v);
        Boot(7, std::move(s));
        Frames(1);
    }
    bool PageShown(int n) { return Shown("HowToPlayPopup", "page" + std::to_string(n)); }
};

TEST_F(HowToPlayTest, AFirstRunShowsThePagesOnceAndRemembersThem) {
    Frames(1);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"MainMenuPanel", "HowToPlayPopup"}));
    ASSERT_NE(Pages(), nullptr);
    EXPECT_EQ(Pages()->page(), 1);
    EXPECT_TRUE(PageShown(1));
    EXPECT_FALSE(scene().settings->HasKey(HowToPlayPopup::seenKey));  // not seen until closed

    // A program closed with the pages still open shows them again.
    Restart();
    ASSERT_TRUE(Open("HowToPlayPopup"));
    for (int i = 0; i < 3; ++i) Press("HowToPlayPopup", "NextPage");
    EXPECT_EQ(Pages()->page(), 4);
    Press("HowToPlayPopup", "Close");  // "got it"
    Frames(1);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"MainMenuPanel"}));
    EXPECT_EQ(scene().settings->GetString(HowToPlayPopup::seenKey, ""), HowToPlayPopup::seenValue);

    Restart();
    EXPECT_EQ(Screens(), (std::vector<std::string>{"MainMenuPanel"}));
}

TEST_F(HowToPlayTest, WhatShowsThemAtStart) {
    // A player with a saved game knows how to play; a damaged mark shows the pages again.
    std::string saved;
    {
        GameData d;
        d.lastLevel = 3;
        d.lastScore = 4000;
        saved = SaveManager::SerializeProperties(d);
    }
    const struct {
        std::map<std::string, std::string> stored;
        bool shown;
    } cases[] = {
        {{}, true},
        {{{HowToPlayPopup::seenKey, HowToPlayPopup::seenValue}}, false},
        {{{HowToPlayPopup::seenKey, "se\xffn"}}, true},
        {{{HowToPlayPopup::seenKey, ""}}, true},
        {{{"savedata", saved}}, false},
        {{{"savedata", "not a record"}}, true},  // unreadable: the game starts as a new player
    };
    for (const auto& c : cases) {
        BootWith(c.stored);
        EXPECT_EQ(Open("HowToPlayPopup"), c.shown) << (c.stored.empty() ? "nothing stored" : c.stored.begin()->first + "=" + c.stored.begin()->second);
        EXPECT_TRUE(Open("MainMenuPanel"));
    }
}

TEST_F(HowToPlayTest, PagesTurnByButtonsAndDots) {
    Frames(1);
    EXPECT_FALSE(Shown("HowToPlayPopup", "back"));
    EXPECT_TRUE(Shown("HowToPlayPopup", "next"));
    EXPECT_FALSE(Shown("HowToPlayPopup", "done"));
    EXPECT_EQ(Text("HowToPlayPopup", "dot1"), "help_dot_on");
    Press("HowToPlayPopup", "NextPage");
    EXPECT_EQ(Pages()->page(), 2);
    EXPECT_TRUE(Shown("HowToPlayPopup", "back"));
    EXPECT_EQ(Text("HowToPlayPopup", "dot1"), "help_dot_off");
    EXPECT_EQ(Text("HowToPlayPopup", "dot2"), "help_dot_on");
    Press("HowToPlayPopup", "PrevPage");
    EXPECT_EQ(Pages()->page(), 1);
    Press("HowToPlayPopup", "ShowPage", "4");
    EXPECT_EQ(Pages()->page(), 4);
    EXPECT_FALSE(Shown("HowToPlayPopup", "next"));
    EXPECT_TRUE(Shown("HowToPlayPopup", "done"));
    for (int n = 1; n <= HowToPlayPopup::kPages; ++n) EXPECT_EQ(PageShown(n), n == 4) << n;
    // Past either end, or not a page at all: nothing turns.
    Pages()->NextPage();
    Pages()->ShowPage(0);
    Pages()->ShowPage(9);
    EXPECT_EQ(Pages()->page(), 4);
    EXPECT_TRUE(PageShown(4));
}

TEST_F(HowToPlayTest, FromPauseTheyCloseBackToPauseAndLeaveTheClearAlone) {
    Frames(1);
    Press("HowToPlayPopup", "Close");
    Press("MainMenuPanel", "NewGame");
    PutBoard({"RRRB", "GBYB"});
    Tap(1, 0);
    Frames(2);
    ASSERT_TRUE(GameManager::cubeIsMoving());
    // Paused in the middle of the clear, then the pages over the pause popup.
    Press("MainGamePanel", "Pause");
    driver->Handle("press PausePopup ShowHelp");  // two fingers on "?" in one frame open it once
    Press("PausePopup", "ShowHelp");
    EXPECT_EQ(Screens(), (std::vector<std::string>{"MainGamePanel", "PausePopup", "HowToPlayPopup"}));
    Press("HowToPlayPopup", "NextPage");
    Settle();
    Advance(2);  // the stars reach the score
    EXPECT_FALSE(GameManager::cubeIsMoving());
    EXPECT_EQ(gm()->gameStatus->currentScore, 45);  // three blocks: 5 x 3 x 3
    EXPECT_EQ(Rows(2), (std::vector<std::string>{"...B......", "GBYB......"}));
    Press("HowToPlayPopup", "Close");
    Frames(1);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"MainGamePanel", "PausePopup"}));
    EXPECT_TRUE(GameManager::isGaming());
}

TEST_F(HowToPlayTest, TheyGoWithTheScreenTheyExplain) {
    Frames(1);
    // Over the first menu: a game started from the menu takes the pages with it.
    Press("MainMenuPanel", "NewGame");
    Frames(1);
    EXPECT_FALSE(Open("HowToPlayPopup"));
    EXPECT_TRUE(Open("MainGamePanel"));
    // Over the pause popup: resuming or leaving for the menu closes them too.
    for (const char* way : {"Close", "BackToMenu"}) {
        if (!Open("MainGamePanel")) Press("MainMenuPanel", "NewGame");
        Settle();
        Press("MainGamePanel", "Pause");
        Press("PausePopup", "ShowHelp");
        ASSERT_TRUE(Open("HowToPlayPopup")) << way;
        Press("PausePopup", way);
        Frames(1);
        EXPECT_FALSE(Open("HowToPlayPopup")) << way;
        EXPECT_FALSE(Open("PausePopup")) << way;
    }
}

}  // namespace
