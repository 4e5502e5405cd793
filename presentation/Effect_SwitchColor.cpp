/*
 * Flies a sprite of the chosen colour from a start point to a block, restarting its position and
 * scale tweens on each Build.
 */
#include "presentation/Effect_SwitchColor.h"

#include "presentation/Cube.h"
#include "platform/core/Template.h"

void Effect_SwitchColor::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "Effect_SwitchColor");
    tp = dynamic_cast<fw::TweenPosition*>(ctx.Tween("", "tp"));
    const std::string node = f.String("cube");
    ts = dynamic_cast<fw::TweenScale*>(ctx.Tween(node, "ts"));
    cube = ctx.Node(node)->GetComponent<fw::Sprite>();
    if (!tp || !ts || !cube) ctx.Fail("Effect_SwitchColor needs tp, ts and a sprite");
    f.Done();
}

void Effect_SwitchColor::Build(fw::Vec3 pos, Cube* _cube, int color) {
    tp->from = pos;
    tp->ResetToBeginning();
    // The block's position belongs to the board layer, so the offset carries it to the screen
    // layer: row 0, column 2 rests at (140, 0) and becomes (-175, -411).
    tp->to = _cube->gameObject()->localPosition + Cube::kScreenOffset;
    tp->PlayForward();
    ts->ResetToBeginning();
    ts->PlayForward();
    cube->spriteName = "cube" + std::to_string(color);
}
