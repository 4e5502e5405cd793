// The screen framework (keyed look-up, Init and Close hooks, template paths) and the rewards
// that arrive after a watched video.
#include "../common/GameFixture.h"
#include "platform/core/Template.h"
#include "screens/AdPopup.h"
#include "screens/PathTools.h"
#include "screens/UIManagerBase.h"

namespace {

using ScreensTest = GameFixture;

class Probe : public UIManagerBase {
public:
    void CallInit() { Init(); }
};

TEST_F(ScreensTest, KeyLookUpTakesTheFirstEntryAndNamesAMissingKey) {
    const char* text = R"({"name": "P", "components": [{"type": "Probe"}],
        "children": [{"name": "a", "components": [{"type": "Label"}]}, {"name": "b", "components": [{"type": "Label"}]}],
        "keys": [{"key": "score", "node": "a", "property": "text"}, {"key": "score", "node": "b", "property": "text"}]})";
    fw::ComponentRegistry::Register<Probe>("Probe");
    auto t = fw::Template::Parse(text, "probe", scene().sprites());
    auto* probe = t->Instantiate(scene(), nullptr)->GetComponent<Probe>();
    (*probe)["score"].Set("12");
    EXPECT_EQ(probe->gameObject()->Find("a")->GetComponent<fw::Label>()->text, "12");
    EXPECT_EQ(probe->gameObject()->Find("b")->GetComponent<fw::Label>()->text, "");
    try {
        (*probe)["Score"];
        FAIL() << "a missing key must fail";
    } catch (const MissingKeyError& e) {
        EXPECT_STREQ(e.what(), "Dont contain this key : Score");
    }
    int inits = 0, closes = 0;
    probe->extraInit = [&] { ++inits; };
    probe->CallInit();
    probe->CallInit();
    EXPECT_EQ(inits, 1);
    probe->onClose = [&] { ++closes; };
    probe->Close();
    EXPECT_EQ(closes, 1);
    fw::Ref<fw::SceneObject> gone = probe->gameObject()->ref();
    EXPECT_TRUE(gone.alive());  // still there until the frame ends
    Frames(1);
    EXPECT_FALSE(gone.alive());
}

TEST_F(ScreensTest, TemplatePaths) {
    EXPECT_EQ(PathTools::GetPathByPopupType(Popup_Prefab_Type_Enum::Popup_Prefab_Type_GiftPopup), "UIPrefabs/Popup/GiftPopup");
    EXPECT_EQ(PathTools::GetPathByUIType(MenuUI_Prefab_Type_Enum::UI_Prefab_Type_MainMenuUI), "UIPrefabs/MainMenu/MainMenuPanel");
    EXPECT_EQ(PathTools::GetPathByGamePrefabType(GameUI_Prefab_Type_Enum::Game_Prefab_Type_MainGameUI), "UIPrefabs/MainGame/MainGamePanel");
    log.clear();
    EXPECT_EQ(PathTools::GetPathByUIType(MenuUI_Prefab_Type_Enum::UI_Prefab_Nothing), "");
    EXPECT_EQ(PathTools::GetPathByPopupType(static_cast<Popup_Prefab_Type_Enum>(7)), "");
    EXPECT_EQ(log, (std::vector<std::string>{"UI_Prefab_Nothing Path is Null!", "7 Path is Null!"}));
}

TEST_F(ScreensTest, MenuGiftAfterTheVideo) {
    Drive("press MainMenuPanel OpenGift");
    Press("GiftPopup", "Purchase");
    auto state = driver->Handle("state");
    EXPECT_EQ(state["host"].back(), "PlayRewardVideo(true)");
    EXPECT_NE(Screen("GiftPopup"), nullptr);  // nothing before the host reports the video
    Drive("report OnRewardVideoPlayed");
    EXPECT_EQ(gm()->gameData.diamond, 200);
    EXPECT_EQ(gm()->gameData.item1Count, 20);
    EXPECT_EQ(gm()->gameData.item2Count, 10);  // the colour switch is not part of it
    EXPECT_EQ(gm()->gameData.item3Count, 20);
    EXPECT_EQ(driver->Handle("text MainMenuPanel diamond")["text"], "2_22_02_0");
    Frames(1);
    EXPECT_EQ(Screen("GiftPopup"), nullptr);
    EXPECT_FALSE(GameManager::giftPopupIsOpen);
}

TEST_F(ScreensTest, AdvertWithoutARewardClosesAndGrantsNothing) {
    AdPopup::ShowAdPopup("立即复活", nullptr);
    EXPECT_EQ(driver->Handle("text AdPopup content")["text"], "立即复活");
    Press("AdPopup", "PlayAD");
    Drive("report OnRewardVideoPlayed");
    Frames(1);
    EXPECT_EQ(Screen("AdPopup"), nullptr);
    EXPECT_EQ(gm()->gameData.item1Count, 10);
}

TEST_F(ScreensTest, MenuAdvertGivesOneOfEachItem) {
    Drive("press MainMenuPanel PlayAD");
    Press("AdPopup", "PlayAD");
    Drive("report OnRewardVideoPlayed");
    EXPECT_EQ(gm()->gameData.item1Count, 11);
    EXPECT_EQ(gm()->gameData.item2Count, 11);
    EXPECT_EQ(gm()->gameData.item3Count, 11);
}

}  // namespace
