// A level's lifetime: whatever the player leaves it in the middle of (a build, a clear, a
// shuffle, the sweep, the seconds after a win...), nothing of it goes on behind the menu or
// reaches the next level, and the stored record is what the player had.
#include <filesystem>
#include <functional>

#include <unistd.h>

#include "../common/GameFixture.h"
#include "game/Level.h"
#include "game/SaveManager.h"
#include "platform/desktop/FileSettings.h"
#include "screens/UIManagerBase.h"

namespace {

namespace fs = std::filesystem;

// Moves left on it after every action the table takes; a ten-block red row for lightning.
const std::initializer_list<std::string> kBoard = {"GPBYGPBYGP", "PYGBPYGBPY", "BGGPBGRRBG", "YYYGBPGBPG", "RRRRRRRRRR"};

class LevelLifetimeTest : public GameFixture {
public:
    // For the tables' steps.
    void DoTap(int r, int c) {
        Tap(r, c);
        Frames(1);
    }
    void DoFrames(int n) { Frames(n); }
    void DoAdvance(double s) { Advance(s); }
    void DoPress(const std::string& s, const std::string& h, const std::string& a = "") { Press(s, h, a); }
    void DoBoard(std::initializer_list<std::string> rows) { PutBoard(rows); }
    void DoStart(bool newGame) {
        gm()->gameData.diamond = 100;
        Press("MainMenuPanel", newGame ? "NewGame" : "LoadGame");
    }

protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cubefall-lifetime-" + std::to_string(::getpid()));
        Fresh();
    }
    void TearDown() override {
        GameFixture::TearDown();  // the last run writes as it ends
        fs::remove_all(dir);
    }

    // A first run on an empty data folder (the run before must not write into it as it ends).
    void Fresh() {
        driver.reset();
        game.reset();
        fs::remove_all(dir);
        BootStored(7);
    }

    // A run whose settings live in `dir`, so a later run reads what this one stored.
    void BootStored(uint32_t seed) {
        // The run before ends (and saves) before the next one opens the folder.
        driver.reset();
        game.reset();
        Boot(seed, std::make_unique<fw::FileSettings>((dir / "settings.json").string()));
    }

    // Continue from the menu: the level, score and board are what the player had.
    void ContinueAndExpect(const GameData& had) {
        Press("MainMenuPanel", "LoadGame");
        Advance(0.3);
        Settle();
        EXPECT_EQ(gm()->gameStatus->currentLevel, had.lastLevel);
        EXPECT_EQ(gm()->gameStatus->currentScore, had.lastScore);
        if (!had.lastData.empty()) {
            EXPECT_EQ(Board(), had.lastData);
        }
    }

public:
    void NewGameOnBoard() {
        gm()->gameData.diamond = 100;  // a continue without a board costs 10
        Press("MainMenuPanel", "NewGame");
        Advance(0.3);
        Settle();
        PutBoard(kBoard);
    }

protected:
    Level* level() const { return gm()->level; }

    // Plays on, without leaving, until nothing is under way any more; the record then stored
    // is what the player had at the moment the table leaves.
    GameData AtRest() {
        for (int i = 0; i < 600; ++i) {
            const auto st = level()->state();
            if (!GameManager::cubeIsMoving() && level()->pointsOwed() == 0 && st != Level::State::Sweeping) break;
            Frames(1);
        }
        gm()->SaveCurrentState();
        return gm()->gameData;
    }

    std::vector<std::string> OpenScreens() const {
        std::vector<std::string> out;
        for (auto& ch : GameManager::UIRoot->children())
            if (ch->ActiveInHierarchy() && !ch->IsDestroyed() && gm()->uiSpawnPool->layer() != ch.get() &&
                ch->GetComponent<UIManagerBase>())
                out.push_back(ch->name);
        return out;
    }
    size_t SpawnedBlocks() const {
        size_t n = 0;
        for (auto& ch : gm()->cubeSpawnPool->layer()->children()) n += gm()->cubeSpawnPool->IsSpawned(ch.get());
        return n;
    }
    size_t SpawnedEffects() const {
        size_t n = 0;
        for (auto& ch : gm()->uiSpawnPool->layer()->children()) n += gm()->uiSpawnPool->IsSpawned(ch.get());
        return n;
    }
    std::vector<CubeData> Board() const {
        std::vector<CubeData> out;
        for (const Cube* c : cm()->AllCubeList) out.push_back(c->cubeData);
        return out;
    }
    GameData Stored() const {
        auto text = game->settings()->GetString("savedata");
        auto data = SaveManager::DeserializeProperties(text);
        return data ? *data : GameData{};
    }

