// Pure helpers: block and group scores, level targets, and the symbol-font number texts.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Random.h"

class Tools {
public:
    static int CalcScore(int index, bool doubled);
    // Groups by their blocks' colour numbers, in the order they are destroyed.
    static int CalcTotalScore(const std::vector<int>& colours);
    static int CalcBombTotalScore(const std::vector<int>& colours);
    static constexpr int kPurple = 5;  // its blocks score double
    static int CalcTargetScoreByLevel(int level);
    // value + add, stopping at cap: grants and scores never pass what a saved record may hold.
    static int AddCapped(int value, int add, int cap);

    static std::string ParseDiamondNumberToBitmap(int diamond);
    static std::string ParseLevelNumberToBitmap(int level);
    static std::string ParseTargetScoreNumberToBitmap(int score);
    static std::string ParseScoreNumberToBitmap(int score);

    // A new list with the elements in random order; the input stays as it is.
    template <class T>
    static std::vector<T> RandomList(const std::vector<T>& inputList, fw::Random& random) {
        std::vector<T> work = inputList, result;
        result.reserve(work.size());
        while (!work.empty()) {
            const T taken = work[static_cast<size_t>(random.Range(0, static_cast<int>(work.size())))];
            work.erase(std::find(work.begin(), work.end(), taken));
            result.push_back(taken);
        }
        return result;
    }
};
