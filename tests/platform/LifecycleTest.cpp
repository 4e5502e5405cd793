// Component notifications, end-of-frame destruction and the order of one frame.
#include <functional>
#include <memory>

#include "platform/core/Widgets.h"
#include "tests/platform/SceneFixture.h"

namespace {

using cftest::Journal;
using cftest::Probe;

// Each test builds objects in the fixture's scene, calls Boot and then steps frames by hand, so
// the journal can be compared at exact points between frames. The test framework makes a new
// fixture for every test, so scene and journal begin empty. Probes write through a raw pointer to
// that journal, in the order in which the scene calls them, and their counters serve where only
// the number of calls matters.
class Lifecycle : public cftest::SceneTest {};

TEST_F(Lifecycle, AwakeAtAddStartAtBootUpdateEveryFrame) {
    auto* obj = scene.CreateObject("a");
    auto* p = obj->AddComponent<Probe>(&journal, "a");
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));

    scene.Boot();
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start"}));
    // Boot has already run Start without any Update, so three frames add three updates and leave
    // starts at 1.
    Step(3);
    EXPECT_EQ(p->starts, 1);
    EXPECT_EQ(p->updates, 3);
}

TEST_F(Lifecycle, InactiveObjectWakesButIsNotEnabledOrStarted) {
    auto* obj = scene.CreateObject("a");
    // Switched off before the component is added: on an active object AddComponent would write
    // a.OnEnable at once, as in the test above.
    obj->SetActive(false);
    auto* p = obj->AddComponent<Probe>(&journal, "a");
    scene.Boot();
    Step(2);
    EXPECT_EQ(journal, (Journal{"a.Awake"}));

    obj->SetActive(true);
    EXPECT_EQ(p->enables, 1);
    EXPECT_EQ(p->starts, 0);  // Start waits for the next frame
    Step();
    // Only the last two entries are compared, since a.Awake and a.OnEnable stand before them.
    EXPECT_EQ(Journal(journal.end() - 2, journal.end()), (Journal{"a.Start", "a.Update"}));
}

TEST_F(Lifecycle, ParentActivationReachesChildrenParentFirstOnEnableChildFirstOnDisable) {
    auto* parent = scene.CreateObject("parent");
    auto* child = scene.CreateObject("child", parent);
    auto* pp = parent->AddComponent<Probe>(&journal, "parent");
    auto* cp = child->AddComponent<Probe>(&journal, "child");
    // Drops the Awake and OnEnable entries of the setup, so the comparisons below see only what
    // the switches write.
    journal.clear();

    parent->SetActive(false);
    EXPECT_EQ(journal, (Journal{"child.OnDisable", "parent.OnDisable"}));
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());

    journal.clear();
    // The child is already off through its parent, so clearing its own flag writes no second
    // OnDisable.
    child->SetActive(false);
    parent->SetActive(true);  // the child stays off by its own flag
    EXPECT_EQ(journal, (Journal{"parent.OnEnable"}));
    child->SetActive(true);
    // Two enables each: one when the component was added, one when its object came back on.
    EXPECT_EQ(cp->enables, 2);
    EXPECT_EQ(pp->enables, 2);

    journal.clear();
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(journal, (Journal{"child.OnDisable", "parent.OnDisable", "parent.OnEnable", "child.OnEnable"}));
}

TEST_F(Lifecycle, UpdateOnlyWhileActiveAndEnabled) {
    auto* obj = scene.CreateObject("a");
    auto* p = obj->AddComponent<Probe>(&journal, "a");
    scene.Boot();
    Step();
    // Disabling the component notifies it at once. The two frames that follow give no Update, so
    // the count stays at the 1 from the frame before.
    p->SetEnabled(false);
    EXPECT_EQ(p->disables, 1);
    Step(2);
    obj->SetActive(false);
    p->SetEnabled(true);  // still under an inactive object: no notification, no Update
    EXPECT_EQ(p->enables, 1);
    Step(2);
    EXPECT_EQ(p->updates, 1);
    // The component's flag was set back while its object was off, and it takes effect here:
    // enables goes from 1 to 2. Start has run once and is not repeated.
    obj->SetActive(true);
    Step();
    EXPECT_EQ(p->enables, 2);
    EXPECT_EQ(p->updates, 2);
    EXPECT_EQ(p->starts, 1);
}

