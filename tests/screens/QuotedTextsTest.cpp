// The texts the game's description quotes, exactly as written: what the player reads (the
// adverts' offers, the combo tip, the items' Chinese names) and what the debug log is given.
// Also the defeat view's revive: an offer it cannot pay says so first, and its price tag
// stands inside its button.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "LevelEndFixture.h"
#include "support/Texts.h"
#include "platform/core/TextTable.h"
#include "presentation/MainGameUIManager.h"

namespace {

using QuotedTextsTest = LevelEndFixture;

std::string LabelOf(fw::SceneObject* o) {
    auto* l = o ? o->GetComponentInChildren<fw::Label>() : nullptr;
    return l ? l->Shown() : "";
}

TEST_F(QuotedTextsTest, WhatThePlayerReadsIsAsQuoted) {
    struct Case {
        const char* what;
        std::function<std::string()> shown;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"the menu's advert",
         [&] {
             Drive("press MainMenuPanel PlayAD");
             const std::string t = Text("AdPopup", "content");
             Press("AdPopup", "Close");
             return t;
         },
         "星星爆破x1,改变颜色x1,重新排列x1"},
        {"the combo tip of five blocks",
         [&] {
             StartNewGame();
             PutBoard({"G", "G", "GGG", "RYBRY"});
             Tap(1, 0);  // the green five
             Frames(2);
             const auto tips = Tips();
             return tips.empty() ? std::string() : LabelOf(tips.front());
         },
         "5连消 +125分"},
        {"the defeat view's advert",
         [&] {
             DeadBoard(1, 20, 12);
             Advance(12 * 0.15 + 3);
             Press("GiftPopup", "Close");
             Press("GameOverPopup", "PlayAD");
             return Text("AdPopup", "content");
         },
         "立即复活"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shown(), c.quoted);
    }
}

// Where our own texts name an item in Chinese, they use the names the advert's text uses.
TEST_F(QuotedTextsTest, OurChineseTextsNameTheItemsAsTheAdvertDoes) {
    const auto* zh = scene().texts().Table("zh");
    ASSERT_TRUE(zh);
    EXPECT_EQ(zh->at("item.bomb"), "星星爆破");
    EXPECT_EQ(zh->at("item.colour_switch"), "改变颜色");
    EXPECT_EQ(zh->at("item.shuffle"), "重新排列");
    for (const auto& [key, text] : *zh)
        for (const char* old : {"炸弹", "换色", "重排"}) EXPECT_EQ(text.find(old), std::string::npos) << key << ": " << text;
}

bool Digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// "单独颜色相同组合数量" N "个", or S "个颜色相同组合数量" N "个 : " and a colour name and " " per group.
bool CensusLine(const std::string& line) {
    const std::string single = "单独颜色相同组合数量", many = "个颜色相同组合数量", unit = "个", list = "个 : ";
    if (line.rfind(single, 0) == 0)
        return line.size() > single.size() + unit.size() && line.compare(line.size() - unit.size(), unit.size(), unit) == 0 &&
               Digits(line.substr(single.size(), line.size() - single.size() - unit.size()));
    const size_t m = line.find(many), l = line.find(list);
    if (m == std::string::npos || l == std::string::npos || !Digits(line.substr(0, m)) ||
        !Digits(line.substr(m + many.size(), l - m - many.size())))
        return false;
    std::istringstream names(line.substr(l + list.size()));
    int groups = 0;
    for (std::string name; names >> name; ++groups)
        if (name != "Red" && name != "Yellow" && name != "Green" && name != "Blue" && name != "Purple") return false;
    return groups == std::stoi(line.substr(m + many.size(), l - m - many.size())) && line.back() == ' ';
}

