// What the picture is doing decides how often the desktop loop draws.
#include <gtest/gtest.h>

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

}  // namespace
