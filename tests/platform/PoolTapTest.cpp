// Pools spawning and despawning template instances, and taps reaching buttons.
#include "platform/core/Pool.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/Template.h"
#include "platform/core/Widgets.h"
#include "tests/platform/SceneFixture.h"

namespace {

using nlohmann::json;

// Counts its notifications across every instance, since pools make them.
class PoolCounter : public fw::Component {
public:
    // Static because the pool makes the instances and the test has no pointer to them beforehand.
    // The counts last for the whole run of the program, so SetUp has to zero them.
    static inline int awakes = 0, enables = 0, disables = 0;

protected:
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

class Pools : public cftest::SceneTest {
protected:
    void SetUp() override {
        // Ties the "type" string in the templates to this class, so it comes before the templates
        // that use it are loaded. The sprite is likewise added before the template that names it.
        fw::ComponentRegistry::Register<PoolCounter>("PoolCounter");
        PoolCounter::awakes = PoolCounter::enables = PoolCounter::disables = 0;
        scene.sprites().Add("cube1", {68, 68});
        // The parent that spawned instances are placed under.
        layer = scene.CreateObject("Board");
        pool = scene.CreatePool("CubeSpawnPool", layer);
        pool->AddTemplate("Cube", Load(R"({"name": "Cube", "pos": [5, 6],
            "components": [{"type": "Sprite", "sprite": "cube1"}, {"type": "PoolCounter"}]})"));
        // Effects are often saved switched off; spawning still shows them.
        pool->AddTemplate("Effect", Load(R"({"name": "Effect", "active": false,
            "components": [{"type": "PoolCounter"}]})"));
    }
    std::shared_ptr<fw::Template> Load(const char* text) {
        return fw::Template::Parse(text, "Pools/Test", scene.sprites());
    }
    fw::SceneObject* layer = nullptr;
    fw::Pool* pool = nullptr;
};

TEST_F(Pools, SpawnActivatesDespawnDeactivatesAndInstancesAreReused) {
    EXPECT_EQ(scene.GetPool("CubeSpawnPool"), pool);
    fw::SceneObject* a = pool->Spawn("Cube");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent(), layer);
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_TRUE(pool->IsSpawned(a));
    EXPECT_EQ(PoolCounter::enables, 1);

    // Moved away on purpose: if it stayed at the template's place, the position check after the
    // second spawn would prove nothing.
    a->localPosition = {99, 99};
    pool->Despawn(a);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(pool->IsSpawned(a));
    EXPECT_EQ(PoolCounter::disables, 1);

    fw::SceneObject* again = pool->Spawn("Cube");
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(a->localPosition, (fw::Vec3{5, 6, 0}));  // back at the template's place
    EXPECT_EQ(PoolCounter::enables, 2);
    // Reuse enables the same instance a second time but doesn't wake it again: 2 enables, 1 awake.
    EXPECT_EQ(PoolCounter::awakes, 1);

    fw::SceneObject* b = pool->Spawn("Cube");  // none free: a new one
    EXPECT_NE(b, a);
    EXPECT_EQ(pool->InstanceCount(), 2u);
}

TEST_F(Pools, TemplateSavedInactiveStillSpawnsActive) {
    fw::SceneObject* fx = pool->Spawn("Effect");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->ActiveInHierarchy());
    EXPECT_EQ(PoolCounter::enables, 1);
}

TEST_F(Pools, UnknownNameGivesNullAndSaysSo) {
    // Names must match in full: "Cub" is only the beginning of "Cube", so nothing is made and the
    // instance count stays at 0.
    EXPECT_EQ(pool->Spawn("Cub"), nullptr);
    EXPECT_TRUE(log.Has("Cub"));
    EXPECT_EQ(pool->InstanceCount(), 0u);
}

