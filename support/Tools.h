// Pure helpers: block and group scores, level targets, and the symbol-font number texts.
#pragma once
#include <string>
#include <vector>

class Cube;

class Tools {
public:
    static int CalcScore(int index, bool doubled);
    static int CalcTotalScore(const std::vector<Cube*>& list);
    static int CalcBombTotalScore(const std::vector<Cube*>& list);
    static int CalcTargetScoreByLevel(int level);

    static std::string ParseDiamondNumberToBitmap(int diamond);
    static std::string ParseLevelNumberToBitmap(int level);
    static std::string ParseTargetScoreNumberToBitmap(int score);
    static std::string ParseScoreNumberToBitmap(int score);
};
