// The star that flies from a destroyed block to the score and delivers the block's points.
#pragma once
#include "platform/core/ParticleSystem.h"
#include "platform/core/Tween.h"
#include "platform/core/Widgets.h"

class Effect_Star : public fw::Component {
public:
    fw::TweenPosition* tp = nullptr;
    fw::Sprite* cube = nullptr;
    fw::ParticleSystem* ps = nullptr;  // the trail; its start colour follows the block colour
    fw::TweenPosition* cubeTp = nullptr;
    int score = 0;
    int attempt = 0;  // of the level whose clear launched it

    Effect_Star();
    void Build(int color, int index);
    void OnTweenFinished();
    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;
};
