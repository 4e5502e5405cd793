// The level-end reward's flight: from a line of its own in the game-over popup onto the HUD's
// score, and under the popups opened after it.
#include <algorithm>

#include "LevelEndFixture.h"
#include "platform/core/DrawOrder.h"
#include "presentation/MainGameUIManager.h"
#include "screens/GameOverPopup.h"
#include "screens/GiftPopup.h"

namespace {

using RewardFlightTest = LevelEndFixture;

constexpr float kLineHeight = 46;  // the number glyphs' height

fw::SceneObject* Node(fw::SceneObject* screen, const std::string& path) { return screen ? screen->Find(path) : nullptr; }

TEST_F(RewardFlightTest, ItStartsOnItsOwnLineUnderTheRewardAndEndsOnTheScore) {
    StartNewGame();
    DeadBoard(1, 20, 3);
    fw::SceneObject* popup = Screen("GameOverPopup");
    ASSERT_NE(popup, nullptr);
    fw::SceneObject* flying = Node(popup, "fly/rewardscore");
    for (int i = 0; i < 300 && !flying->ActiveInHierarchy(); ++i) Frames(1);
    ASSERT_TRUE(flying->ActiveInHierarchy());
    const CanvasBox fly = SymbolBox(flying, kLineHeight);
    const CanvasBox reward = SymbolBox(Node(popup, "result/reward"), kLineHeight);
    const CanvasBox left = SymbolBox(Node(popup, "result/leftstar"), kLineHeight);
    // Not on the left-over line nor the reward's: below both, its number under the reward's.
    EXPECT_FALSE(fly.Overlaps(left));
    EXPECT_FALSE(fly.Overlaps(reward));
    EXPECT_LT(fly.y1, reward.y0 + 1);
    EXPECT_NEAR(fly.x1, reward.x1, 1);
    // It lands centred on the score.
    const GameOverPopup* over = popup->GetComponent<GameOverPopup>();
    const fw::Vec3 end = flying->parent()->TransformPoint(over->rewardScoreTP->to);
    const float width = fly.x1 - fly.x0;
    const fw::Vec3 score = gm()->mainGameUIManager.get()->scoreTS->gameObject()->WorldPosition();
    EXPECT_NEAR(end.x - width / 2, score.x, 1);
    EXPECT_NEAR(end.y, score.y, 1);
}

// Whether `a` is drawn before (under) `b`, both found among what is drawn.
bool DrawnUnder(fw::Scene& scene, const fw::SceneObject* a, const fw::SceneObject* b) {
    std::vector<const fw::SceneObject*> order;
    fw::VisitInDrawOrder(scene.root(), [&](const fw::SceneObject* o) {
        for (auto& c : o->components())
            if (c->DrawnAs() != fw::Component::Drawn::Nothing) {
                order.push_back(o);
                break;
            }
    });
    auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
    EXPECT_NE(ia, order.end());
    EXPECT_NE(ib, order.end());
    return ia < ib;
}

TEST_F(RewardFlightTest, ItFliesUnderAGiftPopupOpenedAfterItAndOverItsOwnPopup) {
    StartNewGame();
    DeadBoard(4, 4600, 5);  // 4600 + 1900 misses 6520: the loss gift opens as the reward flies
    fw::SceneObject* popup = Screen("GameOverPopup");
    fw::SceneObject* flying = Node(popup, "fly/rewardscore");
    for (int i = 0; i < 300 && !flying->ActiveInHierarchy(); ++i) Frames(1);
    ASSERT_TRUE(flying->ActiveInHierarchy());
    fw::SceneObject* gift = Screen("GiftPopup");
    ASSERT_NE(gift, nullptr);
    Frames(1);
    for (const char* part : {"dim", "panel", "panel/gift4/title", "panel/buy"}) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(DrawnUnder(scene(), flying, Node(gift, part)));
    }
    for (const char* part : {"lose/dim", "lose/panel", "lose/panel/restart"}) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(DrawnUnder(scene(), Node(popup, part), flying));
    }
    // A timed gift opened while it flies is above it too.
    GameManager::giftPopupIsOpen = false;
    GiftPopup::ShowGiftPopup(2, nullptr);
    Frames(1);
    fw::SceneObject* timed = nullptr;
    for (auto& ch : GameManager::UIRoot.get()->children())
        if (ch->name == "GiftPopup" && ch.get() != gift) timed = ch.get();
    ASSERT_NE(timed, nullptr);
    EXPECT_TRUE(DrawnUnder(scene(), flying, Node(timed, "panel")));
}

}  // namespace

namespace {

TEST_F(RewardFlightTest, TheDefeatViewsFinalScoreTakesInTheRewardOnceItLands) {
    StartNewGame();
    DeadBoard(1, 20, 9);  // 3800 - 9 x 380 = 380: 400 in all, below the target of 1000
    Advance(6);
    ASSERT_NE(Screen("GameOverPopup"), nullptr);
    EXPECT_EQ(gm()->gameStatus->currentScore, 400);
    EXPECT_EQ(Text("GameOverPopup", "score"), Tools::ParseScoreNumberToBitmap(400));
    EXPECT_EQ(gm()->gameData.highScore, 400);
}

}  // namespace
