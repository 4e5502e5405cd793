// The points label that flashes where a block was destroyed.
#pragma once
#include "platform/core/Tween.h"
#include "platform/core/Widgets.h"

class Effect_CubeLight : public fw::Component {
public:
    fw::SymbolLabel* score = nullptr;
    fw::TweenAlpha* ta = nullptr;

    // index -1 shows no points (the level-end sweep).
    void Build(int color, int index);
    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;
};
