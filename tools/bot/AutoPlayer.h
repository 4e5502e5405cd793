// A player made of rules: looks at the driver's `state` and answers with the driver commands a
// person might give next (tap the largest group, now and then an item, a pause, a revive, the
// menu). It knows the game only through the driver, so it keeps working while the game changes.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class AutoPlayer {
public:
    struct Options {
        double itemChance = 0.03;   // per decision in play: arm one of the three items
        double pauseChance = 0.005; // per decision in play: open the pause popup
        double continueChance = 0.7;
        double reviveChance = 0.4, restartChance = 0.3;  // else back to the menu
    };

    explicit AutoPlayer(uint32_t seed) : rng_(seed) {}
    AutoPlayer(uint32_t seed, Options o) : options_(o), rng_(seed) {}

    // The commands for this moment (often none: let time run).
    std::vector<std::string> Decide(const nlohmann::json& state);

    // The largest group of two or more on a `state` board (rows top first), as "ROW COLUMN" of
    // one of its blocks, and its size; size 0 when no group is left.
    static std::pair<std::string, int> LargestGroup(const nlohmann::json& board);

    // What the last decision was about, for the log of a run.
    const std::string& lastIntent() const { return intent_; }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    std::string AnyBlock(const nlohmann::json& board);

    Options options_;
    std::mt19937 rng_;
    std::string intent_;
};
