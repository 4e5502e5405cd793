/*
 * Loads the text tables, completes them with item lists and picks the language they are shown in.
 * LoadTexts comes first: it fills the scene's tables, which Tr and the language functions then
 * read. The choice of language lives in the scene and, when it is to be remembered, in its
 * settings.
 */
#include "support/Texts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "game/Grants.h"
#include "game/ItemTable.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/core/Template.h"
#include "platform/core/TextTable.h"

// Without a current scene the key itself comes back and `args` go unused.
std::string Tr(const std::string& key, const std::vector<std::string>& args) {
    fw::Scene* scene = fw::Scene::Current();
    if (!scene) return key;
    return scene->texts().Format(key, args);
}

std::string LanguageFor(const std::vector<std::string>& preferred) {
    for (const std::string& tag : preferred) {
        std::string base;
        for (char ch : tag) {
            // Only the leading letters count: "en_GB.UTF-8" stops at "_" and gives "en". The cast
            // is needed because isalpha is undefined for negative char values.
            if (!std::isalpha(static_cast<unsigned char>(ch))) break;
            base += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        if (std::find(kLanguages.begin(), kLanguages.end(), base) != kLanguages.end()) return base;
    }
    return "en";
}

std::string LanguageFromEnvironment() {
    // The locale is the first of these that is set, as for the C library's messages.
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // Returns before LANGUAGE is read; the prefix test also catches forms such as "C.UTF-8".
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "en";
    // LANGUAGE, a list by preference, goes before the locale (but not with the plain C locale).
    std::vector<std::string> preferred;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string cur;
        for (const char* p = list;; ++p) {
            // The closing zero ends an entry just as ":" does, so the last one is kept too; empty
            // entries are dropped.
            if (*p == ':' || *p == 0) {
                if (!cur.empty()) preferred.push_back(cur);
                cur.clear();
                if (!*p) break;
            } else {
                cur += *p;
            }
        }
    }
    // Last in line, so it decides only when no entry of LANGUAGE is spoken: "fr:zh" with the
    // locale "en_US" gives "zh".
    preferred.push_back(locale);
    return LanguageFor(preferred);
}

std::string ListItems(const std::map<std::string, std::string>& table, const std::array<int, kItemCount>& counts,
                      const ItemListStyle& style) {
    // A key the table lacks stands for itself.
    auto text = [&table](const std::string& key) {
        auto it = table.find(key);
        return it == table.end() ? key : it->second;
    };
    std::vector<std::string> names, one;
    int same = -1;
    for (const ItemInfo& item : kItems) {
        // Item numbers start at 1, the array at 0.
        const int n = counts[static_cast<size_t>(item.number - 1)];
        if (n <= 0) continue;
        names.push_back(text(item.nameKey));
        one.push_back(fw::TextTable::Fill(text(style.item), {names.back(), std::to_string(n)}));
        // The count shared so far: -1 before the first item, -2 once two differ. Counts 3, 3 keep
        // 3; 3, 5 turn to -2 and stay there, since n is above 0 here.
        same = same == -1 || same == n ? n : -2;
    }
    auto join = [](const std::vector<std::string>& parts, const std::string& gap) {
        std::string out;
        for (size_t i = 0; i < parts.size(); ++i) out += (i ? gap : "") + parts[i];
        return out;
    };
    // The short form needs at least two items with one count. `each` is tested first because a
    // null pointer must not become a std::string.
    if (style.each && names.size() > 1 && same > 0)
        return fw::TextTable::Fill(text(style.each), {join(names, text(style.joint)), std::to_string(same)});
    return join(one, text(style.gap));
}

// The texts that list items are composed from the item table and the grants in every language,
// so an item added to the table is named wherever the game lists items.
void ComposeItemTexts(fw::TextTable& texts) {
    for (const std::string& lang : kLanguages) {
        const auto* table = texts.Table(lang);
        if (!table) continue;
        const auto items = [&](const Grant& g, const ItemListStyle& style) { return ListItems(*table, g.items, style); };
        // `table` belongs to this language, so item names and patterns come from the same one.
        const std::string welcome = table->count("menu.first_reward") ? table->at("menu.first_reward") : "{0}";
        // The loaded text is the pattern and its filled form replaces it under the same key;
        // `welcome` is a copy, taken before that.
        texts.Set(lang, "menu.first_reward", fw::TextTable::Fill(welcome, {items(Grants::kWelcome, kItemList)}));
        texts.Set(lang, "gift.all_items", items(Grants::kRevive, kItemList));
        texts.Set(lang, "gift.bomb_shuffle", items(Grants::kGift, kItemRow));
        texts.Set(lang, "ad.items", items(Grants::kAdvert, kAdvertItems));
    }
}

void LoadTexts(fw::Scene& scene) {
    for (const std::string& lang : kLanguages) {
        const std::string path = "Texts/" + lang + ".json";
        std::string text;
        if (!scene.resources().ReadText(path, text))
            throw std::runtime_error("no text table " + scene.resources().FullPath(path));
        scene.texts().Load(lang, text, scene.resources().FullPath(path));
    }
    // Has to follow the loop, as languages without a loaded table are skipped there.
    ComposeItemTexts(scene.texts());
    scene.texts().SetFallback(kLanguages.front());
    // Starts in the first language; a stored choice has to be applied afterwards through
    // ShowLanguage.
    scene.SetLanguage(kLanguages.front());
}

bool ShowLanguage(fw::Scene& scene, const std::string& language, bool remember) {
    if (!scene.SetLanguage(language)) return false;
    // Reached only once the scene has accepted the language, so a refused one is not stored.
    // Without settings the change still holds for this run.
    if (remember && scene.settings) scene.settings->SetString(kLanguageKey, language);
    return true;
}

std::string StoredLanguage(const fw::Scene& scene) {
    if (!scene.settings || !scene.settings->HasKey(kLanguageKey)) return {};
    const std::string lang = scene.settings->GetString(kLanguageKey, "");
    // A stored value is checked against the text tables, so one they do not know counts as no
    // choice.
    return scene.texts().Has(lang) ? lang : std::string();
}

std::string NextLanguage(const fw::Scene& scene) {
    auto it = std::find(kLanguages.begin(), kLanguages.end(), scene.texts().language());
    // Wraps round: "zh" gives "en", "en" gives "zh". The first test keeps the end iterator from
    // being advanced.
    if (it == kLanguages.end() || ++it == kLanguages.end()) return kLanguages.front();
    return *it;
}
