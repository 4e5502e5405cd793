// Effects return to their pool by themselves; the camera shake; every pooled template loads.
#include "../common/GameFixture.h"
#include "presentation/AutoRelase.h"
#include "presentation/CameraShake.h"

namespace {

using EffectsTest = GameFixture;

TEST_F(EffectsTest, EffectsGoBackToThePoolWhenTheirLifeIsOver) {
    fw::Pool* ui = gm()->uiSpawnPool;
    for (const char* name : {"Effect_CubeExplosion3", "Effect_CubeLight", "Effect_Star", "Effect_Lightning", "Effect_AddScore",
                             "Effect_Firework", "BonusPopUp"}) {
        SCOPED_TRACE(name);
        fw::SceneObject* fx = ui->Spawn(name);
        ASSERT_NE(fx, nullptr);
        auto* release = fx->GetComponent<AutoRelase>();
        ASSERT_NE(release, nullptr) << "every effect carries its auto-release";
        const int frames = static_cast<int>(release->lifeTime * 60 + 1e-3);
        Frames(frames - 1);
        EXPECT_TRUE(ui->IsSpawned(fx));
        Frames(1);  // the first frame at which the life time has passed
        EXPECT_FALSE(ui->IsSpawned(fx));
        EXPECT_EQ(ui->Spawn(name), fx);  // reused, with its timer restarted
        EXPECT_TRUE(release->autoRelase);
        ui->Despawn(fx);
        EXPECT_FALSE(release->autoRelase);
    }
}

TEST_F(EffectsTest, ObjectsFromElsewhereAreLeftAlone) {
    fw::SceneObject* o = scene().CreateObject("loose");
    auto* release = o->AddComponent<AutoRelase>();
    Advance(3);
    EXPECT_TRUE(o->ActiveSelf());
    EXPECT_FALSE(release->autoRelase);
}

TEST_F(EffectsTest, ANewShakeReplacesTheRunningOne) {
    CameraShake* shake = gm()->cameraShake;
    fw::SceneObject* camera = scene().mainCamera;
    auto largestOffset = [&](int frames) {
        float most = 0;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            most = std::max(most, std::hypot(camera->localPosition.x, camera->localPosition.y));
        }
        return most;
    };
    shake->StartShake(0.5f, 2.5f);
    EXPECT_LE(largestOffset(3), 2.5f);
    // A short strong shake takes over: wider moves, and over after its own 0.05 s, not 0.5 s.
    shake->StartShake(0.05f, 10.f);
    EXPECT_GT(largestOffset(2), 2.5f);
    Frames(1);
    EXPECT_EQ(camera->localPosition, (fw::Vec3{0, 0, 0}));
    EXPECT_EQ(largestOffset(30), 0.f);
    shake->StartShake(1, 2);
    shake->StopShake();
    Frames(1);
    EXPECT_EQ(scene().mainCamera->localPosition, (fw::Vec3{0, 0, 0}));
}

}  // namespace
