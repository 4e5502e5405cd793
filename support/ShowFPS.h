// Frame-rate label: the mean of the per-frame rates over each interval, coloured by speed.
#pragma once
#include "platform/core/Widgets.h"

class ShowFPS : public fw::Component {
public:
    float updateInterval = 0.5f;
    float accum = 0;
    int frames = 0;
    float timeleft = 0;
    fw::Label* label = nullptr;

    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;

protected:
    void Start() override;
    void Update() override;
};
