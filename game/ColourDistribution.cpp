// How many blocks of each colour a level's board holds, and how they tend to cluster:
// one table of five count lists per grade of five levels.
#include "game/GameManager.h"
#include "game/GameStatus.h"
#include "platform/core/Random.h"

std::vector<int> GameStatus::DrawCounts(int target, int spread) {
    // Five draws whose average lies within half a block of the target.
    for (;;) {
        std::vector<int> counts;
        int sum = 0;
        for (int i = 0; i < 5; ++i) {
            counts.push_back(Rand().Range(target - spread, target + spread));
            sum += counts.back();
        }
        const float average = static_cast<float>(sum) / 5.f;
        if (average >= target - 0.5f && average <= target + 0.5f) return counts;
    }
}

void GameStatus::CalcCubeDistribution() {
    const int a = currentLevel - 1;
    const int g = currentGrade;
    level = (a % correctionRateLevel) % 5;
    if (lastGrade == -1 || lastGrade != g) {
        lastGrade = g;
        loop = a / correctionRateLevel;
        special = (g == 2 || g == 5) ? 1 : 0;
        const int s = floatCubeCount[special];
        const std::vector<int> mins = DrawCounts(minCubeCount[g], s);
        const std::vector<int> maxs = DrawCounts(maxCubeCount[g], s);
        cubeColorList.assign(5, {});
        for (int k = 0; k < 5; ++k) cubeColorList[k] = {mins[k], maxs[k]};
        for (auto& list : cubeColorList) {
            const int lo = list[0], hi = list[1];
            for (;;) {
                const int r1 = Rand().Range(lo, hi + 1);
                const int r2 = Rand().Range(lo, hi + 1);
                const int rest = 100 - lo - hi - r1 - r2;
                if (rest >= lo && rest <= hi) {
                    list.insert(list.end(), {r1, r2, rest});
                    break;
                }
            }
        }
    }
    GameManager* gm = GameManager::Instance();
    for (int i = 0; i < 5; ++i) gm->cubeColorList[i] = cubeColorList[level][i];
    const float tendency = cubeRate[g] + cubeCorrectionRate * static_cast<float>(loop);
    gm->cubeColorRandomList.fill(tendency);
}
