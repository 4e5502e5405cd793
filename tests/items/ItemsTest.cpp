// Items: arming and payment, the bomb's confirmation and area, the colour switch's selector
// and timing, and the shuffle's invariants.
#include <algorithm>
#include <map>

#include "../common/GameFixture.h"
#include "presentation/BonusPopup.h"
#include "presentation/MainGameUIManager.h"

namespace {

// Drives a real game through its item buttons and board taps, then checks what the player sees,
// what was paid and what the level's board holds. Tests lay out a known board with PutBoard, whose
// strings are rows from the top down, and act through Press and Tap, or call the cube manager
// directly when arming and payment don't matter. Item effects take scene time, so tests look once
// right after the action and again after Advance or Settle. The last test covers the list shuffle
// alone, without a game.
class ItemsTest : public GameFixture {
protected:
    // The base class must set up first, since the press needs its menu. Tests then start inside a
    // settled new game, not on the main menu.
    void SetUp() override {
        GameFixture::SetUp();
        Press("MainMenuPanel", "NewGame");
        Advance(0.3);
        Settle();
    }
    // The one-argument forms hide the base's two-argument ones, so the call has to name
    // GameFixture or it would not compile.
    bool Shown(const std::string& key) { return GameFixture::Shown("MainGamePanel", key); }
    std::string Text(const std::string& key) { return GameFixture::Text("MainGamePanel", key); }
    MainGameUIManager* ui() { return gm()->mainGameUIManager.get(); }
    GameData& data() { return gm()->gameData; }
    // Runs one frame after the tap, so the checks that follow see the state at the end of that
    // frame.
    void TapAndRun(int row, int column) {
        Tap(row, column);
        Frames(1);
    }
};

// Each row is the colour cycle RYGBP started two places further on than the row above, so no two
// blocks side by side or stacked share a colour. The board has 100 blocks, 20 of each colour.
const std::initializer_list<std::string> kFull = {"RYGBPRYGBP", "GBPRYGBPRY", "PRYGBPRYGB", "YGBPRYGBPR", "BPRYGBPRYG",
                                                  "RYGBPRYGBP", "GBPRYGBPRY", "PRYGBPRYGB", "YGBPRYGBPR", "BPRYGBPRYG"};

TEST_F(ItemsTest, PaymentFromStockThenFiveDiamonds) {
    data().item3Count = 1;
    data().diamond = 5;
    // The counts were written straight into the data, so the labels have to be refreshed before
    // they are checked.
    ui()->UpdateItemCount();
    EXPECT_TRUE(Shown("item3count"));
    EXPECT_FALSE(Shown("item3price"));
    PutBoard(kFull);
    Press("MainGamePanel", "UseItem3");
    EXPECT_EQ(data().item3Count, 0);
    EXPECT_FALSE(Shown("item3count"));
    EXPECT_EQ(Text("item3num"), "x0");
    EXPECT_TRUE(Shown("item3price"));
    Settle();
    Press("MainGamePanel", "UseItem3");  // stock 0, exactly 5 diamonds
    EXPECT_EQ(data().diamond, 0);
    Settle();
    const auto before = Rows(10);
    Press("MainGamePanel", "UseItem3");  // 4 diamonds or fewer: only the click
    EXPECT_EQ(data().diamond, 0);
    EXPECT_FALSE(GameManager::cubeIsMoving());
    EXPECT_EQ(Rows(10), before);
    EXPECT_EQ(Sounds().back(), "Audios/ui_click");
}

// Arming only asks whether the item could be paid for: with no stock, 4 diamonds refuse and 5 arm.
// The balance stays at 5, because the bomb is charged later.
TEST_F(ItemsTest, FourDiamondsAndNoStockCannotArm) {
    data().item1Count = 0;
    data().diamond = 4;
    Press("MainGamePanel", "UseItem1");
    EXPECT_FALSE(GameManager::isUsingItem1());
    data().diamond = 5;
    Press("MainGamePanel", "UseItem1");
    EXPECT_TRUE(GameManager::isUsingItem1());
    EXPECT_TRUE(Shown("item1using"));
    EXPECT_EQ(data().diamond, 5);  // paid only on the confirming tap
}

TEST_F(ItemsTest, BombNeedsASecondTapOnTheMarkedBlock) {
    PutBoard(kFull);
    const int stock = data().item1Count;
    Press("MainGamePanel", "UseItem1");
    TapAndRun(5, 5);
    EXPECT_TRUE(Shown("item1popup"));
    EXPECT_EQ(driver->Handle("state")["item"]["block"], nlohmann::json::array({5, 5}));
    TapAndRun(2, 3);  // another block moves the marker, pays nothing
    EXPECT_EQ(data().item1Count, stock);
    // The x follows the column as 70 * column - 315, so column 3 gives 210 - 315 = -105.
    EXPECT_EQ(Text("item1pos"), "-105,-271,0");
    TapAndRun(2, 3);  // the marked block again: pay and clear
    EXPECT_EQ(data().item1Count, stock - 1);
    EXPECT_FALSE(GameManager::isUsingItem1());
    EXPECT_FALSE(Shown("item1popup"));
    EXPECT_TRUE(GameManager::cubeIsMoving());
    Settle();
    // A bomb away from the edges takes a 3 by 3 square: 100 - 9 = 91 blocks remain.
    EXPECT_EQ(cm()->AllCubeList.size(), 91u);
}

TEST_F(ItemsTest, BombAreas) {
    struct Case {
        int row, column;
        size_t cleared;
    };
    // The 3 by 3 square is cut off at the board's edges: 9 blocks inside, 2 by 2 = 4 in a corner,
    // 2 by 3 = 6 along a side.
    for (const Case& c : {Case{5, 5, 9}, Case{0, 0, 4}, Case{9, 9, 4}, Case{0, 5, 6}, Case{4, 0, 6}}) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        PutBoard(kFull);
        // Called directly, so neither arming nor payment plays a part. The level's board has
        // already shrunk when the call returns, which is why it is counted before Settle.
        cm()->Bomb(At(c.row, c.column));
        EXPECT_EQ(100u - static_cast<size_t>(gm()->level->value().board.size()), c.cleared);
        EXPECT_EQ(Sounds().front(), "Audios/item1");
        Settle();
    }
    // A block at the top of its column and one standing alone.
    PutBoard({"R", "GB", "YPR"});
    cm()->Bomb(At(2, 0));
    EXPECT_EQ(gm()->level->value().board.size(), 6 - 3);  // (2,0), (1,0), (1,1)
    Settle();
    PutBoard({"RG"});
    cm()->Bomb(At(0, 0));
    EXPECT_EQ(gm()->level->value().board.size(), 0);
    EXPECT_TRUE(Effects("BonusPopUp").empty());  // fewer than three: no tip
}

