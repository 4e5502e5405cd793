// Draw order: siblings by depth, ties in tree order; a plain container sorts by its content.
#include <gtest/gtest.h>

#include "platform/core/DrawOrder.h"
#include "platform/core/Scene.h"
#include "platform/core/Widgets.h"

namespace {

std::vector<std::string> Order(fw::Scene& s) {
    std::vector<std::string> out;
    fw::VisitInDrawOrder(s.root(), [&](const fw::SceneObject* o) {
        if (o->GetComponent<fw::Sprite>()) out.push_back(o->name);
    });
    return out;
}

TEST(DrawOrderTest, SiblingsByDepthThenTreeOrder) {
    fw::Scene s;
    for (auto [name, depth] : {std::pair{"c", 5}, {"a", -1}, {"d", 5}, {"b", 0}}) {
        fw::SceneObject* o = s.CreateObject(name);
        o->depth = depth;
        o->AddComponent<fw::Sprite>();
    }
    EXPECT_EQ(Order(s), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(DrawOrderTest, APlainContainerSortsByItsContent) {
    fw::Scene s;
    fw::SceneObject* layer = s.CreateObject("layer");
    // Spawned in this order: the second effect's content is deeper than the first's.
    auto effect = [&](const char* name, int contentDepth) {
        fw::SceneObject* root = s.CreateObject(std::string(name) + "-root", layer);
        fw::SceneObject* content = s.CreateObject(name, root);
        content->depth = contentDepth;
        content->AddComponent<fw::Sprite>();
        return root;
    };
    effect("tip", 60);
    effect("bolt", 50);
    fw::SceneObject* hidden = effect("hidden", 1);
    hidden->children()[0]->SetActive(false);  // inactive content does not count
    // A root that draws itself keeps its own depth (0), below both.
    fw::SceneObject* drawn = s.CreateObject("drawn", layer);
    drawn->AddComponent<fw::Sprite>();
    // An explicit depth wins over the content's.
    fw::SceneObject* top = effect("top", 1);
    top->depth = 100;
    EXPECT_EQ(Order(s), (std::vector<std::string>{"drawn", "bolt", "tip", "top"}));
    EXPECT_EQ(fw::DrawDepth(hidden), 0);
}

}  // namespace
