// The frame-rate label and the single-instance access.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Widgets.h"
#include "support/ShowFPS.h"
#include "support/SingletonComponent.h"

namespace {

TEST(ShowFPSTest, MeanRateColouredBySpeed) {
    struct Case {
        double step;
        const char* text;
        fw::Color color;
    };
    for (const Case& c : {Case{1.0 / 60, "60.00 FPS", {0, 1, 0, 1}}, Case{1.0 / 25, "25.00 FPS", {1, 0.92156863f, 0.015686275f, 1}},
                          Case{1.0 / 8, "8.00 FPS", {1, 0, 0, 1}}}) {
        SCOPED_TRACE(c.text);
        fw::Scene scene;
        fw::SceneObject* o = scene.CreateObject("fps");
        auto* label = o->AddComponent<fw::Label>();
        o->AddComponent<ShowFPS>();
        scene.Boot();
        int updates = 0;
        std::string last;
        // Two simulated seconds in equal steps: 120 frames at 1/60, 50 at 1/25, 16 at 1/8. Adding
        // 0.5 rounds to nearest, so a quotient just under a whole number loses no frame.
        for (int i = 0; i < static_cast<int>(2.0 / c.step + 0.5); ++i) {
            scene.Frame(c.step);
            // The last text starts empty, so the first rate written counts as a change; at a
            // steady step it may be the only one.
            if (label->text != last) ++updates, last = label->text;
        }
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(label->color, c.color);
        // Leaves out the 1/8 case, whose step is 0.125.
        if (c.step < 0.1) {
            EXPECT_GE(updates, 1);
        }
    }
}

TEST(ShowFPSTest, WithoutALabelItSaysSoAndStops) {
    std::vector<std::string> logged;
    auto old = fw::Log::SetSink([&](const std::string& s) { logged.push_back(s); });
    fw::Scene scene;
    auto* fps = scene.CreateObject("fps")->AddComponent<ShowFPS>();
    scene.Boot();
    scene.Frame(1.0 / 60);
    // Restored before the assertions, because a failed ASSERT_EQ returns at once and the sink
    // refers to the local vector.
    fw::Log::SetSink(old);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Label"), std::string::npos);
    EXPECT_FALSE(fps->enabled());
}

class Solo : public SingletonComponent<Solo> {};

TEST(SingletonTest, RegisteredAtCreationFoundAgainAfterDestruction) {
    fw::Scene scene;
    fw::SceneObject* a = scene.CreateObject("a");
    Solo* first = a->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), first);
    EXPECT_EQ(Solo::Get(), first);
    scene.Destroy(a);
    // A frame runs between Destroy and the lookup, so nothing is claimed about the same frame.
    scene.Frame(1.0 / 60);
    EXPECT_EQ(Solo::Instance(), nullptr);  // searched again: none left
    // The empty lookup just before must not stick: a later instance is found again.
    Solo* second = scene.CreateObject("b")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), second);
}

}  // namespace
