/*
 * Turns one JSON snapshot of the game into the next driver commands, by fixed rules and weighted
 * random draws. Decide goes from the most pressing matter to the least: a waiting video, open
 * popups, the lost view, the menu, an armed item, and last a normal move on the board. The first
 * case that fits returns, so the order of the tests is the priority. Between calls only the random
 * generator and the last intent are kept; an armed item is followed up from what the snapshot
 * says.
 */
#include "tools/bot/AutoPlayer.h"

#include <algorithm>
#include <cstring>

#include "board/BoardRules.h"

using nlohmann::json;

namespace {

bool Has(const json& screens, const char* name) {
    return std::any_of(screens.begin(), screens.end(), [&](const json& s) { return s == name; });
}

}  // namespace

// The board of a `state`, read as the rules read a board; the group is the rules' own census.
std::pair<std::string, int> AutoPlayer::LargestGroup(const json& board) {
    // The JSON rows run from the top and the board's rows from the bottom, so row 0 is read from
    // the last string, index 9.
    Board b;
    int id = 0;
    for (int r = 0; r < 10; ++r) {
        const std::string row = board.at(9 - r).get<std::string>();
        for (int c = 0; c < 10 && c < static_cast<int>(row.size()); ++c) {
            // The place of the letter gives the colour: 'G' is at index 2, so its colour is 3.
            // Other characters leave the cell empty.
            const char* at = std::strchr("RYGBP", row[static_cast<size_t>(c)]);
            if (row[static_cast<size_t>(c)] != '.' && at) b.Add({static_cast<int>(at - "RYGBP") + 1, r, c, r, c, ++id});
        }
    }
    const CellList group = rules::HintGroup(b);
    if (group.empty()) return {"", 0};
    return {std::to_string(group.front().row) + " " + std::to_string(group.front().column), group.size()};
}

// Picks one occupied cell with equal chance for each and returns it as "ROW COLUMN", rows counted
// from the bottom; an empty board gives an empty string.
std::string AutoPlayer::AnyBlock(const json& board) {
    std::vector<std::string> cells;
    for (int i = 0; i < 10; ++i) {
        const std::string row = board.at(i).get<std::string>();
        for (int c = 0; c < 10 && c < static_cast<int>(row.size()); ++c)
            if (row[c] != '.') cells.push_back(std::to_string(9 - i) + " " + std::to_string(c));
    }
    if (cells.empty()) return {};
    // The bounds are inclusive, hence size() - 1, which would wrap around without the empty check
    // above.
    return cells[std::uniform_int_distribution<size_t>(0, cells.size() - 1)(rng_)];
}

std::vector<std::string> AutoPlayer::Decide(const json& state) {
    intent_.clear();
    // "host" may be absent and then counts as empty; the fields read with at() must be there, or
    // the call throws.
    for (const json& call : state.value("host", json::array()))
        if (call.get<std::string>().find("PlayRewardVideo") != std::string::npos) {
            intent_ = "watch the video";
            return {"report OnRewardVideoPlayed"};
        }
    const json& screens = state.at("screens");
    const json& flags = state.at("flags");
    if (Has(screens, "GiftPopup")) {
        intent_ = "gift";
        return {Chance(0.5) ? "press GiftPopup Purchase" : "press GiftPopup Close"};
    }
    if (Has(screens, "AdPopup")) {
        intent_ = "advert";
        return {Chance(0.5) ? "press AdPopup PlayAD" : "press AdPopup Close"};
    }
    if (Has(screens, "PausePopup")) {
        intent_ = "pause";
        if (Chance(0.2)) return {"press PausePopup ChangeSetting sound"};
        // Drawn only in the 0.8 left by the line above, so overall Close has 0.48 and BackToMenu
        // 0.32.
        return {Chance(0.6) ? "press PausePopup Close" : "press PausePopup BackToMenu"};
    }
    if (Has(screens, "GameOverPopup") && !flags.at("gameOver").get<bool>() && !flags.at("isGaming").get<bool>()) {
        // The lost view: the buttons show only there, so a press that fails just means "not yet".
        intent_ = "lost";
        if (Chance(options_.reviveChance)) return {"press GameOverPopup Reborn"};
        // Scaled up because it is reached only when the revive draw failed. With the defaults 0.3
        // / (1 - 0.4) is 0.5, and half of the remaining 0.6 is the wanted 0.3.
        if (Chance(options_.restartChance / (1 - options_.reviveChance))) return {"press GameOverPopup Restart"};
        return {"press GameOverPopup BackToMenu"};
    }
    if (Has(screens, "MainMenuPanel") && !flags.at("isGaming").get<bool>()) {
        intent_ = "menu";
        return {Chance(options_.continueChance) ? "press MainMenuPanel LoadGame" : "press MainMenuPanel NewGame"};
    }
    // Nothing can be tapped now; the empty answer lets time run, with the intent left empty.
    if (!flags.at("isGaming").get<bool>() || flags.at("cubeIsMoving").get<bool>() || flags.at("gameOver").get<bool>())
        return {};
    const json& board = state.at("board");
    const json& item = state.at("item");
    const int armed = item.at("armed").get<int>();
    if (armed == 1) {
        intent_ = "bomb";
        // A second tap on the chosen block sets it off.
        if (!item.at("block").is_null())
            return {"tap " + std::to_string(item["block"][0].get<int>()) + " " + std::to_string(item["block"][1].get<int>())};
        const std::string b = AnyBlock(board);
        return b.empty() ? std::vector<std::string>{} : std::vector<std::string>{"tap " + b};
    }
    if (armed == 2) {
        intent_ = "switch";
        // The second step: a block was chosen by an earlier tap, so the colour is next.
        if (!item.at("block").is_null()) return {"press MainGamePanel SelectColor"};
        const std::string b = AnyBlock(board);
        return b.empty() ? std::vector<std::string>{} : std::vector<std::string>{"tap " + b};
    }
    if (Chance(options_.pauseChance)) {
        intent_ = "pause";
        return {"press MainGamePanel Pause"};
    }
    if (Chance(options_.itemChance)) {
        intent_ = "item";
        return {"press MainGamePanel UseItem" + std::to_string(std::uniform_int_distribution<int>(1, 3)(rng_))};
    }
    const auto [at, size] = LargestGroup(board);
    // The intent stays empty here too, as no command is given.
    if (size < 2) return {};
    intent_ = "clear";
    return {"tap " + at};
}
