// A finger can hit every button: on the page on a 390 CSS px wide phone (the canvas shown at
// 390 / 720) each hit box is at least 44 CSS px each way, and the buttons shown together on one
// screen never share a spot, so a tap on one cannot land on its neighbour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/DataDir.h"
#include "platform/core/Template.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kPhoneScale = 390.f / 720.f;
constexpr float kFingerPixels = 44;

struct HitBox {
    std::string where;
    float x, y, w, h;  // centre and size on the canvas, from the template's root
    bool shown;        // active with all its ancestors as the template comes
    bool laidOut;      // placed by a grid at run time, not where the template says
};

void Collect(const json& node, const std::string& where, float x, float y, float scale, bool shown, bool laidOut, std::vector<HitBox>& out) {
    const std::string here = where + "/" + node.value("name", std::string("?"));
    if (node.contains("pos")) {
        x += scale * node["pos"][0].get<float>();
        y += scale * node["pos"][1].get<float>();
    }
    if (node.contains("scale")) scale *= node["scale"][0].get<float>();
    shown = shown && node.value("active", true);
    static const json kNone = json::array();
    for (const json& c : node.contains("components") ? node.at("components") : kNone)
        if (c.value("type", "") == "Button" && c.contains("size"))
            out.push_back({here, x, y, scale * c["size"][0].get<float>(), scale * c["size"][1].get<float>(), shown, laidOut});
    bool grid = false;
    for (const json& c : node.contains("components") ? node.at("components") : kNone) grid = grid || c.value("type", "") == "Grid";
    for (const json& ch : node.contains("children") ? node.at("children") : kNone) Collect(ch, here, x, y, scale, shown, laidOut || grid, out);
}

class TouchTargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string data = FindDataDir();
        ASSERT_FALSE(data.empty());
        resources.SetRoot(data);
        for (const auto& e : fs::recursive_directory_iterator(fs::path(data) / "UIPrefabs")) {
            if (e.path().extension() != ".json") continue;
            const std::string path = fs::relative(e.path(), data).replace_extension("").string();
            std::vector<HitBox> boxes;
            Collect(resources.Expand(path, json::object()), "", 0, 0, 1, true, false, boxes);
            // A full-screen dim behind a popup catches stray taps; it is not a target.
            std::erase_if(boxes, [](const HitBox& b) { return b.w >= 720 && b.h >= 1280; });
            screens[path] = boxes;
        }
    }
    fw::Resources resources;
    std::map<std::string, std::vector<HitBox>> screens;
};

TEST_F(TouchTargetsTest, EveryButtonIsAFingerWideOnAPhone) {
    ASSERT_GT(screens.size(), 6u);
    size_t seen = 0;
    for (const auto& [path, boxes] : screens)
        for (const HitBox& b : boxes) {
            ++seen;
            EXPECT_GE(std::min(b.w, b.h) * kPhoneScale, kFingerPixels)
                << path << b.where << ": " << b.w << " x " << b.h << " on the canvas";
        }
    EXPECT_GT(seen, 20u);
}

TEST_F(TouchTargetsTest, ButtonsShownTogetherDoNotOverlap) {
    const auto overlap = [](const HitBox& a, const HitBox& b) {
        return std::abs(a.x - b.x) < (a.w + b.w) / 2 && std::abs(a.y - b.y) < (a.h + b.h) / 2;
    };
    for (const auto& [path, boxes] : screens)
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t k = i + 1; k < boxes.size(); ++k)
                if (boxes[i].shown && boxes[k].shown && !boxes[i].laidOut && !boxes[k].laidOut) {
                    EXPECT_FALSE(overlap(boxes[i], boxes[k])) << path << ": " << boxes[i].where << " and " << boxes[k].where;
                }
}

}  // namespace
