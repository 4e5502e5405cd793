/*
 * Passes score questions on to the board's rules and spells numbers as symbol-font text; it keeps
 * no state.
 */
#include "support/Tools.h"

#include "board/LevelRules.h"

// The formulas are the rules' own; these are the names the screens know them by.
int Tools::CalcScore(int index, bool doubled) { return rules::BlockPoints(index, doubled ? rules::kPurple : 1); }

// Only the size and the first block's colour count, so the group should be of one colour.
int Tools::CalcTotalScore(const std::vector<int>& colours) {
    return rules::GroupValue(static_cast<int>(colours.size()), colours.empty() ? 0 : colours.front());
}

// Unlike CalcTotalScore, each block scores by its own colour and position, so colours may be mixed
// and their order matters.
int Tools::CalcBombTotalScore(const std::vector<int>& colours) {
    int total = 0;
    for (int i = 0; i < static_cast<int>(colours.size()); ++i) total += rules::BlockPoints(i, colours[static_cast<size_t>(i)]);
    return total;
}

int Tools::CalcTargetScoreByLevel(int level) { return rules::TargetFor(level); }

int Tools::AddCapped(int value, int add, int cap) { return rules::AddCapped(value, add, cap); }

// The prefix goes before each character: 120 with "2_" gives "2_12_22_0".
static std::string Glyphs(const char* prefix, int n) {
    std::string out;
    for (char ch : std::to_string(n)) {
        out += prefix;
        out += ch;
    }
    return out;
}

std::string Tools::ParseDiamondNumberToBitmap(int diamond) { return Glyphs("2_", diamond); }
std::string Tools::ParseLevelNumberToBitmap(int level) { return "l" + Glyphs("2_", level); }
// 45 becomes "g1_41_5s".
std::string Tools::ParseTargetScoreNumberToBitmap(int score) { return "g" + Glyphs("1_", score) + "s"; }
std::string Tools::ParseScoreNumberToBitmap(int score) { return Glyphs("1_", score); }
