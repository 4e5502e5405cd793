// Keyboard play through the headless driver, as a player at a keyboard: the cursor, Enter as a
// tap, the items by keys, the focus on every other screen's buttons, a whole game by keys,
// Escape through popups in order, the quit confirmation, the mouse's hover and the guard of a
// popup that has just opened.
#include <functional>

#include "../common/GameFixture.h"
#include "presentation/KeyboardPlay.h"
#include "game/Level.h"
#include "presentation/BoardCursor.h"
#include "presentation/MainGameUIManager.h"
#include "screens/HowToPlayPopup.h"
#include "screens/ScreenFocus.h"

namespace {

using nlohmann::json;

class KeyboardTest : public GameFixture {
protected:
    void StartOn(std::initializer_list<std::string> rows) {
        gm()->gameData.diamond = 100;
        Press("MainMenuPanel", "NewGame");
        Advance(0.3);
        Settle();
        PutBoard(rows);
        Advance(1);  // the blocks' entry flash is over
    }
    void Key(const std::string& name) { Drive("key " + name); }
    void Keys(std::initializer_list<const char*> names) {
        for (const char* n : names) Key(n);
    }
    json State() { return driver->Handle("state"); }
    json Cursor() { return State()["cursor"]; }
    json Screens() { return State()["screens"]; }
    bool Open(const std::string& screen) {
        for (auto& s : Screens())
            if (s == screen) return true;
        return false;
    }
    // A new player's first menu opens how to play over it; the back key puts it away.
    void DismissHelp() {
        if (!Open("HowToPlayPopup")) return;
        Key("escape");
        Frames(1);
        ASSERT_FALSE(Open("HowToPlayPopup"));
        ASSERT_FALSE(Open("QuitPopup"));
    }
    BoardCursor* cursor() { return gm()->gameObject()->GetComponent<KeyboardPlay>()->cursor(); }
    // The focused button as "Screen Handler[ Arg]", with "*" when its frame shows; "" for none.
    std::string Focus() {
        const json f = State()["focus"];
        if (f.is_null()) return "";
        std::string arg = f["arg"];
        return f["screen"].get<std::string>() + " " + f["handler"].get<std::string>() + (arg.empty() ? "" : " " + arg) +
               (f["shown"].get<bool>() ? " *" : "");
    }
    std::vector<std::string> HostCalls() { return State()["host"].get<std::vector<std::string>>(); }
};

// Two groups and a lone block at the bottom; column 2 is the tallest.
const std::initializer_list<std::string> kSmall = {"..Y", "R.Y", "RGB", "RGG"};

TEST_F(KeyboardTest, TheCursorShowsOnTheFirstKeyAndWalksTheBlocks) {
    StartOn(kSmall);
    EXPECT_TRUE(Cursor().is_null());
    Key("right");  // the first key only shows it
    EXPECT_EQ(Cursor(), json::array({0, 0}));
    struct Step {
        const char* key;
        int row, column;
    };
    // Up stops at a column's top; a step into a shorter column lands on its top and the row
    // comes back in a taller one; the edges hold.
    for (const Step& s : std::vector<Step>{{"up", 1, 0}, {"up", 2, 0}, {"up", 2, 0}, {"right", 1, 1}, {"right", 2, 2},
                                           {"up", 3, 2}, {"right", 3, 2}, {"left", 1, 1}, {"down", 0, 1}, {"down", 0, 1},
                                           {"left", 0, 0}, {"left", 0, 0}}) {
        Key(s.key);
        EXPECT_EQ(Cursor(), json::array({s.row, s.column})) << "after " << s.key;
    }
    // A finger or the mouse takes over: the frame goes until the next key.
    Tap(3, 2);
    Frames(1);
    EXPECT_TRUE(Cursor().is_null());
    Key("up");
    EXPECT_EQ(Cursor(), json::array({0, 0}));
}

// Enter and Space are a tap on the block under the cursor: the same board, score and sounds.
TEST_F(KeyboardTest, EnterClearsWhatATapOnTheSameBlockClears) {
    struct Play {
        std::vector<std::string> rows;
        int score;
        std::vector<std::string> sounds;
    };
    auto play = [this](const std::function<void()>& act) {
        Boot(7);
        StartOn(kSmall);
        act();
        Settle();
        Advance(1.5);  // the stars deliver the points
        return Play{Rows(4), gm()->gameStatus->currentScore, Sounds()};
    };
    for (const char* confirm : {"enter", "space"}) {
        SCOPED_TRACE(confirm);
        const Play byKeys = play([&] { Keys({"up", "up", "right", confirm}); });  // onto (1, 1), the green three
        const Play byTap = play([&] { Tap(1, 1); });
        EXPECT_EQ(byKeys.rows, byTap.rows);
        EXPECT_EQ(byKeys.score, byTap.score);
        EXPECT_EQ(byKeys.sounds, byTap.sounds);
        EXPECT_EQ(byKeys.rows, (std::vector<std::string>{"..........", "RY........", "RY........", "RB........"}));
        EXPECT_EQ(byKeys.score, 45);
    }
}

TEST_F(KeyboardTest, AfterBlocksFallAndColumnsCloseTheCursorStandsOnABlock) {
    StartOn({"..Y", "..Y", "RRB"});
    Keys({"up", "right", "right", "up", "up"});
    EXPECT_EQ(Cursor(), json::array({2, 2}));
    // The red pair goes; its columns close up, so the cursor's column is now column 0.
    Tap(0, 0);
    Key("up");  // the tap hid it; a key brings it back where it was, as far as the board allows
    Settle();
    Frames(1);
    EXPECT_EQ(Cursor(), json::array({2, 0}));
    EXPECT_EQ(Rows(3), (std::vector<std::string>{"Y.........", "Y.........", "B........."}));
    Key("enter");  // the yellow pair: the level ends, the cursor keeps to the last block
    Settle();
    Frames(2);
    EXPECT_EQ(Cursor(), json::array({0, 0}));
}

TEST_F(KeyboardTest, TheBombByKeysFollowsTheCursorAndEnterConfirms) {
    StartOn({"RYGBB", "GBPRY", "PRYGB"});
    gm()->gameData.item1Count = 3;
    Keys({"up", "1"});  // armed, on the block under the cursor
    json item = State()["item"];
    EXPECT_EQ(item["armed"], 1);
    EXPECT_EQ(item["block"], json::array({0, 0}));
    Keys({"right", "up"});
    EXPECT_EQ(State()["item"]["block"], json::array({1, 1})) << "the marker follows";
    EXPECT_EQ(gm()->gameData.item1Count, 3) << "nothing paid before the confirmation";
    Key("enter");
    Settle();
    EXPECT_EQ(gm()->gameData.item1Count, 2);
    EXPECT_EQ(State()["item"]["armed"], 0);
    // The 3 x 3 around (1, 1) went: three whole columns, so the two left close up.
    EXPECT_EQ(Rows(3), (std::vector<std::string>{"BB........", "RY........", "GB........"}));
}

TEST_F(KeyboardTest, TheColourSelectorTakesDigitsOrArrowsAndEnter) {
    struct Case {
        const char* name;
        std::vector<const char*> keys;  // after the selector has opened on block (2, 0), red
        int colour;                     // the colour the block takes
    };
    for (const Case& c : std::vector<Case>{{"a digit", {"3"}, 4},  // 2 3 4 5 offered: the third is blue
                                           {"arrows then enter", {"right", "right", "right", "left", "enter"}, 4},
                                           {"enter at once", {"enter"}, 2},
                                           {"round the end", {"left", "enter"}, 5}}) {
        SCOPED_TRACE(c.name);
        Boot(7);
        StartOn({"RGB", "GBR", "GGR"});
        gm()->gameData.item2Count = 1;
        gm()->gameData.item3Count = 5;
        Keys({"up", "up", "up", "2", "enter"});  // armed, then the block chosen: the selector opens
        ASSERT_EQ(State()["item"]["block"], json::array({2, 0}));
        ASSERT_TRUE(Shown("MainGamePanel", "item2popup"));
        for (const char* k : c.keys) Key(k);
        Advance(0.6);
        EXPECT_EQ(At(2, 0)->color, c.colour);
        EXPECT_EQ(gm()->gameData.item2Count, 0);
        EXPECT_EQ(gm()->gameData.item3Count, 5) << "while the selector is open, 3 is a colour, not the shuffle";
        EXPECT_FALSE(GameManager::isUsingItem2());
    }
}

TEST_F(KeyboardTest, TabCyclesTheItemsThatNeedABlock) {
    StartOn(kSmall);
    gm()->gameData.item1Count = 1;
    gm()->gameData.item2Count = 1;
    auto armed = [this] { return State()["item"]["armed"].get<int>(); };
    Key("tab");
    EXPECT_EQ(armed(), 1);
    Key("tab");
    EXPECT_EQ(armed(), 2);
    Key("tab");
    EXPECT_EQ(armed(), 0);
    // One the player cannot pay for is passed over.
    gm()->gameData.item1Count = 0;
    gm()->gameData.diamond = 0;
    Key("tab");
    EXPECT_EQ(armed(), 2);
}

TEST_F(KeyboardTest, EscapeClosesPopupsInOrderAndPauses) {
    StartOn(kSmall);
    gm()->gameData.item1Count = 1;
    Press("MainGamePanel", "OpenGift");
    ASSERT_TRUE(Open("GiftPopup"));
    Key("p");  // the gift popup is on top: not the pause
    EXPECT_FALSE(Open("PausePopup"));
    Key("escape");  // its exit button
    Frames(1);
    EXPECT_FALSE(Open("GiftPopup"));
    Keys({"1", "escape"});  // an armed item goes first
    EXPECT_EQ(State()["item"]["armed"], 0);
    EXPECT_FALSE(Open("PausePopup"));
    Key("escape");
    EXPECT_TRUE(Open("PausePopup"));
    Key("backspace");
    Frames(1);
    EXPECT_FALSE(Open("PausePopup"));
    Key("p");
    EXPECT_TRUE(Open("PausePopup"));
    Key("p");
    Frames(1);
    EXPECT_FALSE(Open("PausePopup"));
    EXPECT_TRUE(gm()->level->Playing());
}

TEST_F(KeyboardTest, HowToPlayTurnsItsPagesByKeys) {
    ASSERT_TRUE(Open("HowToPlayPopup"));  // a new player's first menu
    auto page = [this] { return Screen("HowToPlayPopup")->GetComponent<HowToPlayPopup>()->page(); };
    Key("right");
    EXPECT_EQ(page(), 2);
    Key("left");
    Key("left");
    EXPECT_EQ(page(), 1);
    Keys({"enter", "space", "enter"});
    EXPECT_EQ(page(), HowToPlayPopup::kPages);
    Key("enter");  // the last page's button: done
    Frames(1);
    EXPECT_FALSE(Open("HowToPlayPopup"));
    EXPECT_FALSE(Open("QuitPopup"));
}

// The focus on a popup's buttons: the arrows go to the nearest button that way, Tab through all
// in the template's order and round, Enter presses the focused one; its frame shows from the
// first key until a finger or the mouse is used.
TEST_F(KeyboardTest, TheFocusWalksAPopupsButtonsAndEnterPressesIt) {
    StartOn(kSmall);
    Key("escape");
    ASSERT_TRUE(Open("PausePopup"));
    EXPECT_EQ(Focus(), "PausePopup Close *") << "resume first, shown: the pause came by a key";
    struct Step {
        const char* key;
        const char* focus;
    };
    // sound music language / resume / home, the "?" top left and the cross top right.
    for (const Step& s : std::vector<Step>{{"up", "ChangeSetting music"},
                                           {"left", "ChangeSetting sound"},
                                           {"left", "ChangeSetting sound"},  // nothing that way (the "?" is more up than left): it stays
                                           {"up", "ShowHelp"},
                                           {"right", "ChangeSetting music"},
                                           {"right", "ChangeLanguage"},
                                           {"up", "Close"},  // the cross
                                           {"down", "ChangeLanguage"},
                                           {"down", "Close"},  // resume
                                           {"down", "BackToMenu"},
                                           {"down", "BackToMenu"},
                                           {"tab", "ChangeSetting sound"},  // the template's order: resume, home, then the rest
                                           {"tab", "ChangeSetting music"},
                                           {"tab", "ChangeLanguage"},
                                           {"tab", "Close"},
                                           {"tab", "ShowHelp"},
                                           {"tab", "Close"},  // round to resume
                                           {"tab", "BackToMenu"}}) {
        Key(s.key);
        EXPECT_EQ(Focus(), std::string("PausePopup ") + s.focus + " *") << "after " << s.key;
    }
    Keys({"tab", "enter"});  // the sound switch, pressed
    EXPECT_FALSE(gm()->gameData.sound);
    EXPECT_EQ(Focus(), "PausePopup ChangeSetting sound *");
    Key("space");
    EXPECT_TRUE(gm()->gameData.sound);
    // A finger takes over: the frame goes, the focus stays where it was for the next key.
    scene().QueueTapAt({0, -600, 0});  // the dimmed backdrop
    Frames(1);
    EXPECT_EQ(Focus(), "PausePopup ChangeSetting sound");
    EXPECT_FALSE(Screen("PausePopup")->GetComponentInChildren<ScreenFocus>()->Showing());
    Key("right");
    EXPECT_EQ(Focus(), "PausePopup ChangeSetting music *");
    Key("p");  // the template's own key: closes it, as P opened it
    Frames(1);
    EXPECT_FALSE(Open("PausePopup"));
    EXPECT_EQ(Focus(), "") << "the level has its cursor, not a focus";
}

// The whole game with nothing but keys: how to play, the menu, levels won and lost, the gift
// and the revive of a loss, the pause popup's switches, back to the menu, a gift there, and
// Continue. Only the boards (put on as fixtures) and the host's video reports are not keys.
TEST_F(KeyboardTest, AWholeGameByKeysAlone) {
    auto board = [this](const std::string& picture) {
        auto answer = driver->Handle("board " + picture);
        ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
        Advance(1);
    };
    // A new player: how to play over the menu, focus on "next"; Enter turns every page, then closes it.
    ASSERT_TRUE(Open("HowToPlayPopup"));
    Key("down");
    EXPECT_EQ(Focus(), "HowToPlayPopup NextPage *");
    Keys({"enter", "enter", "enter"});
    EXPECT_EQ(Focus(), "HowToPlayPopup Close *") << "the last page's button";
    Key("enter");
    Frames(1);
    EXPECT_FALSE(Open("HowToPlayPopup"));
    EXPECT_EQ(Focus(), "MainMenuPanel NewGame *");
    gm()->gameData.diamond = 5;  // what one revive costs
    Key("enter");
    Advance(0.3);
    Settle();
    ASSERT_TRUE(Open("MainGamePanel"));
    EXPECT_EQ(gm()->gameStatus->currentLevel, 1);

    // Level 1, lost: the greens go and twelve lone blocks are left, no reward.
    board("........../........../........../........../........../........../........../........../RYRYRY..../YRYRYRGG..");
    Keys({"right", "right", "right", "right", "right", "right", "right", "enter"});  // shown, then six steps
    Settle();
    Advance(12 * 0.15 + 3);
    ASSERT_TRUE(Shown("GameOverPopup", "lose"));
    ASSERT_TRUE(Open("GiftPopup"));  // the revive pack comes first
    EXPECT_EQ(Focus(), "GiftPopup Purchase *");
    Key("escape");
    Frames(1);
    EXPECT_EQ(Focus(), "GameOverPopup Reborn *");
    Key("enter");  // the revive, for the 5 diamonds
    Advance(0.5);
    Settle();
    EXPECT_EQ(gm()->gameData.diamond, 0);
    EXPECT_FALSE(Open("GameOverPopup"));
    EXPECT_EQ(gm()->gameStatus->currentLevel, 1);

    // Level 1 again, won: a pair and nothing else, the whole reward; the next level follows.
    board("........../........../........../........../........../........../........../........../........../RR........");
    Keys({"left", "enter"});
    Settle();
    Advance(12);
    EXPECT_EQ(gm()->gameStatus->currentLevel, 2);
    Settle();
    const int score = gm()->gameStatus->currentScore;
    EXPECT_GE(score, 3800);

    // Pause: both switches off and on by keys, then back to the menu.
    Key("escape");
    ASSERT_TRUE(Open("PausePopup"));
    Keys({"up", "left", "enter", "right", "enter"});
    EXPECT_FALSE(gm()->gameData.sound);
    EXPECT_FALSE(gm()->gameData.music);
    Keys({"enter", "left", "enter"});
    EXPECT_TRUE(gm()->gameData.sound);
    EXPECT_TRUE(gm()->gameData.music);
    Keys({"down", "down", "enter"});  // resume, then home: the menu
    Frames(1);
    ASSERT_TRUE(Open("MainMenuPanel"));
    EXPECT_FALSE(Open("MainGamePanel"));

    // The menu offers its gift: watched by keys, granted by the host's report.
    ASSERT_TRUE(Open("GiftPopup"));
    EXPECT_EQ(Focus(), "GiftPopup Purchase *");
    Key("enter");
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{"PlayRewardVideo(true)"}));
    Drive("report OnRewardVideoPlayed");
    Frames(1);
    EXPECT_EQ(gm()->gameData.diamond, 200);
    EXPECT_FALSE(Open("GiftPopup"));

    // Continue: one step down from New game.
    EXPECT_EQ(Focus(), "MainMenuPanel NewGame *");
    Keys({"down", "enter"});
    Advance(0.3);
    Settle();
    EXPECT_TRUE(Open("MainGamePanel"));
    EXPECT_EQ(gm()->gameStatus->currentLevel, 2);
    EXPECT_EQ(gm()->gameStatus->currentScore, score);
    EXPECT_TRUE(gm()->level->Playing());
}

