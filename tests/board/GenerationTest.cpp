// Generated boards: exact colour counts, the uniform first block, and the neighbour tendency.
#include <array>

#include "../common/GameFixture.h"

namespace {

// The two-neighbour redraw chance for the controller's tendencies; 0 where no neighbour objects.
float Redraw(int c, int left, int below) {
    float p = 0;
    return rules::TwoNeighbourRedraw(c, left, below, GameManager::Instance()->cubeColorRandomList, p) ? p : 0.f;
}

class GenerationTest : public GameFixture {
protected:
    void Generate(std::array<int, 5> counts, float tendency) {
        cm()->Reset();
        gm()->cubeColorList = counts;
        gm()->cubeColorRandomList.fill(tendency);
        GameManager::newGame = true;
        gm()->StartSequence(cm()->InitCubeList());
        Advance(0.3);
        ASSERT_EQ(cm()->AllCubeList.size(), 100u);
    }
    std::array<int, 5> Counts() const {
        std::array<int, 5> n{};
        for (Cube* c : cm()->AllCubeList) ++n[c->color - 1];
        return n;
    }
    // Pairs of edge neighbours with the same colour.
    int EqualPairs() const {
        int grid[10][10];
        for (Cube* c : cm()->AllCubeList) grid[c->row][c->column] = c->color;
        int pairs = 0;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) pairs += (c < 9 && grid[r][c] == grid[r][c + 1]) + (r < 9 && grid[r][c] == grid[r + 1][c]);
        return pairs;
    }
};

TEST_F(GenerationTest, BoardHoldsExactlyTheGivenCounts) {
    const std::array<int, 5> tables[] = {{20, 20, 20, 20, 20}, {14, 26, 19, 21, 20}, {17, 24, 22, 18, 19}};
    for (float t : {0.f, -0.6f, 0.1f, -1.2f}) {
        for (const auto& counts : tables) {
            Generate(counts, t);
            // The uniform first block also takes from its colour's count, so the totals hold.
            EXPECT_EQ(Counts(), counts);
            for (int left : gm()->cubeColorList) EXPECT_EQ(left, 0);
        }
    }
}

TEST_F(GenerationTest, FirstBlockIsUniform) {
    std::array<int, 5> first{};
    for (int i = 0; i < 300; ++i) {
        Generate({60, 10, 10, 10, 10}, 0);
        ++first[cm()->AllCubeList[0]->color - 1];
    }
    for (int n : first) {
        EXPECT_GT(n, 35);  // 60 expected each; weighted draws would give about 180 reds
        EXPECT_LT(n, 85);
    }
}

TEST_F(GenerationTest, TendencyClustersOrScatters) {
    auto mean = [&](float t) {
        int total = 0;
        for (int i = 0; i < 150; ++i) {
            Generate({20, 20, 20, 20, 20}, t);
            total += EqualPairs();
        }
        return total / 150.0;
    };
    const double neutral = mean(0), mild = mean(0.1f), clustered = mean(0.5f), scattered = mean(-0.2f), strong = mean(-0.8f);
    // 180 neighbour pairs at 1/5 chance each: about 36 equal pairs on a neutral board.
    EXPECT_NEAR(neutral, 36, 3);
    EXPECT_GT(mild, neutral + 0.5);  // grades 3 and 4
    EXPECT_GT(clustered, neutral + 5);
    EXPECT_LT(scattered, neutral - 3);
    EXPECT_LT(strong, scattered - 5);
}

TEST_F(GenerationTest, TwoNeighbourRedrawTable) {
    struct Case {
        float t;
        int c, left, below;
        float p;
    };
    // One shared tendency, as levels use: equal to both, to one, or to none.
    for (const Case& k : {Case{-0.5f, 1, 1, 1, 0.75f}, Case{-0.5f, 1, 1, 2, 0.5f}, Case{-0.5f, 1, 2, 1, 0.5f},
                          Case{-0.5f, 1, 2, 3, 0.f}, Case{0.3f, 1, 2, 3, 0.51f}, Case{0.3f, 1, 1, 2, 0.f},
                          Case{0.3f, 1, 2, 1, 0.f}, Case{0.3f, 1, 1, 1, 0.f}, Case{0.f, 1, 1, 1, 0.f},
                          Case{-1.2f, 1, 1, 2, 1.2f}, Case{-1.2f, 1, 1, 1, 0.96f}}) {
        gm()->cubeColorRandomList.fill(k.t);
        EXPECT_NEAR(Redraw(k.c, k.left, k.below), k.p, 1e-5)
            << "t " << k.t << " c " << k.c << " left " << k.left << " below " << k.below;
    }
    // Mixed tendencies: a single objection counts only when the other neighbour's tendency is
    // negative; next to a neutral neighbour the pick stands.
    gm()->cubeColorRandomList = {-0.4f, 0.3f, 0.3f, -0.2f, 0.f};
    EXPECT_NEAR(Redraw(1, 1, 2), 0.3f + 0.4f - 0.12f, 1e-6);  // both object
    EXPECT_NEAR(Redraw(1, 1, 4), 0.4f, 1e-6);  // left objects, below negative and different
    EXPECT_NEAR(Redraw(3, 1, 2), 0.3f, 1e-6);  // below objects, left negative and different
    EXPECT_NEAR(Redraw(1, 1, 5), 0.f, 1e-6);   // left objects, below neutral
    EXPECT_NEAR(Redraw(1, 2, 4), 0.3f, 1e-6);  // left positive and different, below negative and different
}

TEST_F(GenerationTest, RedrawRateMeasuredOnASingleRow) {
    // Row 0 with t < 0: a pick equal to its left neighbour is redrawn with probability |t|.
    // With two colours at 50/50 the chance that two neighbours match is 0.5 * (1 - |t| / 2).
    int equal = 0, pairs = 0;
    for (int i = 0; i < 300; ++i) {
        Generate({50, 50, 0, 0, 0}, -0.6f);
        for (int c = 1; c < 10; ++c) {
            equal += cm()->AllCubeList[c]->color == cm()->AllCubeList[c - 1]->color;
            ++pairs;
        }
    }
    // Counts deplete as the board fills, so allow a few points either way.
    EXPECT_NEAR(static_cast<double>(equal) / pairs, 0.5 * (1 - 0.3), 0.05);
}

}  // namespace
