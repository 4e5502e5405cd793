// The idle hint and the group census that picks it.
#include "../common/GameFixture.h"

namespace {

using HintTest = GameFixture;

std::vector<std::pair<int, int>> Pulsing(CubeManager* m) {
    std::vector<std::pair<int, int>> out;
    for (Cube* c : m->AllCubeList)
        if (c->cubeBgTS) out.push_back({c->row, c->column});
    return out;
}

TEST_F(HintTest, LargestGroupPulsesAfterFourIdleSeconds) {
    PutBoard({"BBBG", "RRGG"});
    Advance(3.9);
    EXPECT_TRUE(Pulsing(cm()).empty());
    Advance(0.2);
    // G and B both hold three; G's first block (0,2) comes before B's (1,0) in creation order.
    auto pulsing = Pulsing(cm());
    EXPECT_EQ(pulsing, (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 3}}));
    EXPECT_EQ(cm()->promptStartTime, 0);
    // The pulse goes down to nine tenths and back, again and again, until the player acts.
    Cube* c = At(0, 2);
    float low = 1, high = 0;
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        low = std::min(low, c->cubeBg->localScale.x);
        if (i > 60) high = std::max(high, c->cubeBg->localScale.x);
    }
    EXPECT_NEAR(low, 0.9f, 0.01f);
    EXPECT_NEAR(high, 1.f, 0.01f);
    EXPECT_EQ(Pulsing(cm()), (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 3}}));
}

TEST_F(HintTest, PulseShrinksAndStopsWithAClearingTap) {
    PutBoard({"BBBG", "RRGG"});
    Advance(4.1);
    Cube* g = At(0, 2);
    Advance(0.25);
    EXPECT_LT(g->cubeBg->localScale.x, 1.f);
    Tap(0, 0);  // clears the R pair: the hint stops at once
    Frames(1);
    EXPECT_EQ(g->cubeBgTS, nullptr);
    EXPECT_EQ(g->cubeBg->localScale, (fw::Vec3{1, 1, 1}));
    EXPECT_FALSE(cm()->promptCubeList);
}

TEST_F(HintTest, LoneTapLeavesTheHintAndAReturnedBlockKeepsNoPulse) {
    PutBoard({"BBG", "RYG"});
    Advance(4.1);
    ASSERT_FALSE(Pulsing(cm()).empty());
    Tap(0, 1);  // Y alone
    Frames(2);
    EXPECT_FALSE(Pulsing(cm()).empty());
    // A block going back to its pool mid-pulse is whole when the next board takes it.
    Cube* b = At(1, 0);
    Advance(0.25);
    gm()->cubeSpawnPool->Despawn(b->gameObject());
    EXPECT_EQ(b->cubeBg->localScale, (fw::Vec3{1, 1, 1}));
    EXPECT_EQ(b->cubeBgTS, nullptr);
}

TEST_F(HintTest, ADeadBoardGetsNoHint) {
    // Clearing the only pair leaves blocks that touch no same colour: the level ends, and
    // however long the player waits, nothing pulses.
    PutBoard({"RYG", "GBBP"});
    Tap(0, 1);
    Advance(1);
    ASSERT_TRUE(GameManager::gameOver());
    for (int i = 0; i < 6 * 60; ++i) {
        Frames(1);
        ASSERT_TRUE(Pulsing(cm()).empty());
    }
}

TEST_F(HintTest, NoHintWhileGameOver) {
    PutBoard({"BBG", "RYG"});
    gm()->level->SetState(Level::State::Sweeping);  // as while the board is swept
    Advance(5);
    EXPECT_TRUE(Pulsing(cm()).empty());
    EXPECT_NE(cm()->promptStartTime, 0);
}

// A game on this board, paused from the in-game screen's button.
class PausedHintTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Press("MainMenuPanel", "NewGame");
        PutBoard({"BBBG", "RRGG"});
    }
};

TEST_F(PausedHintTest, APulseStopsWhilePausedAndGoesOnAfter) {
    Advance(4.1);
    ASSERT_FALSE(Pulsing(cm()).empty());
    Press("MainGamePanel", "Pause");
    EXPECT_TRUE(Pulsing(cm()).empty());
    EXPECT_EQ(At(0, 2)->cubeBg->localScale, (fw::Vec3{1, 1, 1}));
    // Once the popup has come in, nothing in the scene moves: the loop may sleep.
    Advance(1);
    EXPECT_EQ(scene().CurrentActivity(), fw::Scene::Activity::Idle);
    Advance(10);
    EXPECT_TRUE(Pulsing(cm()).empty());
    Press("PausePopup", "Close");
    EXPECT_EQ(Pulsing(cm()), (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 3}}));
}

TEST_F(PausedHintTest, TheCountDownWaitsWhilePaused) {
    Advance(2.5);
    Press("MainGamePanel", "Pause");
    Advance(10);
    EXPECT_TRUE(Pulsing(cm()).empty());
    Press("PausePopup", "Close");
    // What was left of the four seconds, counted from the close.
    Advance(1.3);
    EXPECT_TRUE(Pulsing(cm()).empty());
    Advance(0.4);
    EXPECT_FALSE(Pulsing(cm()).empty());
}

TEST_F(PausedHintTest, LeavingFromThePauseLeavesNoHintBehind) {
    Advance(4.1);
    Press("MainGamePanel", "Pause");
    Press("PausePopup", "BackToMenu");
    Frames(2);
    EXPECT_EQ(cm()->promptStartTime, 0);
    EXPECT_FALSE(cm()->promptCubeList);
}

TEST_F(HintTest, CensusOrderTwoOneTwoThree) {
    // Groups found from the bottom-left in creation order have sizes 2, 1, 2 and 3.
    PutBoard({"RRYGGBBB"});
    log.clear();
    cm()->CubeGroupStatistics();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "2个颜色相同组合数量2个 : Red Green ");
    EXPECT_EQ(log[1], "单独颜色相同组合数量1个");
    EXPECT_EQ(log[2], "3个颜色相同组合数量1个 : Blue ");
    ASSERT_TRUE(cm()->promptCubeList);
    EXPECT_EQ(cm()->promptCubeList->size(), 3u);
}

}  // namespace
