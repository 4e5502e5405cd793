// The screen framework (keyed look-up, Init and Close hooks, template paths) and the rewards
// that arrive after a watched video.
#include <fstream>

#include "LevelEndFixture.h"
#include "platform/core/Template.h"
#include "screens/AdPopup.h"
#include "screens/PathTools.h"
#include "screens/UIManagerBase.h"

namespace {

using ScreensTest = GameFixture;

// A bare screen that adds nothing to UIManagerBase, so the key look-up and the Init and Close
// hooks are tried without a real popup's behaviour around them.
class Probe : public UIManagerBase {
public:
    void CallInit() { Init(); }
};

TEST_F(ScreensTest, KeyLookUpTakesTheFirstEntryAndNamesAMissingKey) {
    // Both entries use the key "score" but point at different labels, so the label that receives
    // the text shows which entry won.
    const char* text = R"({"name": "P", "components": [{"type": "Probe"}],
        "children": [{"name": "a", "components": [{"type": "Label"}]}, {"name": "b", "components": [{"type": "Label"}]}],
        "keys": [{"key": "score", "node": "a", "property": "text"}, {"key": "score", "node": "b", "property": "text"}]})";
    // The template names its component type as "Probe", so the type is registered before the
    // template is parsed and instantiated.
    fw::ComponentRegistry::Register<Probe>("Probe");
    auto t = fw::Template::Parse(text, "probe", scene().sprites());
    auto* probe = t->Instantiate(scene(), nullptr)->GetComponent<Probe>();
    (*probe)["score"].Set("12");
    EXPECT_EQ(probe->gameObject()->Find("a")->GetComponent<fw::Label>()->text, "12");
    // The second entry is ignored, neither written as well nor allowed to replace the first.
    EXPECT_EQ(probe->gameObject()->Find("b")->GetComponent<fw::Label>()->text, "");
    // Keys are case-sensitive: "Score" does not find "score". The look-up itself must throw,
    // before any value is set.
    try {
        (*probe)["Score"];
        FAIL() << "a missing key must fail";
    } catch (const MissingKeyError& e) {
        EXPECT_STREQ(e.what(), "Dont contain this key : Score");
    }
    // extraInit is attached after Instantiate and still runs on the first CallInit; the second
    // call must not run it again.
    int inits = 0, closes = 0;
    probe->extraInit = [&] { ++inits; };
    probe->CallInit();
    probe->CallInit();
    EXPECT_EQ(inits, 1);
    probe->onClose = [&] { ++closes; };
    // onClose runs inside Close, before any frame passes, while the object is destroyed only when
    // the frame ends. After Frames(1) probe dangles, so the check goes through a Ref.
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
    // Emptied so that the comparison below sees only the messages of the two failed look-ups.
    log.clear();
    EXPECT_EQ(PathTools::GetPathByUIType(MenuUI_Prefab_Type_Enum::UI_Prefab_Nothing), "");
    // No path belongs to the value 7. The result is an empty string rather than a failure, and the
    // log gives the bare number where the look-up above gives a name.
    EXPECT_EQ(PathTools::GetPathByPopupType(static_cast<Popup_Prefab_Type_Enum>(7)), "");
    EXPECT_EQ(log, (std::vector<std::string>{"UI_Prefab_Nothing Path is Null!", "7 Path is Null!"}));
}

TEST_F(ScreensTest, MenuGiftAfterTheVideo) {
    Drive("press MainMenuPanel OpenGift");
    // Purchase only asks the host for the video; the reward waits for the report further down.
    Press("GiftPopup", "Purchase");
    auto state = driver->Handle("state");
    EXPECT_EQ(state["host"].back(), "PlayRewardVideo(true)");
    EXPECT_NE(Screen("GiftPopup"), nullptr);  // nothing before the host reports the video
    Drive("report OnRewardVideoPlayed");
    EXPECT_EQ(gm()->gameData.diamond, 200);
    // Ten welcome items plus ten from the gift; the third item adds up the same way.
    EXPECT_EQ(gm()->gameData.item1Count, 20);
    EXPECT_EQ(gm()->gameData.item2Count, 10);  // the colour switch is not part of it
    EXPECT_EQ(gm()->gameData.item3Count, 20);
    // Each digit d is written as the symbol "2_d", so 200 becomes "2_2", "2_0", "2_0" run
    // together.
    EXPECT_EQ(driver->Handle("text MainMenuPanel diamond")["text"], "2_22_02_0");
    Frames(1);
    EXPECT_EQ(Screen("GiftPopup"), nullptr);
    EXPECT_FALSE(GameManager::giftPopupIsOpen);
}

TEST_F(ScreensTest, AdvertWithoutARewardClosesAndGrantsNothing) {
    // With nullptr for the reward callback, the video's report must still close the popup and not
    // try to call anything.
    AdPopup::ShowAdPopup("立即复活", nullptr);
    EXPECT_EQ(driver->Handle("text AdPopup content")["text"], "立即复活");
    Press("AdPopup", "PlayAD");
    Drive("report OnRewardVideoPlayed");
    Frames(1);
    EXPECT_EQ(Screen("AdPopup"), nullptr);
    // Still the ten welcome items.
    EXPECT_EQ(gm()->gameData.item1Count, 10);
}

