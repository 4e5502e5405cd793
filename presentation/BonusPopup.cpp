/*
 * Fills and plays the combo tip for a group of blocks about to be cleared. The static entry point
 * moves the target-reached banner aside, takes a tip from the UI pool and hands it the group;
 * Build then picks the banner, works out the points and restarts the tweens. The group is a list
 * of plain block pointers, read at once in Build while the blocks still carry their colours.
 */
#include "presentation/BonusPopup.h"

#include "presentation/CubeManager.h"
#include "game/GameManager.h"
#include "platform/core/Template.h"
#include "platform/core/Widgets.h"
#include "screens/WinPopup.h"
#include "support/Texts.h"
#include "support/Tools.h"

void BonusPopup::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "BonusPopup");
    const std::string label = f.String("label");
    labelTp = dynamic_cast<fw::TweenPosition*>(ctx.Tween(label, "labelTp"));
    labelTs = dynamic_cast<fw::TweenScale*>(ctx.Tween(label, "labelTs"));
    labelTa = dynamic_cast<fw::TweenAlpha*>(ctx.Tween(label, "labelTa"));
    popupTa = dynamic_cast<fw::TweenAlpha*>(ctx.Tween("", "popupTa"));
    popupTp = dynamic_cast<fw::TweenPosition*>(ctx.Tween("", "popupTp"));
    // A cast gives null for a tween of another kind, so a wrong template fails here and not at the
    // first tip.
    if (!labelTp || !labelTs || !labelTa || !popupTa || !popupTp) ctx.Fail("BonusPopup tweens have the wrong types");
    f.Done();
}

// Counts outside 3 to 22 get the last banner: 23 and up, but also 0 to 2, which a tap never
// passes.
const char* BonusPopup::BannerFor(int n) {
    if (n == 3 || n == 4) return "Bonustip1";
    if (n >= 5 && n <= 10) return "Bonustip2";
    if (n >= 11 && n <= 16) return "Bonustip3";
    if (n >= 17 && n <= 22) return "Bonustip4";
    return "Bonustip5";
}

void BonusPopup::ShowBonusPopup(bool bomb, const std::vector<Cube*>& list) {
    GameManager* gm = GameManager::Instance();
    // The tip and the target-reached banner share the place over the board: the banner goes.
    if (fw::SceneObject* win = gm->winPopup.get())
        if (auto* popup = win->GetComponent<WinPopup>()) popup->MakeWay();
    fw::SceneObject* obj = gm->uiSpawnPool->Spawn("BonusPopUp");
    // With no tip from the pool the clear goes on without one.
    if (!obj) return;
    BonusPopup* tip = obj->GetComponent<BonusPopup>();
    tip->bomb = bomb;
    tip->list = list;
    tip->Build();
}

void BonusPopup::Build() {
    const int n = static_cast<int>(list.size());
    fw::BoundProperty& bg = (*this)["bg"];
    bg.Set(BannerFor(n));
    if (auto* sprite = bg.node()->GetComponent<fw::Sprite>()) sprite->MakePixelPerfect();  // the banners differ in size
    std::vector<int> colours;
    for (const Cube* c : list) colours.push_back(c->color);
    const int points = bomb ? Tools::CalcBombTotalScore(colours) : Tools::CalcTotalScore(colours);
    (*this)["score"].Set(Tr("combo.tip", {std::to_string(n), std::to_string(points)}));
    for (fw::Tweener* t : {static_cast<fw::Tweener*>(labelTp), static_cast<fw::Tweener*>(labelTs),
                           static_cast<fw::Tweener*>(labelTa), static_cast<fw::Tweener*>(popupTa),
                           static_cast<fw::Tweener*>(popupTp)}) {
        // A reused tip has its tweens at their end from the last showing, so each is rewound
        // before it plays.
        t->ResetToBeginning();
        t->PlayForward();
    }
}