// One seeded session: a new player's start, a board's census, a lost level, a revive paid in
// diamonds and a gift; every log text the description quotes comes out as written.
TEST_F(QuotedTextsTest, WhatTheDebugLogIsGivenIsAsQuoted) {
    driver.reset();  // (it stops listening when it goes): the start is heard from its first text
    MyDebug::observer = [this](const std::string& text) { log.push_back(text); };
    Boot(7);
    EXPECT_NE(std::find(log.begin(), log.end(), "Error: savedata does not exist-> set default value "), log.end());
    log.clear();
    StartNewGame();  // a new board: its census
    EXPECT_GE(std::count_if(log.begin(), log.end(), CensusLine), 2) << ::testing::PrintToString(log);
    EXPECT_TRUE(CensusLine("单独颜色相同组合数量3个") && CensusLine("2个颜色相同组合数量2个 : Red Purple "));
    EXPECT_FALSE(CensusLine("单独颜色相同组合数量3") || CensusLine("2个颜色相同组合数量2个 : Red "));
    gm()->gameData.diamond = 5;
    DeadBoard(1, 20, 12);
    Advance(12 * 0.15 + 3);
    Press("GiftPopup", "Close");
    Press("GameOverPopup", "Reborn");
    Advance(1);
    Press("MainGamePanel", "OpenGift");
    Press("GiftPopup", "Purchase");
    Drive("report OnRewardVideoPlayed");
    for (const char* quoted : {"GameOver!", "SAVE DATA", "UseDiamond 5", "ReceiveDiamond 200"})
        EXPECT_NE(std::find(log.begin(), log.end(), quoted), log.end()) << "\"" << quoted << "\" not logged";
}

// Revive with too few diamonds: the offer that opens says they are short, and by how much is needed.
TEST_F(QuotedTextsTest, ARevivePressedWithoutTheDiamondsSaysSoBeforeTheOffer) {
    for (const std::string& lang : kLanguages) {
        SCOPED_TRACE(lang);
        Boot(7, nullptr, lang);
        StartNewGame();
        gm()->gameData.diamond = 4;
        DeadBoard(1, 20, 12);
        Advance(12 * 0.15 + 3);
        EXPECT_FALSE(Shown("GiftPopup", "short")) << "the loss's own revive pack says nothing of it";
        Press("GiftPopup", "Close");
        Press("GameOverPopup", "Reborn");
        ASSERT_TRUE(Shown("GiftPopup", "short"));
        EXPECT_EQ(Text("GiftPopup", "short"), std::string(lang) == "zh" ? "钻石不足：需要 5 钻石" : "Not enough diamonds: 5 needed");
        EXPECT_EQ(gm()->gameData.diamond, 4);
    }
    // Continue without a saved board costs 10: the same words, with 10.
    GameData record;
    record.lastLevel = 3;
    record.diamond = 9;
    Boot(7, Stored(record, "en"));
    Frames(1);
    if (Screen("GiftPopup")) Press("GiftPopup", "Close");  // the menu's own offer
    Press("MainMenuPanel", "LoadGame");
    EXPECT_EQ(Text("GiftPopup", "short"), "Not enough diamonds: 10 needed");
}

// The price tags of the menu's Continue, the defeat view's revive and the item buttons stand
// inside their buttons.
TEST_F(QuotedTextsTest, PriceTagsStandInsideTheirButtons) {
    auto inside = [](fw::SceneObject* button, fw::SceneObject* tag) {
        const auto* b = button->GetComponent<fw::Button>();
        const fw::Vec3 at = button->WorldPosition(), s = button->WorldScale();
        const CanvasBox box{at.x - b->width * s.x / 2, at.y - b->height * s.y / 2, at.x + b->width * s.x / 2,
                            at.y + b->height * s.y / 2};
        const CanvasBox t = SpriteBox(tag);
        return t.x0 >= box.x0 && t.x1 <= box.x1 && t.y0 >= box.y0 && t.y1 <= box.y1;
    };
    GameData record;
    record.lastLevel = 3;  // no board saved: Continue costs diamonds and says so
    Boot(7, Stored(record));
    fw::SceneObject* menu = Screen("MainMenuPanel");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->Find("buttons/btn_loadgame/btn_diamond")->ActiveInHierarchy());
    EXPECT_TRUE(inside(menu->Find("buttons/btn_loadgame"), menu->Find("buttons/btn_loadgame/btn_diamond")));
    Boot(7);
    StartNewGame();
    DeadBoard(1, 20, 12);
    Advance(12 * 0.15 + 3);
    fw::SceneObject* over = Screen("GameOverPopup");
    ASSERT_TRUE(over);
    EXPECT_TRUE(inside(over->Find("lose/panel/revive"), over->Find("lose/panel/revive/cost")));
    fw::SceneObject* hud = gm()->mainGameUIManager.get()->gameObject();
    for (const char* item : {"items/item1", "items/item2", "items/item3"}) {
        fw::SceneObject* button = hud->Find(item);
        ASSERT_TRUE(button) << item;
        EXPECT_TRUE(inside(button, button->Find("price"))) << item;
    }
}

}  // namespace
