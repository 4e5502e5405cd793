// The game in progress: level, running score and target, grade, level-end reward, and the
// class-wide score and diamond events, which carry new totals.
#pragma once
#include <vector>

#include "board/BoardRules.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

class GameStatus : public fw::Component {
public:
    static inline fw::Event<int> UpdateScoreEvent;
    static inline fw::Event<int> UpdateDiamondEvent;

    int currentLevel = 0;
    int currentScore = 0;  // as the display shows it: stars still flying have not landed in it
    int originalScore = 0;
    int targetScore = 0;
    int currentGrade = 0;
    int lastGrade = -1;
    int gameOverReward = 0;

    void NewGame();
    void NextLevel();
    void Reborn();
    void AddScore(int score);
    void ReceiveDiamond(int diamond);
    void UseDiamond(int diamond);
    // The level-end reward as the game-over popup counts it down (the level's own is its value's).
    static constexpr int kLevelReward = rules::kLevelReward;

    // Colour-distribution constants, by grade (and by `special` for the spread).
    static constexpr int minCubeCount[6] = {14, 14, 16, 15, 15, 17};
    static constexpr int maxCubeCount[6] = {26, 26, 25, 25, 25, 24};
    static constexpr int floatCubeCount[2] = {3, 2};
    static constexpr float cubeRate[6] = {0.f, -0.1f, -0.2f, 0.1f, 0.1f, -0.2f};
    static constexpr float cubeCorrectionRate = -0.2f;
    static constexpr int correctionRateLevel = 30;

    // The colour table of the grade held now: five lists (min, max, two draws, rest).
    const std::vector<std::vector<int>>& colourTable() const { return cubeColorList; }
    int tableLoop() const { return loop; }
    int tableSpecial() const { return special; }
    int levelInGrade() const { return level; }

private:
    void StartGame();
    void CalcCubeDistribution();
    std::vector<int> DrawCounts(int target, int spread);

    int loop = 0;
    int level = 0;
    int special = 0;
    std::vector<std::vector<int>> cubeColorList;
};
