// Every text of every language fits the label that shows it, at a size still easy to read,
// and the game's font has each of its characters.
#include <gtest/gtest.h>

#include "support/Texts.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "app/DataDir.h"
#include "platform/core/Template.h"
#include "platform/core/TextTable.h"
#include "platform/gles2/BakedFont.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Below this share of its size a text is too small to read on a phone.
constexpr float kSmallest = 0.6f;

struct Shown {
    std::string where;  // template and node
    std::string key;
    std::vector<std::string> args;
    float fontSize = 32, maxWidth = 0;
};

void CollectLabels(const json& node, const std::string& where, std::vector<Shown>& out) {
    ASSERT_TRUE(node.is_object()) << where << ": " << node.dump().substr(0, 200);
    const std::string here = where + "/" + node.value("name", std::string("?"));
    for (const json& c : node.value("components", json::array())) {
        if (c.value("type", "") != "Label") continue;
        const std::string text = c.value("text", "");
        if (text.size() > 1 && text[0] == '@')
            out.push_back({here, text.substr(1), {}, c.value("fontSize", 32.f), c.value("maxWidth", 0.f)});
    }
    for (const json& ch : node.value("children", json::array())) CollectLabels(ch, here, out);
}

// A label the code fills from the table: its template node, the key and the widest arguments.
const json* NodeAt(const json& root, const std::string& path) {
    const json* n = &root;
    size_t at = 0;
    while (at < path.size()) {
        const size_t slash = path.find('/', at);
        const std::string name = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        const json* next = nullptr;
        if (n->contains("children"))
            for (const json& ch : n->at("children"))
                if (ch.value("name", "") == name) next = &ch;
        if (!next) return nullptr;
        n = next;
        at = slash == std::string::npos ? path.size() : slash + 1;
    }
    return n;
}

class TextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = FindDataDir();
        ASSERT_FALSE(data.empty());
        std::string err;
        ASSERT_TRUE(font.Load(ReadAll(data + "/font.json"), &err)) << err;
        for (const std::string& lang : kLanguages) texts.Load(lang, ReadAll(data + "/Texts/" + lang + ".json"), lang);
        ComposeItemTexts(texts);
        resources.SetRoot(data);
    }
    std::vector<Shown> AllShown() {
        std::vector<Shown> out;
        for (const char* dir : {"UIPrefabs", "Pools", "Scene"})
            for (const auto& e : fs::recursive_directory_iterator(fs::path(data) / dir)) {
                if (e.path().extension() != ".json") continue;
                std::string path = fs::relative(e.path(), data).replace_extension("").string();
                CollectLabels(resources.Expand(path, json::object()), path, out);
            }
        // Labels whose template text is empty and which the code fills.
        const struct {
            const char* path;
            const char* node;
            const char* key;
            std::vector<std::string> args;
        } filled[] = {
            {"Pools/BonusPopUp", "label", "combo.tip", {"100", "50500"}},
            {"UIPrefabs/Popup/AdPopup", "panel/content", "ad.items", {}},
            {"UIPrefabs/Popup/AdPopup", "panel/content", "ad.revive", {}},
        };
        for (const auto& f : filled) {
            const json root = resources.Expand(f.path, json::object());
            const json* node = NodeAt(root, f.node);
            EXPECT_TRUE(node) << f.path << " has no " << f.node;
            if (!node) continue;
            for (const json& c : node->value("components", json::array()))
                if (c.value("type", "") == "Label")
                    out.push_back({std::string(f.path) + "/" + f.node, f.key, f.args, c.value("fontSize", 32.f), c.value("maxWidth", 0.f)});
        }
        // The save notice is made in code: 30 units on a 660-wide bar.
        for (const char* key : {"save.not_saving", "save.other_instance", "save.saving_again", "save.lock_unusable", "save.refused"})
            out.push_back({"SaveNotice", key, {}, 30, 630});
        for (const char* key : {"save.kept_aside", "save.partly_kept"})
            out.push_back({"SaveNotice", key, {"settings.json.damaged-1798236972-2"}, 30, 630});
        // The value of the group under the aim (presentation/BoardCursor.cpp): a board of purple.
        out.push_back({"BoardCursor", "board.group_value", {"100000"}, 32, 150});
        return out;
    }
    std::string data;
    fw::BakedFont font;
    fw::TextTable texts;
    fw::Resources resources;
};

TEST_F(TextFitTest, EveryTextOfEveryLanguageFitsItsLabel) {
    const std::vector<Shown> shown = AllShown();
    ASSERT_GT(shown.size(), 30u);
    for (const std::string& lang : kLanguages) {
        ASSERT_TRUE(texts.SetLanguage(lang));
        for (const Shown& s : shown) {
            SCOPED_TRACE(std::string(lang) + " " + s.where + " @" + s.key);
            ASSERT_TRUE(texts.Find(s.key)) << "no text";
            const std::string text = texts.Format(s.key, s.args);
            EXPECT_GT(s.maxWidth, 0) << "a label that shows a table's text says how wide it may be";
            float widest = 0;
            std::u32string line;
            for (char32_t cp : fw::BakedFont::DecodeUtf8(text + "\n")) {
                if (cp != U'\n') {
                    if (cp != U' ') {
                        EXPECT_TRUE(font.Find(cp)) << "the font lacks U+" << std::hex << uint32_t(cp);
                    }
                    line.push_back(cp);
                    continue;
                }
                widest = std::max(widest, font.MeasureWidth(line, s.fontSize));
                line.clear();
            }
            // The label shrinks a wider text to its room; it must stay readable there.
            if (s.maxWidth > 0 && widest > s.maxWidth) {
                EXPECT_GE(s.maxWidth / widest, kSmallest) << "\"" << text << "\" is " << widest << " wide for " << s.maxWidth;
            }
        }
    }
}

}  // namespace