    // The menu shows nothing of the level left: no level popup, no block, no effect, and
    // nothing arrives later.
    void ExpectCleanMenu() {
        for (int i = 0; i < 2; ++i) {
            for (const std::string& s : OpenScreens())
                EXPECT_TRUE(s == "MainMenuPanel" || s == "GiftPopup") << s << " over the menu";
            EXPECT_EQ(SpawnedBlocks(), 0u);
            EXPECT_EQ(SpawnedEffects(), 0u);
            EXPECT_FALSE(GameManager::isGaming());
            EXPECT_FALSE(GameManager::cubeIsMoving());
            EXPECT_FALSE(GameManager::gameOver());
            Advance(5);  // past any clear, sweep or next level the old one had in mind
        }
    }

    // Every block drawn is on the board; the level is played by taking the first pair until
    // none is left, and it ends as a level does: swept and settled, once.
    void PlayToTheEnd() {
        for (int guard = 0; guard < 150 && level()->Playing(); ++guard) {
            Settle();
            if (!level()->Playing()) break;  // the last move left no pair: the sweep has begun
            EXPECT_EQ(SpawnedBlocks(), cm()->AllCubeList.size());
            Cube* pick = nullptr;
            for (Cube* c : cm()->AllCubeList)
                if (rules::Group(cm()->ShownBoard(), c->cell()).size() >= 2) {
                    pick = c;
                    break;
                }
            if (!pick) break;
            scene().QueueTap(pick->gameObject()->ref());
            Frames(1);
        }
        for (int i = 0; i < 600 && (level()->Playing() || level()->state() == Level::State::Sweeping); ++i) Frames(1);
        const auto st = level()->state();
        EXPECT_TRUE(st == Level::State::Won || st == Level::State::Lost) << static_cast<int>(st);
        int popups = 0;
        for (const std::string& s : OpenScreens()) popups += s == "GameOverPopup";
        EXPECT_EQ(popups, 1);
    }

    fs::path dir;
};

enum class Exit { MenuThenContinue, MenuThenNewGame, Restart, QuitThenContinue };
const char* ExitName(Exit e) {
    switch (e) {
        case Exit::MenuThenContinue: return "menu, then continue";
        case Exit::MenuThenNewGame: return "menu, then new game";
        case Exit::Restart: return "restart";
        case Exit::QuitThenContinue: return "quit, new run, continue";
    }
    return "";
}

class LevelLifetimeTable : public LevelLifetimeTest {};

const std::vector<std::pair<const char*, std::function<void(LevelLifetimeTable&)>>>& Phases() {
    static const std::vector<std::pair<const char*, std::function<void(LevelLifetimeTable&)>>> phases = {
        {"build", [](LevelLifetimeTable& t) { t.DoStart(true); t.DoAdvance(0.6); }},
        {"normal clear", [](LevelLifetimeTable& t) { t.DoTap(1, 0); t.DoFrames(2); }},
        {"lightning clear", [](LevelLifetimeTable& t) { t.DoTap(0, 0); t.DoAdvance(0.85); }},
        {"refresh", [](LevelLifetimeTable& t) { t.DoTap(1, 0); t.DoAdvance(0.62); }},
        {"stars in flight", [](LevelLifetimeTable& t) { t.DoTap(1, 0); t.DoAdvance(0.9); }},
        {"sweep", [](LevelLifetimeTable& t) { t.DoBoard({"GBRRG"}); t.DoTap(0, 2); t.DoAdvance(1.2); }},
        {"won window", [](LevelLifetimeTable& t) { t.DoBoard({"GBRRG"}); t.DoTap(0, 2); t.DoAdvance(3.5); }},
        {"colour switch", [](LevelLifetimeTable& t) {
             t.DoPress("MainGamePanel", "UseItem2");
             t.DoTap(2, 0);
             t.DoPress("MainGamePanel", "SelectColor", "1");
             t.DoFrames(5);
         }},
        {"shuffle", [](LevelLifetimeTable& t) { t.DoPress("MainGamePanel", "UseItem3"); t.DoFrames(5); }},
        {"armed bomb", [](LevelLifetimeTable& t) { t.DoPress("MainGamePanel", "UseItem1"); t.DoTap(2, 2); }},
    };
    return phases;
}

