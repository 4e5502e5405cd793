#include "support/Tools.h"

#include <algorithm>
#include <limits>

int Tools::CalcScore(int index, bool doubled) { return (10 * index + 5) * (doubled ? 2 : 1); }

int Tools::CalcTotalScore(const std::vector<int>& colours) {
    const int n = static_cast<int>(colours.size());
    int total = 0;
    for (int i = 0; i < n; ++i) total += 10 * i + 5;
    return !colours.empty() && colours.front() == kPurple ? total * 2 : total;
}

int Tools::CalcBombTotalScore(const std::vector<int>& colours) {
    int total = 0;
    for (int i = 0; i < static_cast<int>(colours.size()); ++i) total += CalcScore(i, colours[i] == kPurple);
    return total;
}

int Tools::CalcTargetScoreByLevel(int level) {
    if (level <= 1) return 1000;
    if (level == 2) return 2500;
    // In 64 bits: past level 14560 the target no longer fits an int, and then no score reaches it.
    const long long l = std::min(level, 100000);
    const long long target = 2000 * l - 1500 + 20 * ((l - 2) * (l - 3) / 2);
    return static_cast<int>(std::min<long long>(target, std::numeric_limits<int>::max()));
}

int Tools::AddCapped(int value, int add, int cap) {
    const long long sum = static_cast<long long>(value) + add;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), cap));
}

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
std::string Tools::ParseTargetScoreNumberToBitmap(int score) { return "g" + Glyphs("1_", score) + "s"; }
std::string Tools::ParseScoreNumberToBitmap(int score) { return Glyphs("1_", score); }