// A lost level: the loss's gift popup first, then the lost view's way back to the menu.
TEST_F(KeyboardTest, AfterALossTheBackKeyClosesTheGiftThenGoesToTheMenu) {
    StartOn({"RYRYRY", "YRYRYRGG"});  // once the greens go, twelve are left: no reward, lost
    Tap(0, 6);
    Settle();
    Advance(12 * 0.15 + 3);
    ASSERT_TRUE(Shown("GameOverPopup", "lose"));
    ASSERT_TRUE(Open("GiftPopup"));
    Key("escape");
    Frames(1);
    EXPECT_FALSE(Open("GiftPopup"));
    EXPECT_TRUE(Open("GameOverPopup"));
    Key("escape");
    Frames(1);
    EXPECT_TRUE(Open("MainMenuPanel"));  // (which offers its gift again)
    EXPECT_FALSE(Open("GameOverPopup"));
    EXPECT_FALSE(Open("MainGamePanel"));
    EXPECT_EQ(gm()->gameData.lastLevel, 1) << "stored as lost, to play again";
}

TEST_F(KeyboardTest, OnTheMenuTheBackKeyAsksBeforeQuitting) {
    for (const char* back : {"escape", "backspace", "back"}) {
        SCOPED_TRACE(back);
        Boot(7);
        DismissHelp();
        Key(back);
        ASSERT_TRUE(Open("QuitPopup"));
        Key(back);  // no
        Frames(1);
        EXPECT_FALSE(Open("QuitPopup"));
        EXPECT_TRUE(Open("MainMenuPanel"));
        EXPECT_TRUE(HostCalls().empty());
    }
    Key("escape");
    Key("escape");  // a second one while it is open closes it, never a second popup
    Frames(1);
    EXPECT_FALSE(Open("QuitPopup"));
    Key("escape");
    // A finger on Quit at once is refused: the popup has just opened over the menu.
    auto early = driver->Handle("press QuitPopup Quit");
    EXPECT_FALSE(early["ok"].get<bool>());
    EXPECT_NE(early["error"].get<std::string>().find("QuitPopup takes no taps for"), std::string::npos) << early.dump();
    Press("QuitPopup", "Close");
    EXPECT_TRUE(HostCalls().empty());
    Key("escape");
    Key("enter");
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{"Quit"}));
}

