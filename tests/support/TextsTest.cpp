// The text tables: one per language with the same keys, each key used, the language chosen from
// the system or the player's stored choice, and every label following a switch at once.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../common/GameFixture.h"
#include "platform/core/TextTable.h"
#include "support/Texts.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error. Binary mode hands the bytes
// over unchanged.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// (No <regex>: g++ 12 warns inside it in the sanitized build.)
std::set<std::string> Placeholders(const std::string& text) {
    // A set, so order and repeats do not count: "甲{0}乙{1}" and "A {1} then {0}" both give {0} and
    // {1}, and a translation may reorder its arguments.
    std::set<std::string> out;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        // Only digits may stand between the braces: the first non-digit after the opening one has
        // to be the closing one. "{12}" is taken, "{}" and "{x}" are not.
        if (close != std::string::npos && close > open + 1 &&
            text.find_first_not_of("0123456789", open + 1) == close)
            out.insert(text.substr(open, close - open + 1));
    }
    return out;
}

// Every "@key" in the text (a key has a dot and only lowercase letters, digits, _ and .).
void NamedKeys(const std::string& text, std::set<std::string>& out) {
    // The quote is part of the search, so an @ in the middle of a string is not taken for a key.
    for (size_t at = text.find("\"@"); at != std::string::npos; at = text.find("\"@", at + 1)) {
        const size_t end = text.find('"', at + 2);
        // With no closing quote left, no later "@key" can follow either, so the scan may end.
        if (end == std::string::npos) break;
        const std::string key = text.substr(at + 2, end - at - 2);
        // The shape filter keeps out other strings that start with @: one without a dot, or with a
        // capital letter or a space, is no key.
        if (!key.empty() && key.find('.') != std::string::npos &&
            key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.") == std::string::npos)
            out.insert(key);
    }
}

using TextsTest = GameFixture;

TEST_F(TextsTest, EveryLanguageHasEveryKeyWithTheSamePlaceholders) {
    const fw::TextTable& texts = scene().texts();
    const auto* zh = texts.Table("zh");
    const auto* en = texts.Table("en");
    ASSERT_TRUE(zh && en);
    // Guards the loops below, which would pass without checking anything if the tables were empty.
    EXPECT_GT(zh->size(), 30u);
    for (const auto* table : {zh, en})
        for (const auto& [key, text] : *table) {
            // Each table is compared with the other one, so a key missing on either side is found.
            const auto* other = table == zh ? en : zh;
            // This has to be an ASSERT: at(key) below throws when the other table lacks the key.
            ASSERT_TRUE(other->count(key)) << key << " is in one table only";
            EXPECT_FALSE(text.empty()) << key;
            EXPECT_EQ(Placeholders(text), Placeholders(other->at(key))) << key;
        }
}

TEST_F(TextsTest, EveryKeyIsUsedAndEveryUsedKeyExists) {
    // Templates name keys as "@key"; code as "@key", Tr("key") or a named key constant.
    std::string all;
    std::set<std::string> named;
    for (const char* dir : {"assets/UIPrefabs", "assets/Pools", "assets/Scene", "ads", "app", "board", "game", "items",
                            "presentation", "screens", "support"}) {
        const fs::path root = fs::path(CUBEFALL_SOURCE_DIR) / dir;
        // A listed directory that does not exist is skipped, so its keys then count as unused.
        if (!fs::exists(root)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            const std::string text = ReadAll(e.path());
            // The files are joined into one string, so a key counts as used wherever it stands.
            // NamedKeys gathers the opposite direction, from the files to the tables.
            all += text;
            NamedKeys(text, named);
        }
    }
    // One table is enough here, because the test above holds both to the same keys.
    const auto* zh = scene().texts().Table("zh");
    // The key is searched with its quotes, so a longer key that merely begins with it does not
    // count as a use.
    for (const auto& entry : *zh)
        EXPECT_TRUE(all.find("\"" + entry.first + "\"") != std::string::npos || all.find("\"@" + entry.first + "\"") != std::string::npos)
            << entry.first << " is in the tables but nothing shows it";
    for (const std::string& key : named) EXPECT_TRUE(zh->count(key)) << "@" << key << " is shown but in no table";
}

TEST(LanguageChoice, FromTheSystemsPreferences) {
    // The first preferred language the game speaks wins: {"fr-FR", "zh-CN"} passes over French and
    // gives "zh". Region, encoding and letter case do not matter, and a list with no match, or an
    // empty one, gives "en".
    const struct {
        std::vector<std::string> preferred;
        std::string language;
    } cases[] = {
        {{"zh-CN"}, "zh"},          {{"zh_TW.UTF-8"}, "zh"}, {{"en-GB", "zh-CN"}, "en"},
        {{"fr-FR", "zh-CN"}, "zh"}, {{"de-DE"}, "en"},       {{}, "en"},
        {{"ZH"}, "zh"},             {{""}, "en"},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageFor(c.preferred), c.language) << c.preferred.size();
}

TEST(LanguageChoice, FromTheEnvironment) {
    const struct {
        const char *lcAll, *lang, *language;
        std::string expected;
    } cases[] = {
        {nullptr, "zh_CN.UTF-8", nullptr, "zh"},
        {"en_US.UTF-8", "zh_CN.UTF-8", nullptr, "en"},  // LC_ALL goes first
        {nullptr, "en_US.UTF-8", "zh_CN:en", "zh"},     // then the LANGUAGE list
        {nullptr, "C.UTF-8", "zh_CN", "en"},            // but not with the C locale
        {nullptr, nullptr, nullptr, "en"},
    };
    for (const auto& c : cases) {
        // A null value removes the variable instead of setting it to "". LC_MESSAGES is removed in
        // every case, so a value from the machine running the test cannot decide the result.
        auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", nullptr);
        set("LANG", c.lang);
        set("LANGUAGE", c.language);
        EXPECT_EQ(LanguageFromEnvironment(), c.expected) << (c.lang ? c.lang : "-");
    }
    // The environment belongs to the whole process and outlives this test, so it is left in one
    // fixed state for those that follow.
    unsetenv("LC_ALL");
    unsetenv("LANGUAGE");
    setenv("LANG", "C.UTF-8", 1);
}

TEST_F(TextsTest, TheDriverSpeaksChineseAndListsTheLabelsOfEachScreen) {
    auto state = driver->Handle("state");
    EXPECT_EQ(state["lang"], "zh");
    auto labels = driver->Handle("labels");
    ASSERT_TRUE(labels["ok"].get<bool>()) << labels.dump();
    const auto& menu = labels["labels"]["MainMenuPanel"];
    EXPECT_NE(std::find(menu.begin(), menu.end(), "新游戏"), menu.end()) << menu.dump();

    // Starts the game again with English as the system's language; the checks above ran on the
    // fixture's own start, which is Chinese.
    Boot(7, nullptr, "en");
    EXPECT_EQ(driver->Handle("state")["lang"], "en");
    // The answer is held in a local because the reference below points into it.
    const auto answer = driver->Handle("labels");
    const auto& english = answer["labels"]["MainMenuPanel"];
    EXPECT_NE(std::find(english.begin(), english.end(), "New game"), english.end()) << english.dump();
    // Resolve returns an unknown "@key" as it stands, so an @ in a label means a key that was
    // never turned into text.
    for (const auto& text : english) EXPECT_EQ(text.get<std::string>().find('@'), std::string::npos) << text;
}

TEST_F(TextsTest, ThePausePopupSwitchesTheLanguageAndTheChoiceIsKept) {
    auto settings = std::make_unique<fw::MemorySettings>();
    // Boot takes over the settings, so the plain pointer is fetched before the move. It is last
    // used before the next Boot replaces that game.
    fw::MemorySettings* kept = settings.get();
    Boot(7, std::move(settings));
    Press("MainMenuPanel", "NewGame");
    Advance(2);
    Press("MainGamePanel", "Pause");
    Advance(0.5);
    EXPECT_EQ(Text("PausePopup", "sound").empty(), false);
    // Asks the driver anew on each call, so the check after the switch sees the labels as they are
    // then.
    auto labels = [&] { return driver->Handle("labels")["labels"]["PausePopup"]; };
    EXPECT_NE(labels().dump().find("继续游戏"), std::string::npos);
    Press("PausePopup", "ChangeLanguage");
    EXPECT_EQ(driver->Handle("state")["lang"], "en");
    EXPECT_NE(labels().dump().find("Resume"), std::string::npos) << labels().dump();
    EXPECT_EQ(kept->GetString(kLanguageKey, ""), "en");
    // Shown again at the next start, over the system's language.
    auto again = std::make_unique<fw::MemorySettings>();
    again->SetString(kLanguageKey, "en");
    Boot(7, std::move(again));
    EXPECT_EQ(driver->Handle("state")["lang"], "en");
    // A stored value the game does not speak is passed over.
    auto odd = std::make_unique<fw::MemorySettings>();
    // The game must come up in Chinese, just as it does with no stored choice.
    odd->SetString(kLanguageKey, "xx");
    Boot(7, std::move(odd));
    EXPECT_EQ(driver->Handle("state")["lang"], "zh");
}

TEST(TextTable, LooksUpFallsBackAndFills) {
    fw::TextTable t;
    t.Load("zh", R"({"a": "甲{0}乙{1}", "b": "只有中文"})", "zh");
    t.Load("en", R"({"a": "A {1} then {0}"})", "en");
    EXPECT_TRUE(t.SetLanguage("en"));
    // A refused language leaves the current one in place: the next line still formats in English.
    EXPECT_FALSE(t.SetLanguage("fr"));
    // Arguments go by number, not by position: {1} takes "y" and {0} takes "x".
    EXPECT_EQ(t.Format("a", {"x", "y"}), "A y then x");
    EXPECT_EQ(t.Get("b"), "只有中文");        // missing in English: the Chinese text
    EXPECT_EQ(t.Get("nope"), "nope");        // missing everywhere: the key
    EXPECT_EQ(t.Resolve("@nope"), "@nope");  // a label shows what it was given
    EXPECT_EQ(t.Resolve("plain"), "plain");
    // {9} has no argument and becomes nothing, while {x} is no numbered placeholder and stays as
    // written.
    EXPECT_EQ(fw::TextTable::Fill("{0}{9}{x}", {"1"}), "1{x}");
    // The top level must be an object, and in the next case each value must be a string; otherwise
    // Load throws.
    EXPECT_THROW(t.Load("de", "[1]", "de.json"), std::runtime_error);
    EXPECT_THROW(t.Load("de", R"({"a": 3})", "de.json"), std::runtime_error);
}

}  // namespace