TEST_F(Pools, OthersAreLeftAlone) {
    fw::SceneObject* stranger = scene.CreateObject("stranger", layer);
    // Shares the layer with the first pool, so having the right parent is not enough to count as a
    // pool's own instance.
    auto* other = scene.CreatePool("UISpawnPool", layer);
    fw::SceneObject* a = pool->Spawn("Cube");
    EXPECT_FALSE(pool->IsSpawned(stranger));
    EXPECT_FALSE(other->IsSpawned(a));
    // Despawning an object the pool did not spawn does nothing, whether it is a plain object or
    // another pool's instance.
    pool->Despawn(stranger);
    other->Despawn(a);
    EXPECT_TRUE(stranger->ActiveSelf());
    EXPECT_TRUE(a->ActiveSelf());
}

TEST_F(Pools, DestroyedInstanceIsNotReused) {
    fw::SceneObject* a = pool->Spawn("Cube");
    fw::Ref<fw::SceneObject> ref = a->ref();
    // Despawned first, so the instance is free for reuse when it is destroyed; the next spawn must
    // pass over it.
    pool->Despawn(a);
    scene.Destroy(a);
    Step();
    ASSERT_FALSE(ref);
    fw::SceneObject* b = pool->Spawn("Cube");
    ASSERT_NE(b, nullptr);
    // The new pointer isn't compared with the old one, because a new object may be given the same
    // address.
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_EQ(pool->InstanceCount(), 1u);
}

TEST_F(Pools, PrewarmedInstancesWaitOutsideTheSceneUntilSpawned) {
    // The number is a total for this template, with spawned instances counted in. PrewarmOne
    // builds one instance per call and returns false once there is nothing left to build.
    pool->SetPrewarm("Cube", 2);
    EXPECT_TRUE(pool->PrewarmOne());
    EXPECT_TRUE(pool->PrewarmOne());
    EXPECT_FALSE(pool->PrewarmOne()) << "two were wanted";
    EXPECT_EQ(pool->InstanceCount(), 2u);
    EXPECT_EQ(PoolCounter::awakes, 0) << "built ahead, nothing in the scene wakes or runs";
    EXPECT_TRUE(layer->children().empty());

    fw::SceneObject* a = pool->Spawn("Cube");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent(), layer);
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_TRUE(pool->IsSpawned(a));
    EXPECT_EQ(a->localPosition, (fw::Vec3{5, 6, 0}));
    EXPECT_EQ(PoolCounter::awakes, 1);
    EXPECT_EQ(PoolCounter::enables, 1);
    fw::SceneObject* b = pool->Spawn("Cube");
    EXPECT_NE(b, a);
    EXPECT_EQ(pool->InstanceCount(), 2u);
    EXPECT_FALSE(pool->PrewarmOne()) << "spawned ones count";
    // A destroyed instance is built again.
    scene.Destroy(b);
    Step();
    EXPECT_TRUE(pool->PrewarmOne());
    EXPECT_FALSE(pool->PrewarmOne());
    EXPECT_EQ(pool->InstanceCount(), 2u);
    pool->SetPrewarm("Nothing", 3);
    EXPECT_TRUE(log.Has("Nothing"));
}

// A reserve is what stays at hand: built ahead, taken by spawns, and topped up after them, so the
// pool grows only as far as play asks.
TEST_F(Pools, AReserveIsToppedUpAfterSpawnsTakeFromIt) {
    // Builds until the pool wants no more and returns how many were made. It relies on PrewarmOne
    // returning false in the end; a target that is never met would loop forever.
    auto build = [&] {
        int n = 0;
        while (pool->PrewarmOne()) ++n;
        return n;
    };
    // Unlike SetPrewarm, a reserve counts only the free instances, so those out in the scene don't
    // fill it.
    pool->SetReserve("Effect", 2);
    EXPECT_TRUE(pool->WantsMore());
    EXPECT_EQ(build(), 2);
    EXPECT_FALSE(pool->WantsMore()) << "nothing left to build";
    EXPECT_EQ(PoolCounter::awakes, 0);

    fw::SceneObject* a = pool->Spawn("Effect");
    fw::SceneObject* b = pool->Spawn("Effect");
    fw::SceneObject* c = pool->Spawn("Effect");  // past the reserve: made on the spot
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(pool->WantsMore());
    // Two spawns emptied the reserve and the third made its own, so three are out and none is
    // free. Building two gives the 5 instances counted below.
    EXPECT_EQ(build(), 2) << "two free again while three are out";
    EXPECT_EQ(pool->InstanceCount(), 5u);
    // The returned instance makes three free and the spawn takes one, which leaves the reserve's
    // two.
    pool->Despawn(a);
    pool->Spawn("Effect");
    EXPECT_EQ(build(), 0) << "a despawned one was taken, two spares are still free";
    // All five are free now, above the reserve of 2; the surplus is kept, so the count stays at 5.
    pool->DespawnAll();
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(pool->InstanceCount(), 5u);

    pool->SetReserve("Nothing", 1);
    EXPECT_TRUE(log.Has("Nothing"));
}

