// Returns its effect to the UI pool once its lifetime has passed since it was spawned.
#pragma once
#include "platform/core/Object.h"

class AutoRelase : public fw::Component {
public:
    float startTime = 0;
    float lifeTime = 2;
    bool autoRelase = false;

    void StartAutoRelease();
    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;

protected:
    void OnEnable() override { StartAutoRelease(); }
    void OnDisable() override;
    void Update() override;
};
