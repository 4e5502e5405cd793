/*
 * Binds a points label and its alpha tween from template fields, then on each Build writes the
 * block's points, or nothing, and replays the fade from its beginning.
 */
#include "presentation/Effect_CubeLight.h"

#include "platform/core/Template.h"
#include "support/Tools.h"

void Effect_CubeLight::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "Effect_CubeLight");
    score = f.NodeRef("score")->GetComponent<fw::SymbolLabel>();
    ta = dynamic_cast<fw::TweenAlpha*>(ctx.Tween(f.String("taNode"), f.String("ta", "ta")));
    if (!score || !ta) ctx.Fail("Effect_CubeLight needs a SymbolLabel and an alpha tween");
    f.Done();
}

void Effect_CubeLight::Build(int color, int index) {
    // Colour 5 is Purple in Cube::ColorType, the one colour CalcScore is told apart.
    score->text = index == -1 ? "" : "1_+" + Tools::ParseScoreNumberToBitmap(Tools::CalcScore(index, color == 5));
    ta->ResetToBeginning();
    ta->PlayForward();
}
