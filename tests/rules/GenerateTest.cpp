// Board generation: the colour counts it consumes, the uniform first block, the two-neighbour
// table, and every random draw in its place (boards recorded from the game's own generation).
#include <gtest/gtest.h>

#include <cmath>

#include "BoardPictures.h"
#include "board/BoardRules.h"

namespace {

using namespace rules;

std::array<float, 5> All(float t) { return {t, t, t, t, t}; }

// What the view draws for each new block, right after it is placed: the x it drops in from and
// its delay. The game has always made these two draws between two blocks' colour draws.
void DropInDraws(fw::Random& random) {
    random.Range(0, 630);
    random.Range(0.f, 0.05f);
}

// Generation told step by step as the rules are written, drawing from its own source.
// `drawAtZero`: a neighbour that objects costs a fraction draw even when the chance comes out 0
// (false is how the game generated before: levels at tendency -2.0 came out different).
std::vector<int> Reference(std::array<int, 5> counts, const std::array<float, 5>& tendency, fw::Random& random,
                           bool drawAtZero, bool dropIn) {
    std::vector<int> colour;  // by creation order
    auto t = [&](int c) { return tendency[static_cast<size_t>(c - 1)]; };
    auto pick = [&] {
        const int drawn = random.Range(1, 100 - static_cast<int>(colour.size()) + 1);
        int sum = 0;
        for (int c = 0; c < 5; ++c)
            if ((sum += counts[static_cast<size_t>(c)]) >= drawn) return c + 1;
        return 1;
    };
    auto withChance = [&](float p) { return random.Range(0.f, 1.f) <= p; };
    // A neighbour of colour n objects to c when its tendency is negative and c equals it, or
    // positive and c differs.
    auto objects = [&](int n, int c) { return (t(n) < 0 && c == n) || (t(n) > 0 && c != n); };
    auto place = [&](int c) {
        colour.push_back(c);
        --counts[static_cast<size_t>(c - 1)];
        if (dropIn) DropInDraws(random);
    };
    place(random.Range(1, 6));
    for (int i = 1; i < 100; ++i) {
        int c = pick();
        if (i < 10) {
            // Row 0: the left neighbour, judged by the picked colour's own tendency.
            const int l = colour[static_cast<size_t>(i - 1)];
            if ((t(c) < 0 && c == l) || (t(c) > 0 && c != l))
                if (withChance(std::fabs(t(c)))) c = pick();
        } else if (i % 10 == 0) {
            const int b = colour[static_cast<size_t>(i - 10)];
            if (objects(b, c) && withChance(std::fabs(t(b)))) c = pick();
        } else {
            const int l = colour[static_cast<size_t>(i - 1)], b = colour[static_cast<size_t>(i - 10)];
            const float v = std::fabs(t(l)), u = std::fabs(t(b));
            // Both object, or one does and the other's tendency is negative (the table's rows).
            float p = 0;
            bool test = true;
            if (objects(l, c) && objects(b, c)) p = u + v - u * v;
            else if (objects(l, c) && t(b) < 0 && c != b) p = v;
            else if (objects(b, c) && t(l) < 0 && c != l) p = u;
            else test = false;
            if (test && (drawAtZero || p != 0) && withChance(p)) c = pick();
        }
        place(c);
    }
    return colour;
}

std::vector<int> Colours(const Board& board) {
    std::vector<int> out;
    for (const Block& b : board) out.push_back(b.color);
    return out;
}

TEST(Generate, ConsumesTheCountsAndHoldsExactlyThem) {
    const std::array<int, 5> tables[] = {{20, 20, 20, 20, 20}, {14, 26, 19, 21, 20}, {1, 1, 1, 1, 96}, {17, 24, 22, 18, 19}};
    fw::Random random(3);
    for (float t : {0.f, 0.3f, -0.6f, -1.2f, -2.0f})
        for (const auto& given : tables) {
            std::array<int, 5> counts = given;
            const Board board = Generate(counts, All(t), random);
            ASSERT_EQ(board.size(), 100);
            std::array<int, 5> held{};
            for (const Block& b : board) ++held[static_cast<size_t>(b.color - 1)];
            EXPECT_EQ(held, given) << "t " << t;  // the uniform first block takes from its count too
            EXPECT_EQ(counts, (std::array<int, 5>{})) << "t " << t;
        }
}

TEST(Generate, FillsRowByRowFromTheBottomLeft) {
    fw::Random random(1);
    std::array<int, 5> counts{20, 20, 20, 20, 20};
    int seen = 0;
    const Board board = Generate(counts, All(0), random, [&](const Block& b) {
        EXPECT_EQ(b.id, seen + 1);
        EXPECT_EQ(b.cell(), (Cell{seen / 10, seen % 10}));
        ++seen;
    });
    EXPECT_EQ(seen, 100);
    for (int i = 0; i < 100; ++i) {
        const Block& b = board[i];
        EXPECT_EQ(b.id, i + 1);
        EXPECT_EQ(b.cell(), (Cell{i / 10, i % 10}));
        EXPECT_EQ(b.originalRow, b.row);
        EXPECT_EQ(b.originalColumn, b.column);
    }
    EXPECT_EQ(board.listedColumns(), 10);
}

TEST(Generate, FirstBlockIsUniformNotWeighted) {
    std::array<int, 5> first{};
    fw::Random random(17);
    for (int i = 0; i < 1000; ++i) {
        std::array<int, 5> counts{96, 1, 1, 1, 1};
        ++first[static_cast<size_t>(Generate(counts, All(0), random)[0].color - 1)];
    }
    for (int n : first) {  // 200 expected each; weighted draws would give about 960 reds
        EXPECT_GT(n, 150);
        EXPECT_LT(n, 250);
    }
}

// Boards the game's own generation made before the rules took it over (seed, counts, tendency,
// top row first), with what the source drew next.
struct Recorded {
    uint32_t seed;
    std::array<int, 5> counts;
    float tendency;
    std::initializer_list<std::string> board;
    int next;  // Range(0, 1000000) right after
};
const Recorded kRecorded[] = {
    {2026, {20, 20, 20, 20, 20}, 0.3f,
     {"YYGGBBBPPG", "PGPRBRGPPP", "RYYPGPRYBB", "BYBBPRGRGP", "RGBRRBGGPR", "YYBBPRGRGR", "GYRBPBPYPY", "BBGYYRYGGY",
      "GYYRBRGYPP", "RBGYRYPBPR"},
     108540},
    {2026, {20, 20, 20, 20, 20}, -0.6f,
     {"BRBPGRYRYP", "RGYBRPRGRB", "PRPGRBYBYB", "BRYPYPBPGG", "GPRGRYGBYP", "PYBPBPRGPB", "GBPYPBGRGY", "YGBYBYPYGR",
      "GYYPRPYGRG", "RBRRYGPBBG"},
     951381},
    {77, {14, 26, 19, 21, 20}, -1.2f,
     {"BBYYPBYBYG", "GYBGBRPGPB", "RGPYPPYPYG", "BYBGPBPYGP", "GRYGBYYBBY", "GRYGRPYBPB", "RYPGYGBRYP", "PGYPRBYPRY",
      "YRGRYRGBPG", "RBBYPRBYPG"},
     767526},
    {9, {17, 24, 22, 18, 19}, 0.f,
     {"RRBPYPBYPG", "PGGGBBGBYY", "RGPRRPGRPP", "RGRRBYYYGY", "PGRPYYBPPP", "YGYPGGGGBP", "GBBPGGBRRR", "YYBRRYBBGY",
      "YPGYYBBBPY", "RYGYYBYRPG"},
     482787},
};
// At tendency -2.0 the two-neighbour chance of a pick equal to both comes out 0, and the game
// drew no fraction for it; the rules draw one, so from the first such pick on the boards differ.
const Recorded kRecordedAtMinusTwo = {5, {20, 20, 20, 20, 20}, -2.0f,
                                      {"RGYRRGYRYP", "PPGPYBPRGY", "YBBRBRBGGP", "RGRBRGPBYP", "BRBGGPRRPB", "YGPRYGBYBP",
                                       "BPGPBPRPGB", "PYPYRYGBYY", "GBRBGRGPGY", "YRYPBGRYYB"},
                                      420163};

Board GenerateWithDropIns(const Recorded& r, fw::Random& random) {
    std::array<int, 5> counts = r.counts;
    return Generate(counts, All(r.tendency), random, [&](const Block&) { DropInDraws(random); });
}

TEST(Generate, MakesTheGamesDrawsInTheGamesOrder) {
    for (const Recorded& r : kRecorded) {
        fw::Random random(r.seed);
        const Board board = GenerateWithDropIns(r, random);
        EXPECT_EQ(PictureOf(board), Rows(r.board)) << "seed " << r.seed << " t " << r.tendency;
        EXPECT_EQ(random.Range(0, 1000000), r.next) << "seed " << r.seed << " t " << r.tendency;
        // And the reference tells the same story, so it can stand in for the game below.
        fw::Random again(r.seed);
        EXPECT_EQ(Reference(r.counts, All(r.tendency), again, false, true), Colours(board));
    }
}

TEST(Generate, DrawsTheFractionWhenTheChanceComesOutZero) {
    const Recorded& r = kRecordedAtMinusTwo;
    fw::Random old(r.seed);
    const std::vector<int> before = Reference(r.counts, All(r.tendency), old, false, true);
    EXPECT_EQ(before, Colours(BoardOf(r.board))) << "the reference no longer tells the old generation";
    EXPECT_EQ(old.Range(0, 1000000), r.next);

    fw::Random random(r.seed), ref(r.seed);
    const Board board = GenerateWithDropIns(r, random);
    EXPECT_EQ(Colours(board), Reference(r.counts, All(r.tendency), ref, true, true));
    EXPECT_EQ(random.Range(0, 1000000), ref.Range(0, 1000000));
    EXPECT_NE(Colours(board), before) << "tendency -2.0 now draws where it did not";
}

TEST(Generate, MatchesTheReferenceDrawForDraw) {
    for (float t : {0.f, 0.1f, 0.5f, -0.2f, -0.8f, -1.2f, -1.5f, -2.0f, -2.5f})
        for (uint32_t seed : {1u, 2u, 3u, 40u, 500u}) {
            const std::array<int, 5> given{18, 22, 20, 21, 19};
            std::array<int, 5> counts = given;
            fw::Random random(seed), ref(seed);
            const Board board = Generate(counts, All(t), random);
            EXPECT_EQ(Colours(board), Reference(given, All(t), ref, true, false)) << "seed " << seed << " t " << t;
            EXPECT_EQ(random.Range(0, 1000000), ref.Range(0, 1000000)) << "seed " << seed << " t " << t;
        }
}

TEST(Generate, EachNeighbourByItsOwnColoursTendency) {
    // The game gives all colours one tendency; the rules take one per colour, and each
    // neighbour is judged by the tendency the rules name for it.
    const std::array<float, 5> mixed[] = {{-0.7f, 0.4f, 0, -0.3f, 0.9f}, {0.5f, -1.2f, -0.2f, 0.3f, 0}, {-2.0f, -2.0f, 0.6f, 0, -0.5f}};
    for (const auto& tendency : mixed)
        for (uint32_t seed : {6u, 7u, 8u, 9u}) {
            const std::array<int, 5> given{20, 20, 20, 20, 20};
            std::array<int, 5> counts = given;
            fw::Random random(seed), ref(seed);
            const Board board = Generate(counts, tendency, random);
            EXPECT_EQ(Colours(board), Reference(given, tendency, ref, true, false)) << "seed " << seed;
            EXPECT_EQ(random.Range(0, 1000000), ref.Range(0, 1000000)) << "seed " << seed;
        }
}

TEST(TwoNeighbourRedraw, TheTableAndNothingElse) {
    // Red (1) to the left with tendency tL, yellow (2) below with tB, unless both are red.
    struct Case {
        const char* what;
        float tL, tB;
        int c, left, below;
        bool redraw;
        float p;
    };
    const float v = 0.3f, u = 0.4f;
    const Case cases[] = {
        {"< 0 equal, < 0 equal", -v, -v, 1, 1, 1, true, v + v - v * v},
        {"< 0 equal, > 0 different", -v, u, 1, 1, 2, true, u + v - u * v},
        {"> 0 different, < 0 equal", v, -u, 2, 1, 2, true, u + v - u * v},
        {"> 0 different, > 0 different", v, u, 3, 1, 2, true, u + v - u * v},
        {"< 0 equal, < 0 different", -v, -u, 1, 1, 2, true, v},
        {"> 0 different, < 0 different", v, -u, 3, 1, 2, true, v},
        {"< 0 different, < 0 equal", -v, -u, 2, 1, 2, true, u},
        {"< 0 different, > 0 different", -v, u, 3, 1, 2, true, u},
        {"> 0 different, > 0 equal", v, u, 2, 1, 2, false, 0},
        {"> 0 equal, > 0 different", v, u, 1, 1, 2, false, 0},
        {"> 0 equal, < 0 different", v, -u, 1, 1, 2, false, 0},
        {"< 0 different, > 0 equal", -v, u, 2, 1, 2, false, 0},
        {"< 0 different, < 0 different", -v, -u, 3, 1, 2, false, 0},
        {"no tendency", 0, 0, 1, 1, 1, false, 0},
    };
    for (const Case& k : cases) {
        std::array<float, 5> tendency{};
        tendency[static_cast<size_t>(k.below - 1)] = k.tB;
        tendency[static_cast<size_t>(k.left - 1)] = k.tL;
        float p = -1;
        EXPECT_EQ(TwoNeighbourRedraw(k.c, k.left, k.below, tendency, p), k.redraw) << k.what;
        if (k.redraw) {
            EXPECT_FLOAT_EQ(p, k.p) << k.what;
        }
    }
    // One tendency for all: equal to both at -1.2 is 0.96, a single objection 1.2, unclamped;
    // at -2.0 equal to both is 0 and still a redraw test.
    float p = 0;
    EXPECT_TRUE(TwoNeighbourRedraw(1, 1, 1, All(-1.2f), p));
    EXPECT_NEAR(p, 0.96f, 1e-6);
    EXPECT_TRUE(TwoNeighbourRedraw(1, 1, 2, All(-1.2f), p));
    EXPECT_FLOAT_EQ(p, 1.2f);
    EXPECT_TRUE(TwoNeighbourRedraw(1, 1, 1, All(-2.0f), p));
    EXPECT_FLOAT_EQ(p, 0);
    EXPECT_FALSE(TwoNeighbourRedraw(1, 1, 2, All(0.5f), p));  // positive: one match never redraws
    EXPECT_TRUE(TwoNeighbourRedraw(1, 2, 3, All(0.5f), p));
    EXPECT_FLOAT_EQ(p, 0.75f);
}

}  // namespace
