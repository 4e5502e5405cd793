/*
 * Places a bolt and turns its child node to lie along a row or stand along a column.
 */
#include "presentation/Effect_Lightning.h"

#include "platform/core/Template.h"

void Effect_Lightning::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "Effect_Lightning");
    lightning = f.NodeRef("lightning");
    f.Done();
}

void Effect_Lightning::Build(fw::Vec3 pos, bool _horizontal) {
    gameObject()->localPosition = pos;
    lightning->localRotation = {0, 0, _horizontal ? 90.f : 0.f};
    // Both directions stretch y, since the quarter turn lays that axis along the row.
    lightning->localScale = {1, _horizontal ? horizontalScale : verticalScale, 1};
}
