// The input phase: keys and taps in the order they came, the guard of a screen that has just
// opened, and the pointer's moves.
#include <functional>

#include "platform/core/Keys.h"
#include "platform/core/Widgets.h"
#include "tests/platform/SceneFixture.h"

namespace {

// Writes every key it hears and every press of its buttons, in order.
class InputLog : public fw::Component {
public:
    std::vector<std::string> events;

protected:
    void Awake() override {
        RegisterHandler("Pick", [this](const std::string& arg) { events.push_back("tap " + arg); });
    }
    void OnKey(fw::Key k) override { events.push_back("key " + std::string(fw::KeyName(k))); }
};

class Input : public cftest::SceneTest {
protected:
    void SetUp() override {
        root = scene.CreateObject("UI Root");
        log_ = root->AddComponent<InputLog>();
        Step();  // started: keys reach started components only
    }
    fw::Button* AddButton(const std::string& name, int depth) {
        auto* o = scene.CreateObject(name, root);
        o->depth = depth;
        auto* b = o->AddComponent<fw::Button>();
        b->handler = "Pick";
        b->arg = name;
        b->width = b->height = 100;
        return b;
    }
    std::vector<std::string> Events() { return std::exchange(log_->events, {}); }
    fw::SceneObject* root = nullptr;
    InputLog* log_ = nullptr;
};

TEST_F(Input, KeysAndTapsArriveInTheirOrderInTheNextFrame) {
    fw::Button* b = AddButton("below", 0);
    scene.QueueKey(fw::Key::Right);
    scene.QueueTap(b->gameObject()->ref());
    scene.QueueBackKey();
    scene.QueueKey(fw::Key::Enter);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(scene.CurrentActivity(), fw::Scene::Activity::Active) << "queued input wakes the loop";
    Step();
    EXPECT_EQ(Events(), (std::vector<std::string>{"key right", "tap below", "key back", "key enter"}));
    Step();
    EXPECT_TRUE(Events().empty()) << "each once";
}

TEST_F(Input, KeyNamesGoBothWays) {
    for (fw::Key k : fw::kAllKeys) EXPECT_EQ(fw::KeyOfName(fw::KeyName(k)), k) << fw::KeyName(k);
    EXPECT_EQ(fw::KeyOfName("1"), fw::Key::Digit1);
    EXPECT_FALSE(fw::KeyOfName("Enter"));
    EXPECT_FALSE(fw::KeyOfName("5"));
    EXPECT_FALSE(fw::KeyOfName(""));
}

// A screen opened over another: a finger that aimed at the button below lands on it and is
// dropped, not passed down; after the guard its buttons work. Unscaled time: a stopped clock
// (time scale 0) does not keep it closed.
TEST_F(Input, AScreenThatHasJustOpenedDropsTapsForItsGuard) {
    AddButton("below", 0);
    fw::Button* cover = AddButton("popup", 10);
    fw::SceneObject* popup = cover->gameObject();
    fw::SceneObject* child = scene.CreateObject("inner", popup);
    child->localPosition = {300, 0, 0};
    auto* inner = child->AddComponent<fw::Button>();
    inner->handler = "Pick";
    inner->arg = "inner";
    inner->width = inner->height = 50;
    popup->IgnoreTapsFor(0.3);
    scene.timeScale = 0;
    EXPECT_FALSE(scene.TakesTaps(child));
    scene.QueueTapAt({0, 0});
    scene.QueueTap(child->ref());
    Step(6);
    EXPECT_TRUE(Events().empty()) << "neither the popup's buttons nor the one under it";
    Step(10);
    scene.QueueTapAt({0, 0});
    Step();  // 17 frames after it opened: 0.283 s
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(scene.TakesTaps(child));
    scene.QueueTapAt({0, 0});
    scene.QueueTap(child->ref());
    Step();  // 0.3 s
    EXPECT_TRUE(scene.TakesTaps(child));
    EXPECT_EQ(Events(), (std::vector<std::string>{"tap popup", "tap inner"}));
    // Keys are deliberate: the guard never holds them back.
    popup->IgnoreTapsFor(0.3);
    scene.QueueKey(fw::Key::Escape);
    Step();
    EXPECT_EQ(Events(), (std::vector<std::string>{"key escape"}));
}

TEST_F(Input, ThePointerSaysWhereItHoversAndCountsItsUses) {
    fw::Button* b = AddButton("b", 0);
    const uint64_t start = scene.PointerUses();
    EXPECT_FALSE(scene.HoverPoint());
    scene.PointerMoved({10, 20, 0});
    scene.PointerMoved({10, 20, 0});  // no move: not a use
    EXPECT_EQ(scene.PointerUses(), start + 1);
    ASSERT_TRUE(scene.HoverPoint());
    EXPECT_EQ(*scene.HoverPoint(), (fw::Vec3{10, 20, 0}));
    scene.QueueTap(b->gameObject()->ref());
    scene.QueueTapAt({0, 0});
    scene.QueueKey(fw::Key::Up);  // a key is not the pointer
    EXPECT_EQ(scene.PointerUses(), start + 3);
    scene.PointerLeft();
    EXPECT_FALSE(scene.HoverPoint());
}

// The hit test keeps its buttons' order between frames; each change of the tree that moves which
// button is on top is seen at the next test, and moves, which change no order, are too.
TEST_F(Input, TheTopmostButtonFollowsEveryChangeOfTheTree) {
    fw::Button* low = AddButton("low", 1);
    fw::Button* high = AddButton("high", 2);
    fw::SceneObject* other = scene.CreateObject("other", root);
    other->depth = 5;
    struct Case {
        const char* change;
        std::function<void()> apply;
        fw::Button* top;
    };
    const Case cases[] = {
        {"as made", [] {}, high},
        {"depths swapped", [&] { low->gameObject()->depth = 3; }, low},
        {"the top one hidden", [&] { low->gameObject()->SetActive(false); }, high},
        {"shown again", [&] { low->gameObject()->SetActive(true); }, low},
        {"its button disabled", [&] { low->SetEnabled(false); }, high},
        {"enabled, and high moved under a higher parent", [&] {
             low->SetEnabled(true);
             high->gameObject()->SetParent(other);
         }, high},
        {"high moved away", [&] { high->gameObject()->localPosition = {500, 0, 0}; }, low},
        {"a new button on top", [&] { AddButton("newest", 9); }, nullptr},
    };
    for (const Case& c : cases) {
        c.apply();
        fw::Button* hit = scene.HitTest({0, 0, 0});
        if (c.top) EXPECT_EQ(hit, c.top) << c.change;
        else EXPECT_TRUE(hit && hit->arg == "newest") << c.change;
    }
    scene.Destroy(scene.HitTest({0, 0, 0})->gameObject());
    Step();
    EXPECT_EQ(scene.HitTest({0, 0, 0}), low) << "the newest destroyed";
}

}  // namespace
