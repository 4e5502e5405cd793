// The items, one row each: what the item flow, payment, the HUD badges, the gifts, the texts and
// the headless driver read about an item. The in-game template's item buttons are numbered like
// the rows ("UseItem1", keys "item1num"...); each row names the move the rules make of it.
#pragma once
#include <array>
#include <string>

#include "audio/Audio_Type_Enum.h"
#include "board/LevelRules.h"
#include "game/GameData.h"

// How an item takes its target: none (it acts at once), a block chosen twice (the second choice
// confirms), or a block and then a colour for it.
enum class Targeting { None, Block, BlockThenColour };

struct ItemInfo {
    int number;                  // 1-based, as in the template's handler and key names
    const char* name;            // for logs and the driver
    const char* nameKey;         // its name in the text tables
    int GameData::*stock;        // the count in the saved record
    int price;                   // diamonds when the stock is empty
    Targeting targeting;         // armed first and paid when its target is confirmed, or at once
    Audio_Type_Enum sound;       // played when it acts
    rules::Move::Kind move;      // what the rules make of it
    std::string Key(const char* part) const { return "item" + std::to_string(number) + part; }
    bool needsTarget() const { return targeting != Targeting::None; }
};

inline constexpr std::array<ItemInfo, 3> kItems{{
    {1, "bomb", "item.bomb", &GameData::item1Count, 5, Targeting::Block, Audio_Type_Enum::Audio_Type_Item1, rules::Move::Kind::Bomb},
    {2, "colour switch", "item.colour_switch", &GameData::item2Count, 5, Targeting::BlockThenColour, Audio_Type_Enum::Audio_Type_Item2,
     rules::Move::Kind::SwitchColour},
    {3, "shuffle", "item.shuffle", &GameData::item3Count, 5, Targeting::None, Audio_Type_Enum::Audio_Type_Item3, rules::Move::Kind::Shuffle},
}};
inline constexpr int kItemCount = static_cast<int>(kItems.size());

// The row of item `n` (1-based), or null.
inline const ItemInfo* Item(int n) { return n >= 1 && n <= kItemCount ? &kItems[static_cast<size_t>(n - 1)] : nullptr; }
// How the armed item (by number; 0 for none) takes its target.
inline Targeting TargetingOf(int n) { return Item(n) ? Item(n)->targeting : Targeting::None; }
// The row whose move is `kind`, or null.
inline const ItemInfo* ItemOf(rules::Move::Kind kind) {
    for (const ItemInfo& item : kItems)
        if (item.move == kind) return &item;
    return nullptr;
}