TEST_F(LevelLifetimeTable, EveryPhaseTimesEveryWayOut) {
    for (const auto& [name, reach] : Phases()) {
        for (Exit exit : {Exit::MenuThenContinue, Exit::MenuThenNewGame, Exit::Restart, Exit::QuitThenContinue}) {
            SCOPED_TRACE(std::string(name) + " / " + ExitName(exit));
            const bool building = std::string(name) == "build";
            auto reachPhase = [&] {
                Fresh();
                if (!building) NewGameOnBoard();
                reach(*this);
            };
            // The same run, left alone: where the player is once everything under way is done.
            reachPhase();
            const GameData had = AtRest();

            reachPhase();
            switch (exit) {
                case Exit::MenuThenContinue:
                case Exit::MenuThenNewGame:
                    Press("MainGamePanel", "Pause");
                    Press("PausePopup", "BackToMenu");
                    EXPECT_EQ(Stored(), had);
                    ExpectCleanMenu();
                    EXPECT_EQ(Stored(), had);  // nothing settled behind the menu
                    if (exit == Exit::MenuThenContinue) {
                        ContinueAndExpect(had);
                    } else {
                        Press("MainMenuPanel", "NewGame");
                        Advance(0.3);
                        Settle();
                        Advance(2);
                        EXPECT_EQ(gm()->gameStatus->currentLevel, 1);
                        EXPECT_EQ(gm()->gameStatus->currentScore, 0);  // no old star lands here
                        EXPECT_EQ(cm()->AllCubeList.size(), 100u);
                    }
                    break;
                case Exit::Restart:
                    gm()->Restart();
                    Advance(0.3);
                    Settle();
                    Advance(2);
                    EXPECT_EQ(gm()->gameStatus->currentLevel, 1);
                    EXPECT_EQ(gm()->gameStatus->currentScore, 0);
                    EXPECT_EQ(cm()->AllCubeList.size(), 100u);
                    for (const std::string& s : OpenScreens()) EXPECT_NE(s, "GameOverPopup");
                    break;
                case Exit::QuitThenContinue:
                    BootStored(8);  // the old run ends as closing the program does
                    EXPECT_EQ(gm()->gameData.lastLevel, had.lastLevel);
                    EXPECT_EQ(gm()->gameData.lastScore, had.lastScore);
                    EXPECT_EQ(gm()->gameData.lastData, had.lastData);
                    gm()->gameData.diamond = 100;
                    ContinueAndExpect(had);
                    break;
            }
            PlayToTheEnd();
        }
    }
}

TEST_F(LevelLifetimeTest, ItemsDoNothingInTheSecondsAfterAWin) {
    NewGameOnBoard();
    PutBoard({"GBRRG"});
    Tap(0, 2);
    Advance(3.5);
    ASSERT_EQ(level()->state(), Level::State::Won);
    const GameData before = gm()->gameData;
    for (const char* item : {"UseItem1", "UseItem2", "UseItem3"}) Press("MainGamePanel", item);
    EXPECT_FALSE(GameManager::isUsingItem1());
    EXPECT_FALSE(GameManager::isUsingItem2());
    EXPECT_EQ(gm()->gameData.item3Count, before.item3Count);
    Advance(3);
    EXPECT_EQ(gm()->gameStatus->currentLevel, 2);  // one next level, not two
    Advance(5);
    EXPECT_EQ(gm()->gameStatus->currentLevel, 2);
    EXPECT_FALSE(GameManager::isUsingItem1());
}

TEST_F(LevelLifetimeTest, AColourSwitchThatLeavesNoPairEndsTheLevel) {
    NewGameOnBoard();
    PutBoard({"RRYGB"});
    Press("MainGamePanel", "UseItem2");
    Tap(0, 0);
    Frames(1);
    // The colours offered leave out red: 1 yellow, 2 green, 3 blue, 4 purple.
    Press("MainGamePanel", "SelectColor", "4");
    Advance(0.6);
    std::string colours;
    for (const CubeData& d : Board()) colours += ".RYGBP"[d.color];
    EXPECT_EQ(colours, "PRYGB");
    EXPECT_EQ(level()->state(), Level::State::Sweeping);
    EXPECT_NE(Screen("GameOverPopup"), nullptr);
}

TEST_F(LevelLifetimeTest, ALostLevelIsStoredSoThatContinueReplaysIt) {
    NewGameOnBoard();
    // Eight blocks that touch no same colour: 760 of the reward left, 20 + 760 < 1000.
    PutBoard({"RYGBPRYG"});
    SetLevel(1, 20);
    cm()->EndIfNoMove();
    Advance(4);
    ASSERT_EQ(level()->state(), Level::State::Lost);
    EXPECT_EQ(Stored().lastLevel, 1);
    EXPECT_EQ(Stored().lastScore, 20);
    BootStored(9);  // closing at the defeat view
    EXPECT_EQ(gm()->gameData.lastLevel, 1);
    EXPECT_EQ(gm()->gameData.lastScore, 20);
}

