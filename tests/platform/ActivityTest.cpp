// What the picture is doing decides how often the desktop loop draws.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/Tween.h"

namespace {

TEST(ActivityTest, StillLoopingOrMoving) {
    fw::Scene scene;
    fw::SceneObject* o = scene.CreateObject("o");
    scene.Boot();
    EXPECT_EQ(scene.CurrentActivity(), fw::Scene::Activity::Idle);
    auto* pulse = o->AddComponent<fw::TweenScale>();
    pulse->style = fw::TweenStyle::PingPong;
    pulse->PlayForward();
    EXPECT_EQ(scene.CurrentActivity(), fw::Scene::Activity::Ambient);
    auto* move = o->AddComponent<fw::TweenPosition>();
    move->duration = 0.1f;
    move->PlayForward();
    EXPECT_EQ(scene.CurrentActivity(), fw::Scene::Activity::Active);
    for (int i = 0; i < 12; ++i) scene.Frame(1.0 / 60);
    EXPECT_EQ(scene.CurrentActivity(), fw::Scene::Activity::Ambient);  // the move ended, the pulse goes on
    pulse->SetEnabled(false);
    EXPECT_EQ(scene.CurrentActivity(), fw::Scene::Activity::Idle);
    scene.QueueTapAt({0, 0, 0});
    EXPECT_EQ(scene.CurrentActivity(), fw::Scene::Activity::Active);  // input is drawn at once
}

// A hidden window sleeps until the next delayed call: the time left, in real seconds.
TEST(ActivityTest, SecondsToTheNextDelayedCall) {
    struct Caller : fw::Component {
        using fw::Component::Invoke;
        using fw::Component::RegisterHandler;
    };
    fw::Scene scene;
    auto* c = scene.CreateObject("o")->AddComponent<Caller>();
    scene.Boot();
    EXPECT_EQ(scene.SecondsToNextCall(), std::numeric_limits<double>::infinity());
    int calls = 0;
    c->RegisterHandler("Later", [&](const std::string&) { ++calls; });
    c->Invoke("Later", 4);
    c->Invoke("Later", 1.5f);
    EXPECT_NEAR(scene.SecondsToNextCall(), 1.5, 1e-9);
    scene.timeScale = 0.5f;  // scene time runs at half speed: twice as long to wait
    EXPECT_NEAR(scene.SecondsToNextCall(), 3, 1e-9);
    scene.timeScale = 1;
    scene.Frame(1.0);
    EXPECT_NEAR(scene.SecondsToNextCall(), 0.5, 1e-9);
    scene.Frame(0.6);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(scene.SecondsToNextCall(), 2.4, 1e-9);
    scene.Frame(3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(scene.SecondsToNextCall(), std::numeric_limits<double>::infinity());
}

}  // namespace
