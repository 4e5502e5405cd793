// Tweens driven frame by frame at 10 frames a second, and the keyframe curves that ease them.
#include <algorithm>

#include "platform/core/Curve.h"
#include "platform/core/Tween.h"
#include "tests/platform/SceneFixture.h"

namespace {

constexpr float kDt = 0.1f;

class Tweens : public cftest::SceneTest {
protected:
    void Frames(int n) { Step(n, kDt); }
    fw::TweenPosition* MoveX(fw::SceneObject* obj, float duration, float delay = 0) {
        auto* t = obj->AddComponent<fw::TweenPosition>();
        t->from = {0, 0};
        t->to = {100, 0};
        t->duration = duration;
        t->delay = delay;
        return t;
    }
    // The first frame after now in which the object has left x = 0.
    uint64_t FirstMove(fw::SceneObject* obj) {
        return StepUntil([obj] { return obj->localPosition.x != 0; }, 50, kDt);
    }
};

TEST_F(Tweens, StartsStoppedAndAtRest) {
    auto* obj = scene.CreateObject("o");
    obj->localPosition = {7, 0};
    auto* t = MoveX(obj, 1);
    scene.Boot();
    Frames(3);
    EXPECT_FALSE(t->enabled());
    EXPECT_FALSE(t->Animating());
    EXPECT_EQ(obj->localPosition.x, 7);
}

// The frame after the play only marks the start and the delay counts from there: the first
// step lands when the delay is over, and never in the start frame itself. That holds
// wherever in a frame the play came from.
struct PlayCase {
    const char* from;
    float delay;
};

class PlayTiming : public Tweens, public ::testing::WithParamInterface<PlayCase> {};

class Director : public fw::Component {
public:
    fw::Tweener* tween = nullptr;
    bool playInUpdate = false;

protected:
    void Start() override {
        if (!playInUpdate) Play();
    }
    void Update() override {
        if (playInUpdate) {
            Play();
            playInUpdate = false;
        }
    }
    void Play() {
        tween->ResetToBeginning();
        tween->PlayForward();
    }
};

TEST_P(PlayTiming, DelayCountsFromTheFrameAfterThePlay) {
    const PlayCase& c = GetParam();
    const std::string from = c.from;
    // The director comes first in update order, so its plays land before the tween's Update.
    auto* directorObj = scene.CreateObject("director");
    directorObj->SetActive(false);
    auto* director = directorObj->AddComponent<Director>();
    director->playInUpdate = from == "Update";
    auto* obj = scene.CreateObject("o");
    auto* t = MoveX(obj, 1, c.delay);
    director->tween = t;
    scene.Boot();
    // A short first run puts the tween's Update in the frame loop.
    t->PlayForward();
    Frames(2);
    t->SetEnabled(false);
    t->ResetToBeginning();
    Frames(2);

    uint64_t playFrame = 0;
    if (from == "between frames") {
        t->ResetToBeginning();
        t->PlayForward();
        playFrame = 4;
    } else {
        directorObj->SetActive(true);  // plays from its Start or its Update in frame 5
        playFrame = 5;
    }
    const auto delayFrames = static_cast<uint64_t>(c.delay / kDt + 0.5f);
    EXPECT_EQ(FirstMove(obj), playFrame + 1 + std::max<uint64_t>(1, delayFrames)) << "played from " << c.from << ", delay " << c.delay;
    EXPECT_NEAR(obj->localPosition.x, 10, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(, PlayTiming,
                         ::testing::Values(PlayCase{"between frames", 0}, PlayCase{"between frames", 0.1f},
                                           PlayCase{"between frames", 0.5f}, PlayCase{"Start", 0},
                                           PlayCase{"Start", 0.5f}, PlayCase{"Update", 0},
                                           PlayCase{"Update", 0.5f}));

TEST_F(Tweens, ResetToBeginningPutsTheStartValueAtOnce) {
    auto* obj = scene.CreateObject("o");
    auto* t = MoveX(obj, 1, 0.3f);
    scene.Boot();
    t->PlayForward();
    Frames(10);
    ASSERT_GT(obj->localPosition.x, 0);
    t->ResetToBeginning();
    EXPECT_EQ(obj->localPosition.x, 0);
    Frames(3);  // the delay counts again from the start frame
    EXPECT_EQ(obj->localPosition.x, 0);
    Frames(1);
    EXPECT_NEAR(obj->localPosition.x, 10, 1e-3);
}

TEST_F(Tweens, OnceReachesTheEndDisablesItselfAndNotifiesOnce) {
    auto* obj = scene.CreateObject("o");
    auto* t = MoveX(obj, 1);
    std::vector<std::string> calls;
    t->AddOnFinished([&] { calls.push_back(std::string("first, enabled=") + (t->enabled() ? "yes" : "no")); });
    t->AddOnFinished([&] { calls.push_back("second"); });
    scene.Boot();
    t->PlayForward();
    // Frame 1 marks the start, frames 2..11 move it by a tenth each.
    EXPECT_EQ(StepUntil([&] { return !calls.empty(); }, 50, kDt), 11u);
    EXPECT_EQ(obj->localPosition.x, 100);
    EXPECT_FLOAT_EQ(t->factor(), 1);
    EXPECT_FALSE(t->enabled());
    Frames(20);
    EXPECT_EQ(calls, (std::vector<std::string>{"first, enabled=no", "second"}));
    EXPECT_FALSE(scene.Busy());

    t->PlayReverse();  // back to the start, notifying again
    Frames(12);
    EXPECT_EQ(obj->localPosition.x, 0);
    EXPECT_EQ(calls.size(), 4u);

    t->ClearOnFinished();
    EXPECT_EQ(t->OnFinishedCount(), 0u);
    t->PlayForward();
    Frames(12);
    EXPECT_EQ(obj->localPosition.x, 100);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(Tweens, PingPongGoesBackAndForthWithoutFinishing) {
    auto* obj = scene.CreateObject("o");
    auto* t = MoveX(obj, 0.5f);
    t->style = fw::TweenStyle::PingPong;
    int finished = 0;
    t->AddOnFinished([&] { ++finished; });
    scene.Boot();
    t->PlayForward();
    Frames(1);
    std::vector<float> xs;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        xs.push_back(obj->localPosition.x);
    }
    const float expected[] = {20, 40, 60, 80, 100, 80, 60, 40, 20, 0, 20, 40};
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-3) << "frame " << i;
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(t->enabled());
}

TEST_F(Tweens, ScaleAndAlpha) {
    auto* obj = scene.CreateObject("o");
    auto* scale = obj->AddComponent<fw::TweenScale>();
    scale->from = {1, 1, 1};
    scale->to = {2, 3, 1};
    auto* alpha = obj->AddComponent<fw::TweenAlpha>();
    alpha->from = 1;
    alpha->to = 0;
    scene.Boot();
    scale->ResetToBeginning();
    alpha->ResetToBeginning();
    scale->PlayForward();
    alpha->PlayForward();
    Frames(6);  // the start frame and five steps
    EXPECT_NEAR(obj->localScale.x, 1.5f, 1e-4);
    EXPECT_NEAR(obj->localScale.y, 2.0f, 1e-4);
    EXPECT_NEAR(obj->alpha, 0.5f, 1e-4);
    Frames(5);
    EXPECT_EQ(obj->localScale, (fw::Vec3{2, 3, 1}));
    EXPECT_EQ(obj->alpha, 0);
}

TEST_F(Tweens, AMovedCurveKeyChangesThePath) {
    auto* obj = scene.CreateObject("o");
    auto* t = MoveX(obj, 1);
    t->curve = fw::Curve({{0, 0, 1, 1}, {0.5f, 0.5f, 1, 1}, {1, 1, 1, 1}});
    // An early dip below zero: the block backs off before it flies.
    ASSERT_EQ(t->curve.MoveKey(1, {0.2f, -0.5f, 0, 0}), 1);
    scene.Boot();
    t->PlayForward();
    Frames(2);
    EXPECT_NEAR(obj->localPosition.x, -22.5f, 1e-3);  // Hermite halfway to the moved key
    Frames(1);
    EXPECT_NEAR(obj->localPosition.x, -50, 1e-3);
    Frames(8);
    EXPECT_EQ(obj->localPosition.x, 100);
}

// --- curves

TEST(CurveTest, LinearAndEaseInOut) {
    const fw::Curve lin = fw::Curve::Linear(), ease = fw::Curve::EaseInOut();
    for (float t : {0.f, 0.1f, 0.25f, 0.5f, 0.9f, 1.f}) {
        EXPECT_NEAR(lin.Evaluate(t), t, 1e-6) << t;
        EXPECT_NEAR(ease.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6) << t;
    }
}

TEST(CurveTest, HermiteAtKeysBetweenThemAndHeldOutside) {
    const fw::Curve c({{2, 3, -1, 0}, {0, 1, 0, 2}});  // given out of order
    ASSERT_EQ(c.keys().front().time, 0);
    EXPECT_FLOAT_EQ(c.Evaluate(0), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 3);
    // Halfway: (p0 + p1) / 2 + dt * (m0 - m1) / 8 = 2 + 2 * (2 + 1) / 8.
    EXPECT_FLOAT_EQ(c.Evaluate(1), 2.75f);
    EXPECT_FLOAT_EQ(c.Evaluate(-5), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(9), 3);
}

TEST(CurveTest, MoveKeyKeepsKeysInTimeOrder) {
    fw::Curve c({{0, 0, 0, 0}, {0.5f, 5, 0, 0}, {1, 10, 0, 0}});
    EXPECT_EQ(c.MoveKey(0, {0.75f, 7, 0, 0}), 1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[0].time, 0.5f);
    EXPECT_EQ(c.keys()[1], (fw::Keyframe{0.75f, 7, 0, 0}));
    EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 7);
    EXPECT_FLOAT_EQ(c.Evaluate(0), 5);  // the first key is now at 0.5
    EXPECT_EQ(c.MoveKey(2, {0.1f, 1, 0, 0}), 0);
    EXPECT_EQ(c.keys()[0].value, 1);
    const fw::Curve before = c;
    EXPECT_EQ(c.MoveKey(3, {0, 0, 0, 0}), -1);
    EXPECT_EQ(c.MoveKey(-1, {0, 0, 0, 0}), -1);
    EXPECT_EQ(c, before);
}

}  // namespace