TEST_F(ScreensTest, MenuAdvertGivesOneOfEachItem) {
    Drive("press MainMenuPanel PlayAD");
    // Named as the item buttons and gifts name them.
    EXPECT_EQ(Text("AdPopup", "content"), "星星爆破x1,改变颜色x1,重新排列x1");
    Press("AdPopup", "PlayAD");
    Drive("report OnRewardVideoPlayed");
    // The ten welcome items plus one from the advert.
    EXPECT_EQ(gm()->gameData.item1Count, 11);
    EXPECT_EQ(gm()->gameData.item2Count, 11);
    EXPECT_EQ(gm()->gameData.item3Count, 11);
    // The same offer after a start in English: its wording follows the stored language.
    Boot(7, Stored(GameData{}, "en"));
    Drive("press MainMenuPanel PlayAD");
    EXPECT_EQ(Text("AdPopup", "content"), "Bomb x1, Colour switch x1, Shuffle x1");
}

TEST_F(ScreensTest, TheFirstLoginNoticeShowsOnlyOnTheStartThatFirstGrantsIt) {
    // A first start: the welcome items, and the notice that says so.
    EXPECT_TRUE(Shown("MainMenuPanel", "notice"));
    EXPECT_EQ(gm()->gameData.item1Count, 10);
    // Save writes the record into the settings; it is read back from there because the next Boot
    // gets settings of its own.
    gm()->Save();
    const auto record = SaveManager::DeserializeProperties(game->settings()->GetString("savedata"));
    ASSERT_TRUE(record);
    // The next start grants them again, but it is no first login.
    Boot(8, Stored(*record));
    // Ten carried over in the record plus ten granted at this start.
    EXPECT_EQ(gm()->gameData.item1Count, 20);
    EXPECT_FALSE(Shown("MainMenuPanel", "notice"));
    // Neither is a start whose stored record could not be read.
    auto damaged = std::make_unique<fw::MemorySettings>();
    damaged->SetString("savedata", "not a record");
    Boot(9, std::move(damaged));
    // Nothing is carried over from an unreadable record, so the count equals a first start's. The
    // notice stays hidden all the same, so it cannot be decided from the item counts.
    EXPECT_EQ(gm()->gameData.item1Count, 10);
    EXPECT_FALSE(Shown("MainMenuPanel", "notice"));
}

TEST_F(ScreensTest, TheMenuShowsTheBestScoreOnceThereIsOne) {
    EXPECT_FALSE(Shown("MainMenuPanel", "best"));  // nothing to show on a first start
    struct Case {
        std::string lang;
        int best;
        bool shown;
        std::string text;
    };
    // A best score of 0 counts as none and hides the line. Each case boots a new game, so no score
    // or language leaks into the next.
    for (const Case& c : {Case{"zh", 0, false, ""}, Case{"zh", 4600, true, "最高分 4600"}, Case{"en", 123456, true, "Best 123456"}}) {
        SCOPED_TRACE(c.lang + " " + std::to_string(c.best));
        GameData record;
        record.highScore = c.best;
        Boot(7, Stored(record, c.lang));
        EXPECT_EQ(Shown("MainMenuPanel", "best"), c.shown);
        if (c.shown) {
            EXPECT_EQ(Text("MainMenuPanel", "best"), c.text);
        }
    }
}

TEST_F(ScreensTest, ABestScoreSetByALossShowsOnTheMenuAfterIt) {
    Press("MainMenuPanel", "NewGame");
    Advance(2);
    // Changed in memory only, with no restart, so the menu has to take the current value when the
    // player returns to it.
    gm()->gameData.highScore = 2500;  // as a lost level leaves it
    Press("MainGamePanel", "Pause");
    Press("PausePopup", "BackToMenu");
    EXPECT_TRUE(Shown("MainMenuPanel", "best"));
    EXPECT_EQ(Text("MainMenuPanel", "best"), "最高分 2500");
}

// The desktop's reward video covers the screen below it whole: none of its texts show through.
TEST_F(ScreensTest, TheRewardVideoHidesWhatIsUnderIt) {
    // Checks the template file itself, without playing a video. The path starts at the source
    // directory, so the test does not depend on where it is run.
    std::ifstream in(std::string(CUBEFALL_SOURCE_DIR) + "/assets/UIPrefabs/Host/RewardVideo.json");
    const nlohmann::json video = nlohmann::json::parse(in);
    // The root's first component has to be the backdrop; at() throws if the entry is absent.
    const nlohmann::json& backdrop = video.at("components").at(0);
    ASSERT_EQ(backdrop.at("type"), "Sprite");
    EXPECT_EQ(backdrop.at("size"), nlohmann::json::array({720, 1280}));
    // Size alone would not hide the screen: with an alpha below 1 the texts underneath would blend
    // through.
    EXPECT_FLOAT_EQ(fw::ParseColor(backdrop.at("color")).a, 1.f);
}

}  // namespace
