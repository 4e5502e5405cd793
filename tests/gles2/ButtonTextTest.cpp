// The buttons of one screen show their texts at one size at which every one of them fits in
// every language (none shrinks on its own to fit its room), and no text of any screen is drawn
// smaller than 12 pixels in the default 450 x 800 window.
#include <gtest/gtest.h>

#include "support/Texts.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "app/DataDir.h"
#include "platform/core/Template.h"
#include "platform/core/TextTable.h"
#include "platform/gles2/BakedFont.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The canvas is 720 x 1280; the default window of 450 x 800 shows it at 0.625.
constexpr float kDefaultWindowScale = 450.f / 720.f;
constexpr float kSmallestPixels = 12;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Drawn {
    std::string where;
    const json* label;  // the Label component
    float scale;        // of its node, from the template's root
    bool onButton;      // the text of a button (its own label, inside its box)
};

void Collect(const json& node, const std::string& where, float scale, bool buttonLabel, std::vector<Drawn>& out) {
    const std::string here = where + "/" + node.value("name", std::string("?"));
    if (node.contains("scale")) scale *= node["scale"][0].get<float>();
    float halfHeight = -1;
    static const json kNone = json::array();
    // By reference into the template: the collected labels point into it.
    for (const json& c : node.contains("components") ? node.at("components") : kNone) {
        if (c.value("type", "") == "Label") out.push_back({here, &c, scale, buttonLabel});
        if (c.value("type", "") == "Button" && !c.value("handler", "").empty() && c.contains("size"))
            halfHeight = c["size"][1].get<float>() / 2;
    }
    for (const json& ch : node.contains("children") ? node.at("children") : kNone) {
        const float y = ch.contains("pos") ? ch["pos"][1].get<float>() : 0;
        Collect(ch, here, scale, halfHeight > 0 && std::abs(y) < halfHeight, out);
    }
}

class ButtonTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = FindDataDir();
        ASSERT_FALSE(data.empty());
        std::string err;
        ASSERT_TRUE(font.Load(ReadAll(data + "/font.json"), &err)) << err;
        for (const std::string& lang : kLanguages) texts.Load(lang, ReadAll(data + "/Texts/" + lang + ".json"), lang);
        ComposeItemTexts(texts);
        resources.SetRoot(data);
        for (const char* dir : {"UIPrefabs", "Pools"})
            for (const auto& e : fs::recursive_directory_iterator(fs::path(data) / dir)) {
                if (e.path().extension() != ".json") continue;
                const std::string path = fs::relative(e.path(), data).replace_extension("").string();
                if (path.find("ItemButton") != std::string::npos) continue;  // drawn inside the in-game screen
                screens[path] = resources.Expand(path, json::object());
            }
    }
    // The text's size as drawn on the canvas: its font size, less what fitting its room takes.
    float DrawnSize(const Drawn& d, const std::string& text) const {
        const float size = d.label->value("fontSize", 32.f), room = d.label->value("maxWidth", 0.f);
        float widest = 0;
        size_t from = 0;
        while (from <= text.size()) {
            const size_t end = std::min(text.find('\n', from), text.size());
            widest = std::max(widest, font.MeasureWidth(fw::BakedFont::DecodeUtf8(text.substr(from, end - from)), size));
            from = end + 1;
        }
        const float fit = room > 0 && widest > room ? room / widest : 1.f;
        return size * fit * d.scale;
    }
    // What a label shows: its table text, else its own; the ones the code fills, with their widest words.
    std::vector<std::string> Texts(const Drawn& d) {
        const std::string text = d.label->value("text", "");
        if (text.size() > 1 && text[0] == '@') return {texts.Format(text.substr(1), {})};
        static const std::map<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>> filled = {
            {"/AdPopup/panel/content", {{"ad.items", {"星星爆破", "1", "改变颜色", "1", "重新排列", "1"}}, {"ad.revive", {}}}},
            {"/GiftPopup/panel/short", {{"gift.short", {"10"}}}},
            {"/MainMenuPanel/best", {{"menu.best", {"1234567"}}}},
            {"/BonusPopUp/label", {{"combo.tip", {"100", "50500"}}}},
        };
        for (const auto& [where, keys] : filled)
            if (d.where.size() >= where.size() && d.where.compare(d.where.size() - where.size(), where.size(), where) == 0) {
                std::vector<std::string> out;
                for (const auto& [key, args] : keys) out.push_back(texts.Format(key, args));
                return out;
            }
        if (text.empty()) return {};
        return {text};
    }
    std::string data;
    fw::BakedFont font;
    fw::TextTable texts;
    fw::Resources resources;
    std::map<std::string, json> screens;
};

TEST_F(ButtonTextTest, TheButtonsOfAScreenShareTheLargestSizeAtWhichAllFit) {
    ASSERT_GT(screens.size(), 6u);
    for (const auto& [path, root] : screens) {
        std::vector<Drawn> drawn;
        Collect(root, "", 1, false, drawn);
        std::vector<const Drawn*> onButtons;
        for (const Drawn& d : drawn)
            if (d.onButton && !Texts(d).empty() && d.label->value("text", "").rfind("@", 0) == 0) onButtons.push_back(&d);
        if (onButtons.size() < 2) continue;
        const float shared = onButtons.front()->label->value("fontSize", 32.f) * onButtons.front()->scale;
        for (const std::string& lang : kLanguages) {
            ASSERT_TRUE(texts.SetLanguage(lang));
            for (const Drawn* d : onButtons) {
                SCOPED_TRACE(std::string(lang) + " " + path + d->where);
                EXPECT_FLOAT_EQ(d->label->value("fontSize", 32.f) * d->scale, shared) << "one size for the screen's buttons";
                EXPECT_NEAR(DrawnSize(*d, Texts(*d).front()), shared, 0.05) << "\"" << Texts(*d).front() << "\" shrinks on its own";
            }
        }
    }
}

TEST_F(ButtonTextTest, NoTextIsSmallerThanTwelvePixelsInTheDefaultWindow) {
    int checked = 0;
    for (const std::string& lang : kLanguages) {
        ASSERT_TRUE(texts.SetLanguage(lang));
        for (const auto& [path, root] : screens) {
            std::vector<Drawn> drawn;
            Collect(root, "", 1, false, drawn);
            for (const Drawn& d : drawn)
                for (const std::string& text : Texts(d)) {
                    ++checked;
                    EXPECT_GE(DrawnSize(d, text) * kDefaultWindowScale, kSmallestPixels)
                        << lang << " " << path << d.where << ": \"" << text << "\"";
                }
        }
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
