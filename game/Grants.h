// Every grant of diamonds and items the game hands out, in one table, and the one way they
// reach the player's record.
#pragma once
#include <array>

#include "game/ItemTable.h"

struct Grant {
    int diamonds = 0;
    std::array<int, kItemCount> items{};  // by item number, from 1
};

namespace Grants {
inline constexpr Grant kWelcome{0, {10, 10, 10}};  // the first main menu of each run
inline constexpr Grant kGift{200, {10, 0, 10}};     // a gift popup's video: no colour switch
inline constexpr Grant kRevive{0, {10, 10, 10}};    // the lost level's gift, before its revive
inline constexpr Grant kAdvert{0, {1, 1, 1}};       // the main menu's advert
}  // namespace Grants

// Adds the grant to the record, each count stopping at its bound; diamonds arrive through the
// game state (its event updates every label), and an open in-game screen shows the new counts.
void GrantToPlayer(const Grant& grant);
