// Glyph texts, score formulas and targets.
#include <gtest/gtest.h>

#include "support/Tools.h"

// Each digit becomes a glyph name, "1_" or "2_" plus the digit, and the names are joined without a
// separator: 45 is "1_4" and "1_5", so "1_41_5". Targets also get "g" in front and "s" behind,
// levels an "l" in front.
TEST(ToolsTest, GlyphTexts) {
    EXPECT_EQ(Tools::ParseScoreNumberToBitmap(0), "1_0");
    EXPECT_EQ(Tools::ParseScoreNumberToBitmap(45), "1_41_5");
    EXPECT_EQ(Tools::ParseTargetScoreNumberToBitmap(0), "g1_0s");
    EXPECT_EQ(Tools::ParseTargetScoreNumberToBitmap(1000), "g1_11_01_01_0s");
    EXPECT_EQ(Tools::ParseLevelNumberToBitmap(1), "l2_1");
    EXPECT_EQ(Tools::ParseLevelNumberToBitmap(12), "l2_12_2");
    EXPECT_EQ(Tools::ParseDiamondNumberToBitmap(120), "2_12_22_0");
    EXPECT_EQ(Tools::ParseDiamondNumberToBitmap(200), "2_22_02_0");
}

TEST(ToolsTest, ScoresAndTargets) {
    EXPECT_EQ(Tools::CalcScore(0, false), 5);
    EXPECT_EQ(Tools::CalcScore(3, true), 70);
    // From level 2 on these follow 2000 * n - 1500 + 20 * ((n - 2) * (n - 3) / 2); level 1 has its
    // own value, 1000.
    const std::pair<int, int> targets[] = {{1, 1000},   {2, 2500},   {3, 4500},   {4, 6520},   {5, 8560},  {10, 19060},
                                           {30, 66060}, {31, 68620}, {50, 121060}, {100, 293560}};
    for (auto [level, target] : targets) EXPECT_EQ(Tools::CalcTargetScoreByLevel(level), target) << level;
    // Every level a record may hold has a positive target; past the int range it stays at the top.
    EXPECT_EQ(Tools::CalcTargetScoreByLevel(10000), 2000 * 10000 - 1500 + 20 * (9998 * 9997 / 2));
    // The formula would give 2148619720 here, just above the int range.
    EXPECT_EQ(Tools::CalcTargetScoreByLevel(14561), 2147483647);
    EXPECT_EQ(Tools::CalcTargetScoreByLevel(2147483647), 2147483647);
}

TEST(ToolsTest, AddCappedStopsAtTheCap) {
    EXPECT_EQ(Tools::AddCapped(5, 10, 100), 15);
    EXPECT_EQ(Tools::AddCapped(95, 10, 100), 100);
    // A plain int sum would overflow here before it could be compared with the cap.
    EXPECT_EQ(Tools::AddCapped(2147483647, 10, 2147483647), 2147483647);
    EXPECT_EQ(Tools::AddCapped(7, -3, 100), 4);
}