TEST_F(ItemsTest, BombTipTotalsPerBlockWithPurpleDoubled) {
    PutBoard({"RRR", "RPR", "RRR"});
    const int before = gm()->gameStatus->currentScore;
    cm()->Bomb(At(1, 1));
    auto tips = Effects("BonusPopUp");
    ASSERT_EQ(tips.size(), 1u);
    // Nine blocks: 5 + 15 + ... + 85 = 405; the Purple one in the middle is destroyed fifth and
    // scores its 45 twice. The tip says what the score then gets.
    EXPECT_EQ(tips[0]->GetComponent<BonusPopup>()->operator[]("score").Get(), "9连消 +450分");
    // The tip is there at once, but the score is compared only after three seconds have run.
    Advance(3);
    EXPECT_EQ(gm()->gameStatus->currentScore - before, 450);
}

TEST_F(ItemsTest, AnyItemButtonDisarms) {
    Press("MainGamePanel", "UseItem1");
    ASSERT_TRUE(GameManager::isUsingItem1());
    // With one item armed, another item's button does not start its own action: no shuffle begins,
    // so no cube moves.
    Press("MainGamePanel", "UseItem3");  // only disarms the bomb
    EXPECT_FALSE(GameManager::isUsingItem1());
    EXPECT_FALSE(GameManager::cubeIsMoving());
    EXPECT_FALSE(Shown("item1using"));
    Press("MainGamePanel", "UseItem2");
    Press("MainGamePanel", "UseItem2");
    EXPECT_FALSE(GameManager::isUsingItem2());
}

