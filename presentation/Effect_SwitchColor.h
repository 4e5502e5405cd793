// The chosen colour flying from the colour selector to the block it will recolour.
#pragma once
#include "platform/core/Tween.h"
#include "platform/core/Widgets.h"

class Cube;

class Effect_SwitchColor : public fw::Component {
public:
    fw::TweenPosition* tp = nullptr;
    fw::TweenScale* ts = nullptr;
    fw::Sprite* cube = nullptr;

    void Build(fw::Vec3 pos, Cube* _cube, int color);
    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;
};