// The periodic gift popup cuts in as the player's finger comes down on Continue: the popup's
// "watch" button there takes nothing for its first moments.
TEST_F(KeyboardTest, AFingerAimedAtTheMenuMissesAPopupThatHasJustOpened) {
    DismissHelp();
    Advance(1);
    GameManager::giftPopupTimer = static_cast<float>(scene().time());
    Advance(30.05);
    ASSERT_TRUE(Open("GiftPopup"));
    fw::SceneObject* gift = Screen("GiftPopup");
    std::vector<fw::Button*> watch;
    std::function<void(fw::SceneObject*)> find = [&](fw::SceneObject* o) {
        for (auto* b : o->GetComponents<fw::Button>())
            if (b->handler == "Purchase" && b->IsActiveAndEnabled()) watch.push_back(b);
        for (auto& ch : o->children()) find(ch.get());
    };
    find(gift);
    ASSERT_FALSE(watch.empty());
    const fw::Vec3 at = watch[0]->gameObject()->WorldPosition();
    scene().QueueTapAt(at);
    Frames(1);
    EXPECT_TRUE(HostCalls().empty()) << "no video for a finger meant for the menu";
    Advance(0.3);
    scene().QueueTapAt(at);
    Frames(1);
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{"PlayRewardVideo(true)"}));
}