TEST_F(ItemsTest, SelectorStaysBetweenColumnsTwoAndSeven) {
    PutBoard(kFull);
    Press("MainGamePanel", "UseItem2");
    // The x is 70 * column - 315 with the column held to 2..7: columns 0 and 1 both give -175,
    // column 4 gives -35, and 8 and 9 both give 175.
    const std::pair<int, float> cases[] = {{0, 70 * 2 - 315}, {1, 70 * 2 - 315}, {4, 70 * 4 - 315}, {8, 70 * 7 - 315}, {9, 70 * 7 - 315}};
    for (auto [column, x] : cases) {
        TapAndRun(3, column);
        const std::string pos = Text("colorselectpos");
        EXPECT_EQ(std::stof(pos.substr(0, pos.find(','))), x) << column;
        // The four other colours, ascending.
        const int own = At(3, column)->color;
        std::vector<int> offered;
        // The last character of the label is the colour's number; colours run from 1 to 5, so one
        // digit is enough.
        for (int i = 1; i <= 4; ++i) offered.push_back(Text("cube" + std::to_string(i) + "color").back() - '0');
        std::vector<int> expected;
        for (int c = 1; c <= 5; ++c)
            if (c != own) expected.push_back(c);
        EXPECT_EQ(offered, expected);
    }
}

TEST_F(ItemsTest, ColourSwitchRecoloursHalfASecondLaterOnce) {
    PutBoard(kFull);
    data().item2Count = 1;
    // With the only switch in stock spent by the first choice, a wrongly accepted second one would
    // have to show up as missing diamonds.
    data().diamond = 100;
    Press("MainGamePanel", "UseItem2");
    TapAndRun(0, 0);
    const int own = At(0, 0)->color;
    // The list counts from 0 and the button's argument from 1, so colors[1] belongs to "2".
    const int chosen = ui()->colors[1];  // the second offered colour
    ASSERT_NE(chosen, own);
    Press("MainGamePanel", "SelectColor", "2");
    EXPECT_EQ(data().item2Count, 0);
    EXPECT_TRUE(GameManager::cubeIsMoving());
    ASSERT_EQ(Effects("Effect_SwitchColor").size(), 1u);
    // A second choice during the switch neither charges nor starts another one.
    Press("MainGamePanel", "SelectColor", "4");
    EXPECT_EQ(data().diamond, 100);
    EXPECT_EQ(Effects("Effect_SwitchColor").size(), 1u);
    Advance(0.4);
    EXPECT_EQ(At(0, 0)->color, own);
    Advance(0.1);
    EXPECT_EQ(At(0, 0)->color, chosen);
    // The block's own colour, its record and its sprite have to change together.
    EXPECT_EQ(At(0, 0)->cubeData.color, chosen);
    EXPECT_EQ(At(0, 0)->bg->spriteName, "cube" + std::to_string(chosen));
    EXPECT_FALSE(GameManager::cubeIsMoving());
    EXPECT_FALSE(GameManager::isUsingItem2());
    EXPECT_NEAR(cm()->promptStartTime, scene().time(), 0.02);  // the hint counts from the recolouring
}

