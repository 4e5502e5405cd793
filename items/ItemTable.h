// The items, one row each: what the item flow, payment, the HUD badges, the gifts and the
// headless driver read about an item. The in-game template's item buttons are numbered like
// the rows ("UseItem1", keys "item1num"...), and each row's handler is the item's action.
#pragma once
#include <array>
#include <string>

#include "audio/Audio_Type_Enum.h"
#include "board/CubeManager.h"
#include "game/GameData.h"

struct ItemInfo {
    int number;                  // 1-based, as in the template's handler and key names
    const char* name;            // for logs and the driver
    int GameData::*stock;        // the count in the saved record
    int price;                   // diamonds when the stock is empty
    bool needsTarget;            // armed first, paid when its block is confirmed
    Audio_Type_Enum sound;       // played when it acts
    fw::Sequence (CubeManager::*act)();  // what an item without a target does, at once
    std::string Key(const char* part) const { return "item" + std::to_string(number) + part; }
};

inline constexpr std::array<ItemInfo, 3> kItems{{
    {1, "bomb", &GameData::item1Count, 5, true, Audio_Type_Enum::Audio_Type_Item1, nullptr},
    {2, "colour switch", &GameData::item2Count, 5, true, Audio_Type_Enum::Audio_Type_Item2, nullptr},
    {3, "shuffle", &GameData::item3Count, 5, false, Audio_Type_Enum::Audio_Type_Item3, &CubeManager::Random},
}};
inline constexpr int kItemCount = static_cast<int>(kItems.size());

// Each item's name in the text tables, in the rows' order (as the gifts and the advert name them).
inline constexpr std::array<const char*, kItemCount> kItemNameKeys{"item.bomb", "item.colour_switch", "item.shuffle"};

// The row of item `n` (1-based), or null.
inline const ItemInfo* Item(int n) { return n >= 1 && n <= kItemCount ? &kItems[n - 1] : nullptr; }