TEST_F(KeyboardTest, TheMouseOverAGroupLightsItAndShowsItsValue) {
    StartOn(kSmall);
    auto over = [this](int row, int column) {
        scene().PointerMoved(Cube::RestingPosition(row, column) + Cube::kScreenOffset);
        Frames(1);
    };
    auto litCells = [this] {
        std::vector<std::pair<int, int>> cells;
        for (auto& r : cursor()->lit())
            if (Cube* c = r.get()) cells.push_back({c->row, c->column});
        std::sort(cells.begin(), cells.end());
        return cells;
    };
    over(1, 1);  // the green three
    EXPECT_EQ(litCells(), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 1}}));
    EXPECT_EQ(cursor()->litValue(), 45);
    EXPECT_FLOAT_EQ(At(1, 1)->cubeLightTA->gameObject()->alpha, 0.45f);
    over(1, 2);  // a lone blue: nothing to light
    EXPECT_TRUE(litCells().empty());
    EXPECT_FLOAT_EQ(At(1, 1)->cubeLightTA->gameObject()->alpha, 0.f);
    over(2, 0);  // the reds
    EXPECT_EQ(cursor()->litValue(), 5 * 3 * 3);
    // Keys take the aim from the mouse; the mouse takes it back when it moves.
    Key("up");
    EXPECT_EQ(litCells(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
    over(0, 1);
    EXPECT_TRUE(Cursor().is_null());
    EXPECT_EQ(cursor()->litValue(), 45);
    // Nothing while a popup is over the board, while an item is armed, or off the board.
    Key("p");
    over(0, 2);
    EXPECT_TRUE(litCells().empty());
    Key("p");
    Frames(1);
    gm()->gameData.item1Count = 1;
    Press("MainGamePanel", "UseItem1");
    over(0, 1);
    EXPECT_TRUE(litCells().empty());
    Press("MainGamePanel", "UseItem1");
    scene().PointerLeft();
    Frames(1);
    EXPECT_TRUE(litCells().empty());
}

TEST_F(KeyboardTest, TheDriverTakesEveryKeyByName) {
    for (const char* name : {"up", "down", "left", "right", "enter", "space", "escape", "backspace", "tab", "1", "2", "3",
                             "4", "p", "back"})
        EXPECT_TRUE(driver->Handle(std::string("key ") + name)["ok"].get<bool>()) << name;
    for (const char* bad : {"key", "key Enter", "key 5", "key up down"}) {
        auto answer = driver->Handle(bad);
        EXPECT_FALSE(answer["ok"].get<bool>()) << bad;
        EXPECT_NE(answer["error"].get<std::string>().find("usage: key NAME (up down left right"), std::string::npos);
    }
}

}  // namespace
