/*
 * Times one spawn of a pooled object: enabling starts the clock, and the first update past the
 * lifetime stops it and gives the object back.
 */
#include "presentation/AutoRelase.h"

#include "game/GameManager.h"
#include "platform/core/Template.h"

void AutoRelase::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "AutoRelase");
    lifeTime = f.Float("lifeTime", lifeTime);
    f.Done();
}

void AutoRelase::StartAutoRelease() {
    startTime = static_cast<float>(Now());
    autoRelase = true;
}

void AutoRelase::OnDisable() {
    startTime = 0;
    autoRelase = false;
}

void AutoRelase::Update() {
    // The slack lets a 2 s lifetime end on a frame that reads 1.99995 s, not one later.
    if (!autoRelase || Now() - startTime + 1e-4 < lifeTime) return;
    startTime = 0;
    autoRelase = false;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->uiSpawnPool && gm->uiSpawnPool->IsSpawned(gameObject())) gm->uiSpawnPool->Despawn(gameObject());
}
