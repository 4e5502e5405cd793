// The game in progress: level, running score and target, grade, level-end reward, and the
// class-wide score and diamond events, which carry new totals.
#pragma once
#include "platform/core/Event.h"
#include "platform/core/Object.h"

class GameStatus : public fw::Component {
public:
    static inline fw::Event<int> UpdateScoreEvent;
    static inline fw::Event<int> UpdateDiamondEvent;

    int currentLevel = 0;
    int currentScore = 0;
    int originalScore = 0;
    int targetScore = 0;
    int currentGrade = 0;
    int lastGrade = -1;
    int gameOverReward = 0;

    void AddScore(int score);
    void ReceiveDiamond(int diamond);
    void UseDiamond(int diamond);
};
