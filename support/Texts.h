// The game's texts in the player's language, and how that language is chosen and kept.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/ItemTable.h"

namespace fw {
class Scene;
class TextTable;
}

// The languages the game speaks, the first being the one whose texts stand when a key is missing.
inline const std::vector<std::string> kLanguages = {"zh", "en"};
// The stored settings' key of the player's choice.
inline const std::string kLanguageKey = "lang";

// The text of `key` in the language shown, with "{0}", "{1}", ... filled from `args`.
std::string Tr(const std::string& key, const std::vector<std::string>& args = {});

// The first of the preferred languages ("zh-CN", "en_GB.UTF-8", ...) the game speaks; English
// when none is ("C", "POSIX", "fr-FR" or nothing at all).
std::string LanguageFor(const std::vector<std::string>& preferred);
// From the desktop's environment: LC_ALL, then LC_MESSAGES, then LANG, then LANGUAGE's list.
std::string LanguageFromEnvironment();

// How a text lists items: the keys of one item ("{0} x{1}") and of the gap between two; and,
// where all share one count, of the names' joint and the whole ("{0} x{1} each"), or null.
struct ItemListStyle {
    const char* item;
    const char* gap;
    const char* each;
    const char* joint;
};
inline constexpr ItemListStyle kItemList{"items.item", "items.gap", "items.each", "items.and"};
inline constexpr ItemListStyle kItemRow{"items.item", "items.gap", nullptr, nullptr};
inline constexpr ItemListStyle kAdvertItems{"ad.item", "ad.gap", nullptr, nullptr};
// The items of `counts` (by item number) in `table`'s language and `style`; items with no count
// are left out.
std::string ListItems(const std::map<std::string, std::string>& table, const std::array<int, kItemCount>& counts,
                      const ItemListStyle& style);

// Adds to every loaded table the texts that list items (the gifts', the welcome's, the advert's),
// composed from the item table and the grants; the loading does it.
void ComposeItemTexts(fw::TextTable& texts);

// Loads every table (Texts/<lang>.json) from the scene's resources; throws naming a missing or
// damaged table, as the game cannot show its screens without them.
void LoadTexts(fw::Scene& scene);
// Shows `language`; with `remember` the choice is stored for the next start. False for a
// language the game does not speak.
bool ShowLanguage(fw::Scene& scene, const std::string& language, bool remember);
// The stored choice, if it names a language the game speaks; else empty.
std::string StoredLanguage(const fw::Scene& scene);
// The language after the one shown, for the switch in the pause popup.
std::string NextLanguage(const fw::Scene& scene);