TEST_F(LevelLifetimeTest, ItemsWaitUntilTheBoardIsBuilt) {
    NewGameOnBoard();
    Press("MainGamePanel", "Pause");
    Press("PausePopup", "BackToMenu");
    Press("MainMenuPanel", "LoadGame");
    const int shuffles = gm()->gameData.item3Count;
    Press("MainGamePanel", "UseItem3");  // within the build's first quarter second
    EXPECT_EQ(gm()->gameData.item3Count, shuffles);
    Advance(0.3);
    Settle();
    EXPECT_EQ(SpawnedBlocks(), cm()->AllCubeList.size());
    for (Cube* c : cm()->AllCubeList) EXPECT_TRUE(c->OnBoard());
}

TEST_F(LevelLifetimeTest, QuittingDuringAContinuedBuildKeepsTheSavedBoard) {
    NewGameOnBoard();
    const std::vector<CubeData> board = Board();
    Press("MainGamePanel", "Pause");
    Press("PausePopup", "BackToMenu");
    Press("MainMenuPanel", "LoadGame");  // the quit comes before its blocks are placed
    BootStored(10);
    EXPECT_EQ(gm()->gameData.lastData, board);
}

TEST_F(LevelLifetimeTest, TwoPressesInOneFrameActOnce) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> presses;  // screen, handler
        std::function<void(LevelLifetimeTest&)> before;
        const char* screen;  // of which exactly one must be open after
    };
    auto inGame = [](LevelLifetimeTest& t) { t.NewGameOnBoard(); };
    auto paused = [](LevelLifetimeTest& t) {
        t.NewGameOnBoard();
        t.DoPress("MainGamePanel", "Pause");
    };
    auto backInMenu = [](LevelLifetimeTest& t) {
        t.NewGameOnBoard();
        t.DoPress("MainGamePanel", "Pause");
        t.DoPress("PausePopup", "BackToMenu");
    };
    const std::vector<Case> cases = {
        {"continue and new game", {{"MainMenuPanel", "LoadGame"}, {"MainMenuPanel", "NewGame"}}, backInMenu, "MainGamePanel"},
        {"new game twice", {{"MainMenuPanel", "NewGame"}, {"MainMenuPanel", "NewGame"}}, nullptr, "MainGamePanel"},
        {"pause twice", {{"MainGamePanel", "Pause"}, {"MainGamePanel", "Pause"}}, inGame, "PausePopup"},
        {"back to the menu twice", {{"PausePopup", "BackToMenu"}, {"PausePopup", "BackToMenu"}}, paused, "MainMenuPanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.before) c.before(*this);
        WaitForTaps(c.presses.front().first);
        for (auto& [screen, handler] : c.presses)
            ASSERT_TRUE(driver->Handle("press " + screen + " " + handler)["ok"].get<bool>());
        Advance(0.5);
        Settle();
        int open = 0;
        for (const std::string& s : OpenScreens()) open += s == c.screen;
        EXPECT_EQ(open, 1);
        if (std::string(c.screen) == "MainGamePanel") {
            EXPECT_EQ(SpawnedBlocks(), cm()->AllCubeList.size());  // one board, nothing left over
            EXPECT_EQ(SpawnedBlocks(), c.before ? 50u : 100u);     // the first press won
        }
    }
}

}  // namespace

namespace {

TEST_F(LevelLifetimeTest, PointsOwedByAnEndedAttemptNeverReachTheNextOne) {
    NewGameOnBoard();
    PutBoard({"RRRGG", "BYBGG"});
    Tap(1, 0);
    Frames(1);
    const int old = level()->attempt();
    ASSERT_EQ(level()->pointsOwed(), 45);  // three reds, on their way to the display
    PutBoard({"RRGG", "BYBB"});            // a new attempt before the stars land
    const int shown = gm()->gameStatus->currentScore;
    EXPECT_EQ(level()->value().score, shown);
    EXPECT_FALSE(level()->Pay(old, 15));  // a star of the old attempt lands
    EXPECT_EQ(level()->pointsOwed(), 0);
    EXPECT_EQ(level()->value().score, shown);
    Tap(1, 0);
    Frames(1);
    EXPECT_EQ(level()->pointsOwed(), 20);
    EXPECT_TRUE(level()->Pay(level()->attempt(), 5));
    EXPECT_EQ(level()->pointsOwed(), 15);
}

}  // namespace