TEST_F(ItemsTest, ShuffleKeepsColoursHeightsAndRecords) {
    PutBoard({"R", "GB", "YPRG", "BBGYP", "RYGBPRYGBR"});
    std::map<int, int> colours;
    std::vector<size_t> heights;
    for (Cube* c : cm()->AllCubeList) ++colours[c->color];
    // Heights are taken from left to right, skipping empty columns; this board gives 5, 4, 3, 3, 2
    // and then five times 1.
    for (int col = 0; col < 10; ++col)
        if (size_t h = Height(col)) heights.push_back(h);
    Press("MainGamePanel", "UseItem3");
    EXPECT_TRUE(Shown("item3using"));
    Advance(3);
    ASSERT_FALSE(GameManager::cubeIsMoving());
    EXPECT_FALSE(Shown("item3using"));
    std::map<int, int> after;
    for (Cube* c : cm()->AllCubeList) {
        ++after[c->color];
        // Colours may trade places, but each block's record must agree with its own colour, row
        // and column, and the block must rest exactly on that cell.
        EXPECT_EQ(c->cubeData, (CubeData{c->color, c->row, c->column}));
        EXPECT_EQ(c->gameObject()->localPosition, Cube::RestingPosition(c->row, c->column));
    }
    EXPECT_EQ(after, colours);
    std::vector<size_t> newHeights;
    for (int col = 0; col < 10; ++col)
        if (size_t h = Height(col)) newHeights.push_back(h);
    EXPECT_EQ(newHeights, heights);
    EXPECT_TRUE(gm()->level->value().board == cm()->ShownBoard());  // the blocks show the level's board
    EXPECT_TRUE(rules::HasMove(cm()->ShownBoard()));
    int shuffles = 0;
    for (auto& s : Sounds()) shuffles += s == "Audios/item3";
    EXPECT_EQ(shuffles, 1);  // the sound plays once, however many passes it took
}

TEST_F(ItemsTest, ShuffleRepeatsUntilAMoveExistsAndHoldsTheBoardUntilItEnds) {
    // Two reds among four blocks: many arrangements have no move, so passes repeat; they are
    // made at once, and no frame of the shuffle lets a second press act.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // Every seed boots the game anew, so the steps from the menu to a settled game are
        // repeated here. The reds can take six pairs of places and touch in three, so several
        // seeds make repeated passes likely.
        Boot(seed);
        Press("MainMenuPanel", "NewGame");
        Advance(0.3);
        Settle();
        PutBoard({"RGBR"});
        Press("MainGamePanel", "UseItem3");
        // Read after the first press, so it already includes that charge; the presses in the loop
        // must not lower it.
        const int stock = gm()->gameData.item3Count;
        const double start = scene().time();
        // The time limit ends the loop if the shuffle never finishes, which works only because
        // both branches let scene time run on.
        while (Shown("item3using") && scene().time() - start < 5) {
            EXPECT_TRUE(GameManager::cubeIsMoving());
            if (scene().time() - start < 0.3) Press("MainGamePanel", "UseItem3");  // refused
            else Frames(1);
        }
        // The shuffle lasts half a second whatever number of passes the seed needed.
        EXPECT_NEAR(scene().time() - start, 0.5, 0.05);
        EXPECT_EQ(gm()->gameData.item3Count, stock);  // charged once
        EXPECT_FALSE(GameManager::cubeIsMoving());
        EXPECT_TRUE(rules::HasMove(cm()->ShownBoard()));
    }
}

TEST_F(ItemsTest, ShuffleOfAnImpossibleBoardEndsTheLevel) {
    // Five blocks of five different colours can never form a pair, so repeating passes would not
    // end; the shuffle has to give up.
    PutBoard({"RGBYP"});
    Press("MainGamePanel", "UseItem3");
    Advance(1);
    EXPECT_FALSE(GameManager::cubeIsMoving());
    EXPECT_TRUE(GameManager::gameOver());  // swept and settled like a dead board
    EXPECT_FALSE(Shown("item3using"));
    EXPECT_NE(std::find(log.begin(), log.end(), "shuffle: no arrangement has a move"), log.end());
}

TEST(RandomListTest, PermutesAndLeavesTheInputAlone) {
    fw::Random r(3);
    EXPECT_TRUE(Tools::RandomList(std::vector<int>{}, r).empty());
    EXPECT_EQ(Tools::RandomList(std::vector<int>{7}, r), std::vector<int>{7});
    const std::vector<int> in{1, 2, 3, 4, 5};
    std::map<std::vector<int>, int> seen;
    // Five values have 5! = 120 orders, so 1200 draws average ten for each. The fixed seed makes
    // the result the same on every run.
    for (int i = 0; i < 1200; ++i) {
        auto out = Tools::RandomList(in, r);
        auto sorted = out;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, in);
        ++seen[out];
    }
    EXPECT_EQ(in, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(seen.size(), 120u);  // every order of five turns up
}

}  // namespace