// A burst seen coming (a big clear's effects, all in one frame) is built ahead, above the
// reserve, and the wish ends with the burst's spawns: the pool then keeps only its reserve.
TEST_F(Pools, AnExpectedBurstIsBuiltAheadAndThenForgotten) {
    auto build = [&] {
        int n = 0;
        while (pool->PrewarmOne()) ++n;
        return n;
    };
    pool->SetReserve("Effect", 2);
    EXPECT_EQ(build(), 2);
    pool->Expect("Effect", 5);
    EXPECT_TRUE(pool->WantsMore());
    EXPECT_EQ(build(), 3) << "five free, the reserve's two among them";
    EXPECT_EQ(PoolCounter::awakes, 0) << "built outside the scene";
    std::vector<fw::SceneObject*> burst;
    for (int k = 0; k < 5; ++k) burst.push_back(pool->Spawn("Effect"));
    // Instances built ahead wake only when they are spawned, so all five awakes fall here.
    EXPECT_EQ(PoolCounter::awakes, 5);
    EXPECT_EQ(pool->InstanceCount(), 5u) << "the burst made none on the spot";
    // The burst used up both the free instances and the wish, so only the reserve's two are
    // wanted, which brings the total to 7.
    EXPECT_EQ(build(), 2) << "only the reserve is topped up after it";
    for (fw::SceneObject* o : burst) pool->Despawn(o);
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(pool->InstanceCount(), 7u);

    // Fewer than expected spawned before a new wish: the new one replaces it.
    pool->Expect("Effect", 9);
    // Seven are free and nine are expected, so two are built.
    EXPECT_EQ(build(), 2);
    pool->Spawn("Effect");
    // Zero ends the wish. Eight are still free after the spawn, well above the reserve of 2, so
    // there is nothing to build.
    pool->Expect("Effect", 0);
    EXPECT_EQ(build(), 0);
    pool->Expect("Nothing", 1);
    EXPECT_TRUE(log.Has("Nothing"));
}

// --- taps

class TapLog : public fw::Component {
public:
    std::vector<std::string> taps;

protected:
    void Awake() override {
        // Buttons made by the fixture pass their own name as the argument, so the list shows which
        // were tapped and in what order.
        RegisterHandler("Pick", [this](const std::string& arg) { taps.push_back(arg); });
    }
};

class Taps : public cftest::SceneTest {
protected:
    void SetUp() override {
        ui = scene.CreateObject("UI Root");
        // The handler sits on the root and the buttons below it, so a tap has to find it by name
        // on an ancestor.
        handler = ui->AddComponent<TapLog>();
    }
    // The position is relative to the parent, which is the UI root unless one is given. Size sets
    // both width and height, centred on the position: 100 at x = 0 covers -50 to 50.
    fw::Button* AddButton(const std::string& name, fw::Vec3 pos, int depth, float size = 100,
                          fw::SceneObject* parent = nullptr) {
        auto* o = scene.CreateObject(name, parent ? parent : ui);
        o->localPosition = pos;
        o->depth = depth;
        auto* b = o->AddComponent<fw::Button>();
        b->handler = "Pick";
        b->arg = name;
        b->width = b->height = size;
        return b;
    }
    fw::SceneObject* ui = nullptr;
    TapLog* handler = nullptr;
};

