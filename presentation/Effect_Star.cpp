/*
 * Flies a star from where its object stands and pays out a block's points when the flight reports
 * its end. Build fixes the points and the level attempt at launch; OnTweenFinished offers both to
 * the level, and only if it accepts them do the score display and the total change. The object
 * must be positioned before Build, which reads that position as the start.
 */
#include "presentation/Effect_Star.h"

#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "game/Level.h"
#include "platform/core/Template.h"
#include "presentation/MainGameUIManager.h"
#include "support/Tools.h"

Effect_Star::Effect_Star() {
    RegisterHandler("OnTweenFinished", [this](const std::string&) { OnTweenFinished(); });
}

void Effect_Star::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "Effect_Star");
    tp = dynamic_cast<fw::TweenPosition*>(ctx.Tween("", f.String("tp", "tp")));
    cube = f.NodeRef("cube")->GetComponent<fw::Sprite>();
    ps = f.NodeRef("ps")->GetComponent<fw::ParticleSystem>();
    cubeTp = dynamic_cast<fw::TweenPosition*>(ctx.Tween(f.String("cube"), f.String("cubeTp", "cubeTp")));
    if (!tp || !cube || !cubeTp || !ps) ctx.Fail("Effect_Star needs tp, cube, cubeTp and a particle system");
    f.Done();
}

void Effect_Star::Build(int color, int index) {
    cube->SetEnabled(true);
    tp->from = gameObject()->localPosition;
    tp->ResetToBeginning();
    tp->PlayForward();
    cube->spriteName = "cube_star" + std::to_string(color);
    // Colours count from 1 and the list from 0, so Purple, 5, reads entry 4; a colour outside 1 to
    // 5 would read beyond the array.
    if (GameManager* gm = GameManager::Instance()) ps->startColor = gm->cubeManager->cubeColorValueList[color - 1];
    cubeTp->ResetToBeginning();
    cubeTp->to = {static_cast<float>(Rand().Range(-200, 200)), static_cast<float>(Rand().Range(0, 200)), 0};
    cubeTp->PlayForward();
    score = Tools::CalcScore(index, color == 5);
    if (GameManager* gm = GameManager::Instance()) attempt = gm->level->attempt();
}

void Effect_Star::OnTweenFinished() {
    GameManager* gm = GameManager::Instance();
    cube->SetEnabled(false);
    // Points of a level that has ended were counted into its save; they never reach another.
    if (!gm->level->Pay(attempt, score)) return;
    if (MainGameUIManager* ui = gm->mainGameUIManager.get()) ui->ScoreScale();
    gm->gameStatus->AddScore(score);
}
