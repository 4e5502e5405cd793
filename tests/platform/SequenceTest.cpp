// Timed step sequences and delayed calls: the exact frame each one resumes or fires in,
// and that nothing runs for an owner that was disabled or destroyed.
#include <functional>

#include "tests/platform/SceneFixture.h"

namespace {

using cftest::Journal;

// Counts how many of its instances are alive, to see a sequence's locals destroyed.
struct Local {
    explicit Local(int* n) : count(n) { ++*count; }
    ~Local() { --*count; }
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    int* count;
};

class Stepper : public fw::Component {
public:
    Journal* journal = nullptr;
    int locals = 0;
    std::function<void()> inUpdate;

    void Note(const std::string& s) { journal->push_back(s + "@" + std::to_string(scene().frameCount())); }

    fw::Sequence WaitThenNote(double seconds, std::string tag) {
        Local keep(&locals);
        co_await fw::Wait(seconds);
        Note(tag);
    }
    fw::Sequence NextFrames(int n) {
        Local keep(&locals);
        for (int i = 0; i < n; ++i) {
            co_await fw::NextFrame();
            Note("next");
        }
    }
    // Three steps 0.02 s apart, as the clearing of a row does it.
    fw::Sequence Chain() {
        for (int i = 0; i < 3; ++i) {
            Note("step");
            co_await fw::Wait(0.02);
        }
        Note("end");
    }
    // Waits a frame first, so the timed wait begins inside the sequence phase.
    fw::Sequence NextFrameThenWait(double seconds) {
        co_await fw::NextFrame();
        Note("begin");
        co_await fw::Wait(seconds);
        Note("end");
    }
    fw::Sequence AwaitChild(fw::Component* childOwner, double seconds) {
        Local keep(&locals);
        Note("parent");
        co_await childOwner->StartSequence(static_cast<Stepper*>(childOwner)->WaitThenNote(seconds, "child"));
        Note("parent resumed");
        co_await fw::NextFrame();
        Note("parent end");
    }
    fw::Sequence AwaitRef(fw::SequenceRef other) {
        co_await other;
        Note("after other");
    }
    fw::Sequence DeactivateSelfMidStep(bool waitFirst) {
        Local keep(&locals);
        if (waitFirst) co_await fw::NextFrame();
        Note("before");
        gameObject()->SetActive(false);
        Note("same step");
        co_await fw::NextFrame();
        Note("never");
    }
    // A child whose first step switches `victim` off, then goes on waiting.
    fw::Sequence SwitchOff(fw::SceneObject* victim) {
        Local keep(&locals);
        victim->SetActive(false);
        Note("switched off");
        co_await fw::Wait(0.1);
        Note("child end");
    }
    fw::Sequence ParentOfSwitchOff(fw::Component* childOwner) {
        Local keep(&locals);
        co_await childOwner->StartSequence(static_cast<Stepper*>(childOwner)->SwitchOff(gameObject()));
        Note("parent went on");
        co_await fw::NextFrame();
        Note("parent resumed");
    }
    fw::Sequence Throws() {
        co_await fw::NextFrame();
        throw std::runtime_error("broken step");
    }

protected:
    void Awake() override {
        RegisterHandler("Hit", [this](const std::string&) { Note("Hit"); });
        RegisterHandler("Other", [this](const std::string&) { Note("Other"); });
    }
    void Update() override {
        if (inUpdate) {
            auto fn = std::move(inUpdate);
            inUpdate = nullptr;
            fn();
        }
    }
};

class Sequences : public cftest::SceneTest {
protected:
    Stepper* Make(const std::string& name, fw::SceneObject* parent = nullptr) {
        auto* s = scene.CreateObject(name, parent)->AddComponent<Stepper>();
        s->journal = &journal;
        return s;
    }
    void SetUp() override {
        a = Make("a");
        b = Make("b");
        scene.Boot();
    }
    Stepper* a = nullptr;
    Stepper* b = nullptr;
};

TEST_F(Sequences, RunAtOnceUpToTheFirstWait) {
    Step(3);
    auto ref = a->StartSequence(a->NextFrameThenWait(0.1));
    EXPECT_TRUE(ref.Running());
    EXPECT_TRUE(journal.empty());
    a->StartSequence(a->Chain());
    EXPECT_EQ(journal, (Journal{"step@3"}));
    EXPECT_EQ(scene.SequenceCount(), 2u);
}

// With 60 frames a second, begun between frames 3 and 4: the wait resumes in the first
// frame whose clock has moved on by at least the wait.
struct WaitCase {
    double seconds;
    uint64_t resumeFrame;
};

class WaitFrames : public Sequences, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitFrames, ResumeInTheFirstFrameTheTimeHasPassed) {
    const WaitCase& c = GetParam();
    Step(3);
    a->StartSequence(a->WaitThenNote(c.seconds, "end"));
    Step(40);
    EXPECT_EQ(journal, (Journal{"end@" + std::to_string(c.resumeFrame)})) << c.seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(, WaitFrames,
                         ::testing::Values(WaitCase{0, 4},         // next frame at the earliest
                                           WaitCase{1.0 / 60, 4},  // one step
                                           WaitCase{0.02, 5},      // 1.2 steps
                                           WaitCase{0.05, 6},      // exactly 3 steps
                                           WaitCase{0.5, 33}));

TEST_F(Sequences, WaitBegunInUpdateOrSequencePhase) {
    Step(2);
    a->inUpdate = [this] { a->StartSequence(a->WaitThenNote(0.02, "from update")); };
    b->StartSequence(b->NextFrameThenWait(0.02));  // its wait begins in frame 3's sequence phase
    Step(10);
    EXPECT_EQ(journal, (Journal{"begin@3", "end@5", "from update@5"}));
}

TEST_F(Sequences, EachWaitCountsFromWhenItBegan) {
    a->StartSequence(a->Chain());  // begun at boot, frame 0
    Step(10);
    EXPECT_EQ(journal, (Journal{"step@0", "step@2", "step@4", "end@6"}));
}

TEST_F(Sequences, NextFrameResumesInTheFollowingFrames) {
    Step(2);
    a->StartSequence(a->NextFrames(3));
    Step(5);
    EXPECT_EQ(journal, (Journal{"next@3", "next@4", "next@5"}));
    EXPECT_EQ(a->locals, 0);
    EXPECT_EQ(scene.SequenceCount(), 0u);
}

TEST_F(Sequences, ScaledTimeDrivesWaits) {
    scene.timeScale = 0.5f;
    a->StartSequence(a->WaitThenNote(0.05, "end"));  // 3 steps of real time become 6
    Step(10);
    EXPECT_EQ(journal, (Journal{"end@6"}));
}

// A parent waiting on a sequence goes on in the frame that sequence ended in, whichever
// of the two was started first.
TEST_F(Sequences, AwaitingAChildResumesInTheFrameTheChildEnds) {
    Step(1);
    a->StartSequence(a->AwaitChild(b, 0.1));  // child ends at frame 1 + 6
    Step(10);
    EXPECT_EQ(journal, (Journal{"parent@1", "child@7", "parent resumed@7", "parent end@8"}));
    EXPECT_EQ(a->locals + b->locals, 0);
}

TEST_F(Sequences, AwaitingAnOlderSequenceResumesInTheFrameItEnds) {
    Step(1);
    auto first = b->StartSequence(b->WaitThenNote(0.1, "first"));
    a->StartSequence(a->AwaitRef(first));
    Step(10);
    EXPECT_EQ(journal, (Journal{"first@7", "after other@7"}));
}

TEST_F(Sequences, AwaitingAFinishedSequenceGoesOnAtOnce) {
    auto done = b->StartSequence(b->NextFrames(0));
    EXPECT_FALSE(done.Running());
    a->StartSequence(a->AwaitRef(done));
    EXPECT_EQ(journal, (Journal{"after other@0"}));
}

TEST_F(Sequences, DisablingTheOwnerDestroysItsSequencesForGood) {
    a->StartSequence(a->WaitThenNote(0.05, "a"));
    auto child = Make("child", a->gameObject());
    child->StartSequence(child->NextFrames(5));
    Step();
    EXPECT_EQ(a->locals, 1);
    a->gameObject()->SetActive(false);  // the parent's switch stops the child's too
    EXPECT_EQ(a->locals, 0);
    EXPECT_EQ(child->locals, 0);
    EXPECT_EQ(scene.SequenceCount(), 0u);
    a->gameObject()->SetActive(true);
    Step(10);
    EXPECT_EQ(journal, (Journal{"next@1"}));
}

TEST_F(Sequences, DisablingOnlyTheComponentKeepsThemRunning) {
    a->StartSequence(a->NextFrames(2));
    a->SetEnabled(false);
    Step(3);
    EXPECT_EQ(journal, (Journal{"next@1", "next@2"}));
}

TEST_F(Sequences, StartingOnAnInactiveObjectRunsNothing) {
    a->gameObject()->SetActive(false);
    auto ref = a->StartSequence(a->NextFrames(1));
    EXPECT_FALSE(ref.Running());
    EXPECT_EQ(a->locals, 0);
    a->gameObject()->SetActive(true);
    Step(2);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Sequences, DestroyingTheOwnerEndsThemAtTheEndOfTheFrame) {
    a->StartSequence(a->NextFrames(5));
    Step();
    scene.Destroy(a->gameObject());
    Step();  // the object is still there for this frame's sequence phase
    EXPECT_EQ(scene.SequenceCount(), 0u);
    Step(5);
    EXPECT_EQ(journal, (Journal{"next@1", "next@2"}));
}

TEST_F(Sequences, OwnStepThatDeactivatesTheOwnerEndsAtItsNextWait) {
    a->StartSequence(a->DeactivateSelfMidStep(false));
    EXPECT_EQ(a->locals, 0);
    EXPECT_EQ(journal, (Journal{"before@0", "same step@0"}));
    a->gameObject()->SetActive(true);
    Step(3);
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(scene.SequenceCount(), 0u);
}

TEST_F(Sequences, OwnStepThatDeactivatesTheOwnerWhenResumedByTheFrame) {
    a->StartSequence(a->DeactivateSelfMidStep(true));
    b->StartSequence(b->NextFrames(2));  // later in the same phase: still advances
    Step();
    EXPECT_EQ(a->locals, 0);
    a->gameObject()->SetActive(true);
    Step(3);
    EXPECT_EQ(journal, (Journal{"before@1", "same step@1", "next@1", "next@2"}));
    EXPECT_EQ(scene.SequenceCount(), 0u);
}

// The child's first step switches the parent's object off while the parent is running.
TEST_F(Sequences, ChildThatDeactivatesTheParentsOwnerEndsTheParent) {
    a->StartSequence(a->ParentOfSwitchOff(a));  // child owned by the same component
    EXPECT_EQ(journal, (Journal{"switched off@0"}));
    EXPECT_EQ(a->locals, 0);
    a->gameObject()->SetActive(true);
    Step(20);
    EXPECT_EQ(journal, (Journal{"switched off@0"}));
    EXPECT_EQ(scene.SequenceCount(), 0u);
}

TEST_F(Sequences, ChildOfAnotherOwnerThatDeactivatesTheParentsOwner) {
    a->StartSequence(a->ParentOfSwitchOff(b));
    EXPECT_EQ(a->locals, 0);  // the parent is gone as soon as it suspends
    EXPECT_EQ(b->locals, 1);  // the child's owner is still on: it goes on
    Step(10);
    EXPECT_EQ(journal, (Journal{"switched off@0", "child end@6"}));
    EXPECT_EQ(scene.SequenceCount(), 0u);
}

TEST_F(Sequences, StopAllSequencesStopsOnlyThatComponents) {
    a->StartSequence(a->NextFrames(3));
    a->StartSequence(a->WaitThenNote(0.02, "a"));
    b->StartSequence(b->WaitThenNote(0.02, "b"));
    Step();
    a->StopAllSequences();
    EXPECT_EQ(a->locals, 0);
    Step(5);
    EXPECT_EQ(journal, (Journal{"next@1", "b@2"}));
}

TEST_F(Sequences, AThrowingStepEndsOnlyThatSequence) {
    a->StartSequence(a->Throws());
    a->StartSequence(a->NextFrames(2));
    Step(3);
    EXPECT_EQ(journal, (Journal{"next@1", "next@2"}));
    EXPECT_TRUE(log.Has("broken step"));
    EXPECT_EQ(scene.SequenceCount(), 0u);
}

// --- delayed calls

TEST_F(Sequences, InvokeFiresInTheFirstFrameTheDelayHasPassed) {
    Step(2);
    a->Invoke("Hit", 0.1f);  // 6 steps
    a->Invoke("Other", 0);   // next frame at the earliest
    EXPECT_TRUE(a->IsInvoking("Hit"));
    Step(10);
    EXPECT_EQ(journal, (Journal{"Other@3", "Hit@8"}));
    EXPECT_FALSE(a->IsInvoking("Hit"));
}

TEST_F(Sequences, InvokeFromUpdateWithNoDelayFiresNextFrame) {
    Step(2);
    a->inUpdate = [this] { a->Invoke("Hit", 0); };
    Step(3);
    EXPECT_EQ(journal, (Journal{"Hit@4"}));
}

TEST_F(Sequences, CancelInvokeDropsOnlyThatName) {
    a->Invoke("Hit", 0.05f);
    a->Invoke("Other", 0.05f);
    a->CancelInvoke("Hit");
    EXPECT_FALSE(a->IsInvoking("Hit"));
    Step(5);
    EXPECT_EQ(journal, (Journal{"Other@3"}));
}

TEST_F(Sequences, NoCallOnADestroyedOwner) {
    a->Invoke("Hit", 0.05f);
    Step();
    scene.Destroy(a->gameObject());
    Step(5);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Sequences, UnknownHandlerIsLogged) {
    a->Invoke("Nobody", 0);
    Step();
    EXPECT_TRUE(log.Has("Nobody"));
}

}  // namespace