TEST_F(Taps, QueuedTapRunsTheHandlerInTheTapPhase) {
    fw::Button* ok = AddButton("ok", {0, 0}, 0);
    fw::Button* off = AddButton("off", {0, 0}, 0);
    fw::Button* disabled = AddButton("disabled", {0, 0}, 0);
    off->gameObject()->SetActive(false);
    disabled->SetEnabled(false);
    // Queued by object and not by position, so it doesn't matter that all three lie on the same
    // spot. One is off through its object, another through its component, and neither may act.
    for (auto* b : {ok, off, disabled}) scene.QueueTap(b->gameObject()->ref());
    EXPECT_TRUE(handler->taps.empty());
    Step();
    EXPECT_EQ(handler->taps, (std::vector<std::string>{"ok"}));
}

TEST_F(Taps, ButtonWithoutAHandlerSaysSo) {
    fw::Button* b = AddButton("lost", {0, 0}, 0);
    b->handler = "Nobody";
    scene.QueueTap(b->gameObject()->ref());
    Step();
    EXPECT_TRUE(handler->taps.empty());
    EXPECT_TRUE(log.Has("Nobody"));
}

TEST_F(Taps, HitTestPicksTheTopmostActiveButton) {
    AddButton("low", {0, 0}, 0);
    // Covers x from -30 to 70 and overlaps "low", which covers -50 to 50. At x = 10 both are hit
    // and depth 3 wins; at -40 only "low" is there.
    AddButton("high", {20, 0}, 3);
    AddButton("tieFirst", {300, 0}, 1);
    // Same depth as "tieFirst", and both cover x = 310: the one made later wins. At 260 only
    // "tieFirst" is hit, since this one begins at 270.
    AddButton("tieLater", {320, 0}, 1);
    AddButton("hiddenTop", {0, 300}, 9)->gameObject()->SetActive(false);
    AddButton("under", {0, 300}, 0);
    fw::Button* card = AddButton("card", {0, -300}, 2, 200);
    // Shares its parent's centre and depth, and wins there over the card. It reaches only 25 to
    // each side, so a tap at x = 80 falls to the card, which reaches 100.
    AddButton("cardChild", {0, 0}, 2, 50, card->gameObject());
    auto* zoomed = scene.CreateObject("zoomed", ui);
    zoomed->localPosition = {-300, 0};
    // The scale doubles the 50-wide button to 100, covering x from -350 to -250. A test that
    // ignored scale would end at -325 and miss the tap at -349.
    zoomed->localScale = {2, 2, 1};
    AddButton("scaled", {0, 0}, 0, 50, zoomed);

    struct Case {
        fw::Vec3 at;
        const char* expect;  // "" for no button
    };
    const Case cases[] = {
        {{-40, 0}, "low"},       {{10, 0}, "high"},       {{310, 0}, "tieLater"},
        {{260, 0}, "tieFirst"},  {{0, 300}, "under"},     {{0, -300}, "cardChild"},
        {{80, -300}, "card"},    {{-349, 0}, "scaled"},   {{-360, 0}, ""},
        {{1000, 1000}, ""},
    };
    for (const Case& c : cases) {
        fw::Button* b = scene.HitTest(c.at);
        // HitTest gives null where no button lies, which is read as "" to match the table.
        EXPECT_EQ(b ? b->arg : "", c.expect) << "at " << c.at.x << "," << c.at.y;
    }

    scene.QueueTapAt({10, 0});
    // Hits no button, so it adds nothing to the list and leaves the tap before it alone.
    scene.QueueTapAt({1000, 1000});
    Step();
    EXPECT_EQ(handler->taps, (std::vector<std::string>{"high"}));
}

}  // namespace