// A component added during a frame gets its Start at the beginning of the next one.
class Adder : public fw::Component {
public:
    explicit Adder(Journal* j) : journal(j) {}
    Journal* journal;
    Probe* added = nullptr;

protected:
    void Update() override {
        // The guard keeps this to one Probe; without it every frame would add another, and the
        // exact journal comparisons would fail.
        if (!added) added = gameObject()->AddComponent<Probe>(journal, "late");
    }
};

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
    auto* adder = scene.CreateObject("a")->AddComponent<Adder>(&journal);
    scene.Boot();
    Step();
    // Awake and OnEnable run inside AddComponent, in the middle of the frame's updates. No
    // late.Update follows in that same frame, because Start has not run yet.
    EXPECT_EQ(journal, (Journal{"late.Awake", "late.OnEnable"}));
    Step();
    EXPECT_EQ(journal, (Journal{"late.Awake", "late.OnEnable", "late.Start", "late.Update"}));
    EXPECT_EQ(adder->added->starts, 1);
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto* parent = scene.CreateObject("parent");
    auto* child = scene.CreateObject("child", parent);
    auto* pp = parent->AddComponent<Probe>(&journal, "parent");
    child->AddComponent<Probe>(&journal, "child");
    // Taken while the objects live, so the test can watch them turn empty; the raw pointers can't
    // tell that their object is gone.
    fw::Ref<fw::SceneObject> parentRef = parent->ref(), childRef = child->ref();
    fw::Ref<Probe> probeRef = pp->ref<Probe>();
    scene.Boot();
    Step();

    scene.Destroy(parent);
    EXPECT_TRUE(parent->IsDestroyed());
    EXPECT_EQ(scene.Find("parent"), parent);  // still there until the frame ends
    EXPECT_TRUE(parentRef);
    // Marks where the last frame's entries begin, so that setup, Boot and the first frame stay out
    // of the comparison.
    const size_t mark = journal.size();
    Step();
    // The doomed objects still get this frame's Update. Then both are disabled before either is
    // destroyed, child first in each pass. The cast is there because iterator offsets are signed
    // and size_t is not.
    EXPECT_EQ(cftest::Journal(journal.begin() + static_cast<long>(mark), journal.end()),
              (Journal{"parent.Update", "child.Update", "child.OnDisable", "parent.OnDisable", "child.OnDestroy",
                       "parent.OnDestroy"}));
    EXPECT_FALSE(parentRef);
    // Only the parent was passed to Destroy; its child goes with it.
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(probeRef.get(), nullptr);
    EXPECT_EQ(scene.Find("parent"), nullptr);
    EXPECT_TRUE(scene.root()->children().empty());
}

// Held elsewhere past its destruction, then freed between frames, and one never started freed
// before its first frame: the loop walks on over both, and the others keep their order.
TEST_F(Lifecycle, AComponentFreedOutsideTheFrameLeavesTheLoop) {
    auto* held = scene.CreateObject("held");
    held->AddComponent<Probe>(&journal, "held");
    scene.CreateObject("b")->AddComponent<Probe>(&journal, "b");
    // Shared ownership keeps the object's memory past the end of the frame that destroys it, so
    // the test chooses when it is freed.
    std::shared_ptr<fw::SceneObject> keep = held->shared_from_this();
    scene.Boot();
    Step();
    scene.Destroy(held);
    Step();
    auto* fresh = scene.CreateObject("fresh");
    fresh->SetActive(false);  // never started
    fresh->AddComponent<Probe>(&journal, "fresh");
    std::shared_ptr<fw::SceneObject> keepFresh = fresh->shared_from_this();
    scene.Destroy(fresh);
    keep.reset();  // both freed now, their slots still listed
    scene.CreateObject("c")->AddComponent<Probe>(&journal, "c");
    journal.clear();
    Step();
    keepFresh.reset();
    Step();
    // The first frame gives c its Start, as it was added after Boot, then updates b and c in the
    // order they were made, and ends with fresh.OnDestroy. There is no fresh.OnDisable because it
    // was never enabled. The second frame holds only the two updates.
    EXPECT_EQ(journal, (Journal{"c.Start", "b.Update", "c.Update", "fresh.OnDestroy", "b.Update", "c.Update"}));
}

