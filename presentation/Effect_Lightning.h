// A lightning bolt across one row or one column of a large group's clear.
#pragma once
#include "platform/core/Object.h"

class Effect_Lightning : public fw::Component {
public:
    fw::SceneObject* lightning = nullptr;
    static constexpr float horizontalScale = 2.9f;
    static constexpr float verticalScale = 3.37f;

    void Build(fw::Vec3 pos, bool _horizontal);
    void Configure(const nlohmann::json& fields, fw::TemplateContext& ctx) override;
};
