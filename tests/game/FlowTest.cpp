// The life of a game: start-up, the menu, level settlement, next level, revive, restart,
// back to the menu and continuing, the save points, the gift timer, quitting mid-level.
#include <filesystem>

#include "../common/GameFixture.h"
#include "audio/AudioManager.h"
#include "game/SaveManager.h"
#include "platform/desktop/FileSettings.h"
#include "presentation/MainGameUIManager.h"
#include "screens/GameOverPopup.h"
#include "screens/MainMenuUIManager.h"
#include "screens/UIManagerBase.h"

namespace {

class FlowTest : public GameFixture {
protected:
    void StartNewGame() {
        Press("MainMenuPanel", "NewGame");
        Advance(0.3);  // the build's first wait
        Settle();
    }
    // A new game with this dead board of `left` blocks, at `level` with `score`.
    void DeadLevel(int level, int score, int left) {
        StartNewGame();
        DeadBoard(level, score, left);
    }
    // The level being played gets this dead board.
    void DeadBoard(int level, int score, int left) {
        // No two neighbours share a colour: rows of ten from the bottom, each shifted by one.
        std::vector<std::string> rows;
        for (int r = 0; r * 10 < left; ++r) {
            std::string row;
            for (int c = 0; c < 10 && r * 10 + c < left; ++c) row += "RYGBP"[(r + c) % 5];
            rows.insert(rows.begin(), row);
        }
        std::string picture;
        for (size_t i = rows.size(); i < 10; ++i) picture += "........../";
        for (size_t i = 0; i < rows.size(); ++i) picture += rows[i] + std::string(10 - rows[i].size(), '.') + (i + 1 < rows.size() ? "/" : "");
        auto answer = driver->Handle("board " + picture);
        ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
        SetLevel(level, score);
        cm()->EndIfNoMove();  // no move: game over, popup, sweep
    }
};

TEST_F(FlowTest, StartUpBuildsTheControllerInOrderAndOpensTheMenu) {
    const auto& comps = gm()->gameObject()->components();
    ASSERT_GE(comps.size(), 5u);
    EXPECT_NE(dynamic_cast<GameManager*>(comps[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<SaveManager*>(comps[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<AudioManager*>(comps[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<GameStatus*>(comps[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<CubeManager*>(comps[4].get()), nullptr);
    EXPECT_NE(gm()->cameraShake, nullptr);
    EXPECT_NE(Screen("MainMenuPanel"), nullptr);
    EXPECT_TRUE(AudioManager::bgm.alive());
    // The first opening grants the welcome items and opens no gift.
    EXPECT_EQ(gm()->gameData.item1Count, 10);
    EXPECT_EQ(gm()->gameData.item2Count, 10);
    EXPECT_EQ(gm()->gameData.item3Count, 10);
    EXPECT_EQ(Screen("GiftPopup"), nullptr);
    EXPECT_FALSE(GameManager::firstOpen);
    EXPECT_FALSE(Shown("MainMenuPanel", "btn_loadgame"));  // no level reached yet
    EXPECT_FALSE(Shown("MainMenuPanel", "levelplate"));    // and no "level 0" shown
}

TEST_F(FlowTest, SettlementAtTheBoundary) {
    // Level 5 (target 8560) with eight blocks left: 760 of the reward remain.
    struct Case {
        int score;
        bool won;
    };
    for (const Case& c : {Case{7790, false}, Case{7800, true}}) {
        SCOPED_TRACE(c.score);
        Boot(11);
        DeadLevel(5, c.score, 8);
        ASSERT_TRUE(GameManager::gameOver());
        ASSERT_NE(Screen("GameOverPopup"), nullptr);
        EXPECT_EQ(Text("GameOverPopup", "leftstar"), "y1_8xx");
        Advance(8 * 0.15 + 1.05);
        EXPECT_FALSE(GameManager::gameOver());
        EXPECT_EQ(gm()->gameStatus->gameOverReward, 760);
        EXPECT_EQ(Shown("GameOverPopup", "lose"), !c.won);
        EXPECT_EQ(Screen("GiftPopup") != nullptr, !c.won);  // the loss gift (index 4)
        auto sounds = Sounds();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), c.won ? "Audios/ui_victory" : "Audios/ui_defeat"), sounds.end());
        Advance(1.5);  // the reward flies into the score
        EXPECT_EQ(gm()->gameStatus->currentScore, c.score + 760);
    }
}

TEST_F(FlowTest, AWonLevelMovesOnFourSecondsLater) {
    DeadLevel(5, 7000, 3);  // 7000 + 2660 wins level 5 and stays below level 6's 10620
    Advance(3 * 0.15 + 1.05);
    ASSERT_FALSE(GameManager::gameOver());
    EXPECT_FALSE(gm()->winPopup.alive());
    Advance(1.5);  // the reward lands and the score reaches the target: the win popup
    EXPECT_TRUE(gm()->winPopup.alive());
    Advance(3.9 - 1.5);
    EXPECT_EQ(gm()->gameStatus->currentLevel, 5);
    Advance(0.15);
    EXPECT_EQ(gm()->gameStatus->currentLevel, 6);
    EXPECT_FALSE(gm()->winPopup.alive());
    Frames(1);
    EXPECT_EQ(Screen("GameOverPopup"), nullptr);
    // The reward counted in before the next level, and the progress saved with an empty board.
    EXPECT_EQ(gm()->gameData.lastLevel, 6);
    EXPECT_TRUE(gm()->gameData.lastData.empty());
    Advance(0.3);
    Settle();
    EXPECT_EQ(cm()->AllCubeList.size(), 100u);
}

TEST_F(FlowTest, TheWinPopupGrowsAndFadesInEachTimeItIsShown) {
    StartNewGame();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        DeadBoard(5, 7000, 3);
        // The frame the reward lands and the target is reached, it comes in small and faint...
        for (int i = 0; i < 240 && !gm()->winPopup.alive(); ++i) Frames(1);
        fw::SceneObject* popup = gm()->winPopup.get();
        ASSERT_NE(popup, nullptr);
        fw::SceneObject* root = popup->Find("root");
        ASSERT_NE(root, nullptr);
        EXPECT_LT(root->localScale.x, 0.6f);
        EXPECT_LT(root->alpha, 0.3f);
        // ...and is full size and opaque within half a second.
        Advance(0.6);
        EXPECT_NEAR(root->localScale.x, 1.f, 1e-3f);
        EXPECT_NEAR(root->alpha, 1.f, 1e-3f);
        Advance(2);  // the next level takes it away; the second round reuses it from the pool
    }
}

TEST_F(FlowTest, TheFlyingRewardIsGoneOnceItLands) {
    DeadLevel(1, 20, 8);  // 760 of the reward left
    Advance(8 * 0.15 + 1.05 + 0.1);
    ASSERT_TRUE(Shown("GameOverPopup", "rewardscore"));  // on its way to the score
    Advance(1.5);
    EXPECT_EQ(gm()->gameStatus->currentScore, 780);
    EXPECT_FALSE(Shown("GameOverPopup", "rewardscore"));
}

TEST_F(FlowTest, ALossAboveTheBestScoreShowsAndKeepsIt) {
    // 4600 + 1900 (five left) misses level 4's 6520; the first loss beats the best of 0.
    for (const auto& [best, shown] : {std::pair{0, true}, std::pair{9000, false}}) {
        SCOPED_TRACE(best);
        Boot(13);
        gm()->gameData.highScore = best;
        DeadLevel(4, 4600, 5);
        Advance(5 * 0.15 + 1.05 + 2);
        ASSERT_TRUE(Shown("GameOverPopup", "lose"));
        EXPECT_EQ(Shown("GameOverPopup", "highscore"), shown);
        // The final score once the reward has flown in, and the best kept with it.
        EXPECT_EQ(Text("GameOverPopup", "score"), Tools::ParseScoreNumberToBitmap(6500));
        EXPECT_EQ(gm()->gameData.highScore, shown ? 6500 : best);
        const auto stored = SaveManager::DeserializeProperties(game->settings()->GetString("savedata"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->highScore, shown ? 6500 : best);
    }
}

TEST_F(FlowTest, ReviveWithDiamondsRestoresTheLevelsStartingScore) {
    DeadLevel(4, 4600, 12);
    Advance(12 * 0.15 + 1.05);
    ASSERT_TRUE(Shown("GameOverPopup", "lose"));
    gm()->gameData.diamond = 5;
    SetScore(6000);  // points gained during the level
    Press("GameOverPopup", "Reborn");
    EXPECT_EQ(gm()->gameData.diamond, 0);
    EXPECT_EQ(gm()->gameStatus->currentScore, 4600);
    EXPECT_EQ(gm()->gameStatus->targetScore, 6520);
    EXPECT_EQ(gm()->gameStatus->currentLevel, 4);
    Frames(1);
    EXPECT_EQ(Screen("GameOverPopup"), nullptr);
    EXPECT_TRUE(GameManager::isGaming());
}

TEST_F(FlowTest, ReviveWithTooFewDiamondsOffersTheGiftInstead) {
    DeadLevel(4, 4600, 12);
    Advance(12 * 0.15 + 1.05);
    gm()->gameData.diamond = 4;
    Press("GameOverPopup", "Reborn");
    EXPECT_EQ(gm()->gameData.diamond, 4);
    EXPECT_NE(Screen("GameOverPopup"), nullptr);
}

TEST_F(FlowTest, RestartStartsAgainAtLevelOneInTheSameScreen) {
    DeadLevel(7, 12000, 12);
    Advance(12 * 0.15 + 1.05);
    fw::SceneObject* hud = Screen("MainGamePanel");
    Press("GameOverPopup", "Restart");
    EXPECT_EQ(gm()->gameStatus->currentLevel, 1);
    EXPECT_EQ(gm()->gameStatus->currentScore, 0);
    EXPECT_EQ(Screen("MainGamePanel"), hud);
    EXPECT_EQ(gm()->gameData.lastLevel, 7);  // the lost level was saved before
    EXPECT_TRUE(gm()->gameData.lastData.empty());
}

TEST_F(FlowTest, BackToMenuFromThePauseAndContinueRestoreTheBoard) {
    StartNewGame();
    std::vector<std::string> before = Rows(10);
    SetScore(420);
    Press("MainGamePanel", "Pause");
    ASSERT_NE(Screen("PausePopup"), nullptr);
    Press("PausePopup", "BackToMenu");
    EXPECT_FALSE(GameManager::isGaming());
    EXPECT_EQ(gm()->gameData.lastData.size(), 100u);
    EXPECT_EQ(gm()->gameData.lastScore, 420);
    EXPECT_TRUE(cm()->AllCubeList.empty());
    Frames(1);
    ASSERT_NE(Screen("MainMenuPanel"), nullptr);
    EXPECT_TRUE(Shown("MainMenuPanel", "levelplate"));  // the level reached, to continue
    EXPECT_EQ(Screen("MainGamePanel"), nullptr);
    // The second opening offers the gift; close it and continue, at no diamond cost.
    ASSERT_NE(Screen("GiftPopup"), nullptr);
    Press("GiftPopup", "Close");
    EXPECT_FALSE(Shown("MainMenuPanel", "reborn"));
    gm()->gameData.diamond = 3;
    Press("MainMenuPanel", "LoadGame");
    Advance(0.3);
    Settle();
    EXPECT_EQ(gm()->gameData.diamond, 3);
    EXPECT_EQ(Rows(10), before);
    EXPECT_EQ(gm()->gameStatus->currentScore, 420);
}

TEST_F(FlowTest, ContinueWithoutASavedBoardCostsTenDiamonds) {
    gm()->gameData.lastLevel = 3;
    gm()->gameData.lastScore = 2600;
    // The menu shows the continue button from what it finds when it opens.
    Screen("MainMenuPanel")->GetComponent<UIManagerBase>()->Close();
    Frames(1);
    MainMenuUIManager::ShowMainMenuUI();
    Press("GiftPopup", "Close");  // a later opening offers the gift
    EXPECT_TRUE(Shown("MainMenuPanel", "btn_loadgame"));
    EXPECT_TRUE(Shown("MainMenuPanel", "reborn"));
    for (int diamonds : {9, 10}) {
        SCOPED_TRACE(diamonds);
        gm()->gameData.diamond = diamonds;
        Press("MainMenuPanel", "LoadGame");
        if (diamonds == 9) {
            EXPECT_EQ(gm()->gameData.diamond, 9);
            EXPECT_NE(Screen("GiftPopup"), nullptr);
            EXPECT_FALSE(GameManager::isGaming());
            Press("GiftPopup", "Close");
        } else {
            EXPECT_EQ(gm()->gameData.diamond, 0);
            EXPECT_EQ(gm()->gameStatus->currentLevel, 3);
            EXPECT_TRUE(GameManager::isGaming());
        }
    }
}

TEST_F(FlowTest, TimedGiftComesThirtySecondsAfterAGiftCloses) {
    Advance(0.5);
    Press("HowToPlayPopup", "Close");  // a new player's first menu shows it; the offer would wait for it
    Press("MainMenuPanel", "OpenGift");
    ASSERT_NE(Screen("GiftPopup"), nullptr);
    EXPECT_TRUE(GameManager::giftPopupIsOpen);
    Advance(40);
    EXPECT_EQ(driver->Handle("text GiftPopup gift2")["shown"], false);  // timer off while open
    Press("GiftPopup", "Close");
    Frames(1);
    EXPECT_EQ(Screen("GiftPopup"), nullptr);
    Advance(29.8);
    EXPECT_EQ(Screen("GiftPopup"), nullptr);
    Advance(0.3);
    ASSERT_NE(Screen("GiftPopup"), nullptr);
    EXPECT_TRUE(Shown("GiftPopup", "gift2"));
    EXPECT_TRUE(Shown("GiftPopup", "exitbtn1"));
}

TEST_F(FlowTest, ADueTimedGiftWaitsForAStillBoardAndNoArmedItem) {
    StartNewGame();
    PutBoard({"RRGBY", "RRGBY"});
    Press("MainGamePanel", "OpenGift");
    Press("GiftPopup", "Close");
    Advance(29.9);
    // Due while the bomb is armed: it waits, then comes once the bomb is put away.
    Press("MainGamePanel", "UseItem1");
    Advance(1);
    EXPECT_EQ(Screen("GiftPopup"), nullptr);
    Press("MainGamePanel", "UseItem1");
    Frames(1);
    ASSERT_NE(Screen("GiftPopup"), nullptr);
    Press("GiftPopup", "Close");
    // Due in the middle of a clear: it comes when the board is still again.
    Advance(29.95);
    Tap(0, 0);
    Frames(5);
    EXPECT_TRUE(GameManager::cubeIsMoving());
    EXPECT_EQ(Screen("GiftPopup"), nullptr);
    Settle();
    Frames(1);
    ASSERT_NE(Screen("GiftPopup"), nullptr);
    Press("GiftPopup", "Close");
    // Due while the game is paused: it waits for the pause popup to close.
    Advance(29.9);
    Press("MainGamePanel", "Pause");
    Advance(1);
    EXPECT_EQ(Screen("GiftPopup"), nullptr);
    Press("PausePopup", "Close");
    Advance(0.5);
    EXPECT_NE(Screen("GiftPopup"), nullptr);
}

TEST_F(FlowTest, PauseSwitchesSoundAndMusic) {
    Press("MainMenuPanel", "NewGame");
    Press("MainGamePanel", "Pause");
    EXPECT_EQ(Text("PausePopup", "sound"), "fxon");
    Press("PausePopup", "ChangeSetting", "sound");
    EXPECT_FALSE(gm()->gameData.sound);
    EXPECT_EQ(Text("PausePopup", "sound"), "fxoff");
    Press("PausePopup", "ChangeSetting", "music");
    EXPECT_EQ(Text("PausePopup", "music"), "musicoff");
    EXPECT_TRUE(AudioManager::bgm->mute());
}

TEST_F(FlowTest, ClosedScreensHearNoMoreEvents) {
    Press("MainMenuPanel", "NewGame");
    EXPECT_EQ(GameStatus::UpdateScoreEvent.Count(), 1u);
    EXPECT_EQ(GameStatus::UpdateDiamondEvent.Count(), 1u);  // the menu has gone, the HUD listens
    gm()->BackToMenu();
    Frames(1);
    EXPECT_EQ(GameStatus::UpdateScoreEvent.Count(), 0u);
    EXPECT_EQ(GameStatus::UpdateDiamondEvent.Count(), 0u);
}

TEST(FlowQuitTest, ClosingMidLevelSavesAndTheNextRunContinuesThere) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cubefall-flow-quit";
    std::filesystem::remove_all(dir);
    std::vector<CubeData> saved;
    {
        GameOptions o;
        o.seed = 5;
        o.seeded = true;
        auto rec = std::make_unique<fw::RecordingAudio>();
        fw::RecordingAudio& r = *rec;
        GameScene game(o, std::make_unique<fw::FileSettings>((dir / "settings.json").string()), std::move(rec));
        HeadlessDriver d(game, r, 1.0 / 60);
        ASSERT_TRUE(d.Handle("press MainMenuPanel NewGame")["ok"].get<bool>());
        d.Handle("advance 3");
        for (const Cube* c : game.game()->cubeManager->AllCubeList) saved.push_back(c->cubeData);
        ASSERT_EQ(saved.size(), 100u);
        d.Handle("quit");  // the destroy handling saves the level in progress
    }
    GameOptions o;
    o.seed = 6;
    o.seeded = true;
    auto rec = std::make_unique<fw::RecordingAudio>();
    fw::RecordingAudio& r = *rec;
    GameScene game(o, std::make_unique<fw::FileSettings>((dir / "settings.json").string()), std::move(rec));
    HeadlessDriver d(game, r, 1.0 / 60);
    EXPECT_EQ(game.game()->gameData.lastLevel, 1);
    EXPECT_EQ(game.game()->gameData.lastData, saved);
    ASSERT_TRUE(d.Handle("press MainMenuPanel LoadGame")["ok"].get<bool>());
    d.Handle("advance 3");
    std::vector<CubeData> restored;
    for (const Cube* c : game.game()->cubeManager->AllCubeList) restored.push_back(c->cubeData);
    EXPECT_EQ(restored, saved);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(FlowClearDataTest, ClearDataDeletesEveryStoredSetting) {
    auto settings = std::make_unique<fw::MemorySettings>();
    settings->SetString("savedata", "anything");
    settings->SetString("other", "x");
    fw::MemorySettings* raw = settings.get();
    std::vector<std::string> logged;
    MyDebug::observer = [&](const std::string& s) { logged.push_back(s); };
    GameOptions o;
    o.seeded = true;
    o.clearData = true;
    GameScene game(o, std::move(settings), std::make_unique<fw::RecordingAudio>());
    MyDebug::observer = nullptr;
    EXPECT_FALSE(raw->HasKey("savedata"));
    EXPECT_FALSE(raw->HasKey("other"));
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front(), "DELETE SAVE");
    GameData expected;  // the default record, with the first opening's welcome items
    expected.item1Count = expected.item2Count = expected.item3Count = 10;
    EXPECT_EQ(game.game()->gameData, expected);
}

}  // namespace