// What an object reads as "active in the hierarchy" follows every change above it.
TEST_F(Lifecycle, ActiveInHierarchyFollowsParentsAndMoves) {
    auto* top = scene.CreateObject("top");
    auto* off = scene.CreateObject("off");
    auto* child = scene.CreateObject("child", top);
    auto* leaf = scene.CreateObject("leaf", child);
    off->SetActive(false);
    // The rows run in order on one tree, each starting from the state the last one left, so they
    // can't be reordered or dropped alone. For example, the fourth row needs the child to be under
    // "off" from the second. The leaf is read after each change, though only the last row touches
    // the leaf itself.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool active;
    };
    const Case cases[] = {
        {"as made", [] {}, true},
        {"moved under an inactive object", [&] { child->SetParent(off); }, false},
        {"that object switched on", [&] { off->SetActive(true); }, true},
        {"moved back, the old parent off", [&] { off->SetActive(false); child->SetParent(top); }, true},
        {"its grandparent off", [&] { top->SetActive(false); }, false},
        {"its grandparent on, itself off", [&] { top->SetActive(true); leaf->SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(leaf->ActiveInHierarchy(), c.active) << c.what;
    }
}

TEST_F(Lifecycle, SceneEndDisablesAndDestroysEverything) {
    // Declared outside the inner block so that it outlives the scene, whose end writes into it
    // through the probe's pointer.
    Journal j;
    {
        fw::Scene s;
        s.CreateObject("a")->AddComponent<Probe>(&j, "a");
        j.clear();
    }
    EXPECT_EQ(j, (Journal{"a.OnDisable", "a.OnDestroy"}));
}

// Writes one journal line per phase of the frame it is driven through.
class PhaseRecorder : public fw::Component {
public:
    explicit PhaseRecorder(Journal* j) : journal(j) {}
    Journal* journal;
    // Off until a test sets it, so warm-up frames and other recorders leave no "update" lines.
    bool recording = false;

    // Started between frames, it runs up to the wait at once and writes nothing; its line comes in
    // the next frame's sequence phase.
    fw::Sequence NextFrameThenNote() {
        co_await fw::NextFrame();
        journal->push_back("sequence");
    }

protected:
    // Awake runs inside AddComponent, so both names can be found before anything is queued or
    // invoked.
    void Awake() override {
        RegisterHandler("Call", [this](const std::string&) { journal->push_back("delayed call"); });
        RegisterHandler("Tap", [this](const std::string&) { journal->push_back("tap"); });
    }
    void Update() override {
        if (recording) journal->push_back("update");
    }
    void OnDestroy() override { journal->push_back("destroy"); }
};

TEST_F(Lifecycle, FrameRunsItsPhasesInOrder) {
    auto* obj = scene.CreateObject("a");
    auto* rec = obj->AddComponent<PhaseRecorder>(&journal);
    auto* button = obj->AddComponent<fw::Button>();
    button->handler = "Tap";
    scene.Boot();
    Step();

    // Queued in reverse, so only the frame's own order can sort them.
    auto* doomed = scene.CreateObject("b");
    // This recorder keeps recording off, so all it adds to the journal is its "destroy" line at
    // the end of the frame.
    doomed->AddComponent<PhaseRecorder>(&journal);
    scene.Boot();
    scene.Destroy(doomed);
    scene.QueueTap(obj->ref());
    scene.QueueHostReport([this] { journal.push_back("host report"); });
    // A delay of 0 still waits for the next frame, so nothing is written here.
    rec->Invoke("Call", 0);
    rec->StartSequence(rec->NextFrameThenNote());
    rec->recording = true;
    Step();
    EXPECT_EQ(journal, (Journal{"update", "sequence", "delayed call", "host report", "tap", "destroy"}));
}

TEST_F(Lifecycle, AClosingObjectsButtonsTakeNoTaps) {
    // Two presses in one frame on a screen the first one closes: only the first acts.
    auto* screen = scene.CreateObject("screen");
    auto* rec = screen->AddComponent<PhaseRecorder>(&journal);
    auto* child = scene.CreateObject("button", screen);
    auto* button = child->AddComponent<fw::Button>();
    button->handler = "Tap";
    // Replaces the handler of the same name registered in Awake; if both ran, one press would
    // write two "tap" lines. The captured locals live until the test ends, and the handler is
    // called before that.
    rec->RegisterHandler("Tap", [&](const std::string&) {
        journal.push_back("tap");
        // Destroy only marks the screen until the frame ends, so the button is still there when
        // the second tap comes up. That tap is refused because of the button's parent, not the
        // button itself.
        scene.Destroy(screen);
    });
    scene.Boot();
    scene.QueueTap(child->ref());
    scene.QueueTap(child->ref());
    Step();
    EXPECT_EQ(journal, (Journal{"tap", "destroy"}));
}

// A plain TEST, because the fixture would keep a scene of its own alive and the last check could
// not be null.
TEST(SceneCurrent, IsTheLatestSceneStillAlive) {
    auto a = std::make_unique<fw::Scene>();
    auto b = std::make_unique<fw::Scene>();
    auto c = std::make_unique<fw::Scene>();
    EXPECT_EQ(fw::Scene::Current(), c.get());
    // Ends a scene in the middle of the order: c stays current now, and when c ends the answer
    // must skip b and reach a.
    b.reset();
    EXPECT_EQ(fw::Scene::Current(), c.get());
    c.reset();
    EXPECT_EQ(fw::Scene::Current(), a.get());
    a.reset();
    EXPECT_EQ(fw::Scene::Current(), nullptr);
}

}  // namespace
