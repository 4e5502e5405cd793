// Effects stack by their templates' depths, whatever order they were spawned in: the combo
// tip (spawned first) stays above the lightning bolts of the clear it announces.
#include <algorithm>

#include "../common/GameFixture.h"
#include "platform/core/DrawOrder.h"

namespace {

class EffectDepthTest : public GameFixture {
protected:
    // Names of the effects layer's spawned objects, in the order they are drawn.
    std::vector<std::string> DrawnEffects();
};

std::vector<std::string> EffectDepthTest::DrawnEffects() {
    std::vector<std::string> out;
    fw::Pool* ui = gm()->uiSpawnPool;
    std::vector<const fw::SceneObject*> order;
    fw::ChildrenInDrawOrder(ui->layer(), order);
    for (const fw::SceneObject* o : order)
        if (ui->IsSpawned(o) && (out.empty() || out.back() != o->name)) out.push_back(o->name);
    return out;
}

TEST_F(EffectDepthTest, TheComboTipStaysAboveTheBoltsOfItsLightningClear) {
    PutBoard({"YYGGBBPPYY", "RRRRRRRRRR"});
    Tap(0, 0);
    Frames(3);
    const std::vector<std::string> drawn = DrawnEffects();
    const auto tip = std::find(drawn.begin(), drawn.end(), "BonusPopUp");
    const auto bolt = std::find(drawn.begin(), drawn.end(), "Effect_Lightning");
    ASSERT_NE(tip, drawn.end());
    ASSERT_NE(bolt, drawn.end());
    EXPECT_LT(bolt, tip);
}

TEST_F(EffectDepthTest, EveryEffectTemplateStacksInItsDepthOrder) {
    fw::Pool* ui = gm()->uiSpawnPool;
    // Spawned top first, so only the depths can put them back in order.
    const std::vector<std::string> bottomUp = {"Effect_CubeExplosion1", "Effect_CubeLight", "Effect_Star", "Effect_Lightning",
                                               "BonusPopUp",           "Effect_AddScore",  "Effect_Firework"};
    for (auto it = bottomUp.rbegin(); it != bottomUp.rend(); ++it) ASSERT_NE(ui->Spawn(*it), nullptr) << *it;
    EXPECT_EQ(DrawnEffects(), bottomUp);
}

}  // namespace
