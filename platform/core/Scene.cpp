/*
 * Owns the object tree and runs its life frame by frame. Frame advances the clocks, then runs
 * starts, updates, sequences, delayed calls, host reports, input and destruction, and renders
 * last. Much of the work is queued and handled at its own step, so hooks can ask for changes while
 * lists are being walked. Component lists use slots that are emptied in place and closed up later.
 * Hooks run under a guard that logs exceptions, so one failure does not end the frame.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/core/DrawOrder.h"
#include "platform/core/Log.h"
#include "platform/core/Pool.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/Template.h"
#include "platform/core/TextTable.h"
#include "platform/core/Widgets.h"
#include "platform/core/Sort.h"

namespace fw {

namespace {
// Every live scene in creation order; scenes may end in any order (tests, tools).
std::vector<Scene*>& LiveScenes() {
    // Built on first call, so it is ready even for a scene made during static initialization.
    static std::vector<Scene*> s;
    return s;
}
// Waits and due times allow for the rounding of a clock summed from fixed steps.
constexpr double kTimeSlack = 1e-6;
}  // namespace

Scene::Scene()
    : root_(std::make_shared<SceneObject>(this, "")),
      resources_(std::make_unique<Resources>()),
      sprites_(std::make_unique<SpriteCatalog>()),
      texts_(std::make_unique<TextTable>()) {
    LiveScenes().push_back(this);
}

bool Scene::SetLanguage(const std::string& language) {
    // Texts decide first: if they refuse the language, the sprites keep their variant and the two
    // do not drift apart.
    if (!texts_->SetLanguage(language)) return false;
    sprites_->SetVariant(language);
    return true;
}

Scene::~Scene() {
    // Program end: every object is disabled and destroyed with its notifications.
    // Last made goes first: the game controller saves before the board and screens it reads go.
    auto tops = root_->children_;
    // Destroy only queues, so this loop sets the order and RunDestroys below does the work.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) Destroy(it->get());
    RunDestroys();
    // Sequences still suspended hold coroutine frames, which must be destroyed by hand before the
    // list lets go of them.
    for (auto& s : sequences_) Cancel(*s);
    sequences_.clear();
    calls_.clear();
    pools_.clear();
    root_.reset();
    // Whatever outlives the scene (held elsewhere) no longer has lists to leave.
    for (Component* c : components_)
        if (c) c->listedIn_ = nullptr;
    for (Component* c : unstarted_)
        if (c) c->listedIn_ = nullptr;
    auto& live = LiveScenes();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// The newest scene still alive; when it ends, the one made before it becomes current again.
Scene* Scene::Current() { return LiveScenes().empty() ? nullptr : LiveScenes().back(); }

void Scene::Guard(const char* what, const std::function<void()>& fn) { GuardCall(what, fn); }

// --- objects

SceneObject* Scene::CreateObject(const std::string& name, SceneObject* parent) {
    // The parent's child list holds the owning pointer and parent_ points back without owning.
    // With no parent given, the object goes under the root.
    auto obj = std::make_shared<SceneObject>(this, name);
    SceneObject* p = parent ? parent : root_.get();
    obj->parent_ = p;
    p->children_.push_back(obj);
    TreeShape::Changed();
    return obj.get();
}

void Scene::Destroy(SceneObject* obj) {
    // The root can't be destroyed this way, and destroyPending_ keeps an object from being queued
    // twice. Until RunDestroys the object stays in the tree and keeps working.
    if (!obj || obj == root_.get() || obj->destroyPending_) return;
    obj->destroyPending_ = true;
    destroyQueue_.push_back(obj->weak_from_this());
}

// Depth first, in child order: a child is compared before its own children are searched. An
// inactive object hides its whole subtree, so a name below it is not found.
static SceneObject* FindIn(const SceneObject* o, const std::string& name) {
    for (auto& ch : o->children()) {
        if (!ch->ActiveSelf()) continue;
        if (ch->name == name) return ch.get();
        if (auto* f = FindIn(ch.get(), name)) return f;
    }
    return nullptr;
}

SceneObject* Scene::Find(const std::string& name) const { return FindIn(root_.get(), name); }

void Scene::Register(Component* c) {
    // A component already listed keeps its slots; listing it twice would run its Update twice a
    // frame.
    if (c->listedIn_) return;
    c->listedIn_ = this;
    c->slot_ = components_.size();
    components_.push_back(c);
    c->unstartedSlot_ = unstarted_.size();
    unstarted_.push_back(c);
}

void Scene::Unlist(Component& c) {
    // The slot is emptied, not erased, because a loop may be walking the list by index and erasing
    // would make it skip a component. The identity check matters: after RunStarts closes up its
    // list, a started component's unstartedSlot_ can point at another component.
    if (c.slot_ < components_.size() && components_[c.slot_] == &c) {
        components_[c.slot_] = nullptr;
        ++freedSlots_;
    }
    if (c.unstartedSlot_ < unstarted_.size() && unstarted_[c.unstartedSlot_] == &c) unstarted_[c.unstartedSlot_] = nullptr;
    c.listedIn_ = nullptr;
}

// Runs one hook and logs what it throws under the name `what`. Taking the callable as it is, it
// needs no std::function, which suits the loops that run for every component.
template <class F>
void Scene::GuardCall(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Write(std::string(what) + ": " + e.what());
    } catch (...) {
        Log::Write(std::string(what) + ": unknown error");
    }
}

void Scene::RemoveLater(Component* c) { removeQueue_.push_back(c->weak_from_this()); }

// Enable is announced parent first, disable children first.
void Scene::NotifyActivation(SceneObject* obj) {
    // Works on copies, since a hook may add or remove components and children. notifiedEnabled_ is
    // set before the hook runs, so a nested call does not announce the same change twice.
    for (auto& c : std::vector<std::shared_ptr<Component>>(obj->components_)) {
        const bool should = c->IsActiveAndEnabled() && !c->destroyed_;
        if (should && !c->notifiedEnabled_) {
            c->notifiedEnabled_ = true;
            Guard("OnEnable", [&] { c->OnEnable(); });
        }
    }
    for (auto& ch : std::vector<std::shared_ptr<SceneObject>>(obj->children_)) NotifyActivation(ch.get());
    // The state is asked again after the children, because their hooks may have switched this
    // object off in the meantime.
    for (auto& c : std::vector<std::shared_ptr<Component>>(obj->components_)) {
        const bool should = c->IsActiveAndEnabled() && !c->destroyed_;
        if (!should && c->notifiedEnabled_) {
            c->notifiedEnabled_ = false;
            Guard("OnDisable", [&] { c->OnDisable(); });
        }
    }
}

void Scene::RefreshActivation(SceneObject* obj) {
    // Notifications go first, so OnDisable still finds the object's sequences; they are cancelled
    // afterwards.
    NotifyActivation(obj);
    CancelInactiveSequences();
}

void Scene::CancelInactiveSequences() {
    for (auto& s : std::vector<std::shared_ptr<SequenceState>>(sequences_)) {
        if (s->done || s->cancelled) continue;
        auto owner = s->owner.lock();
        // Only the object's activity counts here. Disabling just the component leaves its
        // sequences running.
        if (!owner || owner->destroyed_ || !owner->gameObject()->ActiveInHierarchy()) Cancel(*s);
    }
}

// --- sequences

bool SequenceRef::await_suspend(Sequence::Handle h) const {
    // Returning false carries on without suspending, which is how a sequence that awaits an
    // already finished one goes on in the same step.
    SequenceState* st = h.promise().state;
    // Stopped during this step (its owner was switched off): suspend, so it is destroyed
    // now instead of running on past the wait.
    if (st->cancelled) return true;
    if (!Running()) return false;
    st->wait = SequenceState::WaitKind::Sequence;
    st->child = s_;
    return true;
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
    SequenceState* st = h.promise().state;
    st->wait = SequenceState::WaitKind::Seconds;
    // Measured on the scaled clock, so the wait stretches in slow motion and stands still while
    // timeScale is 0.
    st->waitStart = st->scene->time();
    st->waitSeconds = seconds;
    // Remembering the frame makes even a wait of 0 seconds last until the next one: begun in frame
    // 7, it resumes in frame 8 at the earliest.
    st->waitFrame = st->scene->frameCount();
}

void WaitNextFrame::await_suspend(Sequence::Handle h) const {
    SequenceState* st = h.promise().state;
    st->wait = SequenceState::WaitKind::Frame;
    st->waitFrame = st->scene->frameCount();
}

SequenceRef Scene::StartSequence(Component* owner, Sequence seq) {
    // From here on the handle is owned by this function, so each way out must destroy it or hand
    // it to a state.
    Sequence::Handle h = seq.Release();
    if (!h) return {};
    if (!owner || owner->destroyed_ || !owner->gameObject()->InScene() || !owner->gameObject()->ActiveInHierarchy()) {
        h.destroy();  // an inactive object runs no sequences
        return {};
    }
    auto st = std::make_shared<SequenceState>();
    st->handle = h;
    st->scene = this;
    st->owner = owner->weak_from_this();
    h.promise().state = st.get();
    sequences_.push_back(st);
    // The first step runs before this returns, up to the first wait. The state is already linked
    // and listed by then, so the step can wait or be cancelled, and the returned reference may
    // already be done.
    Resume(*st);
    return SequenceRef(st);
}

void Scene::Resume(SequenceState& s) {
    // While running is set, Cancel only marks the sequence; destroying a coroutine that is still
    // executing would be undefined behaviour.
    s.running = true;
    s.wait = SequenceState::WaitKind::None;
    s.handle.resume();
    s.running = false;
    if (s.error) {
        // Rethrown only to read its message; the error ends this sequence, not the frame.
        try {
            std::rethrow_exception(s.error);
        } catch (const std::exception& e) {
            Log::Write(std::string("sequence: ") + e.what());
        } catch (...) {
            Log::Write("sequence: unknown error");
        }
        s.error = nullptr;
    }
    if (s.handle.done() || s.cancelled) {
        // The state is marked done and gives up the handle before the frame is destroyed, so a
        // destructor in it that leads back to Cancel finds nothing to destroy a second time.
        auto h = s.handle;
        s.handle = {};
        s.done = true;
        h.destroy();
    }
}

void Scene::Cancel(SequenceState& s) {
    if (s.done) return;
    s.cancelled = true;
    if (s.running) return;  // destroyed by Resume once it suspends
    auto h = s.handle;
    s.handle = {};
    s.done = true;
    if (h) h.destroy();
}

void Scene::StopSequences(const Component* owner) {
    // A copy is walked because destroying a coroutine runs the destructors of its locals, which
    // may reach this list.
    for (auto& s : std::vector<std::shared_ptr<SequenceState>>(sequences_))
        if (s->owner.lock().get() == owner) Cancel(*s);
}

size_t Scene::SequenceCount() const {
    // Finished sequences stay listed until the next RunSequences, so they are left out of the
    // count.
    return std::count_if(sequences_.begin(), sequences_.end(), [](auto& s) { return !s->done; });
}

void Scene::RunSequences() {
    // Resumes `s` when its wait is over; true when it did.
    auto advance = [this](SequenceState& s, bool sequenceWaitsOnly) {
        if (s.done) return false;
        auto owner = s.owner.lock();
        if (!owner || owner->destroyed_ || !owner->gameObject()->ActiveInHierarchy()) {
            Cancel(s);
            return false;
        }
        bool ready = false;
        switch (s.wait) {
            case SequenceState::WaitKind::Seconds:
                // The slack matters when summed steps fall just short: 0.4999999 elapsed still
                // satisfies a wait of 0.5. The frame test holds back waits begun in this same
                // frame.
                ready = !sequenceWaitsOnly && frame_ > s.waitFrame && time_ - s.waitStart + kTimeSlack >= s.waitSeconds;
                break;
            case SequenceState::WaitKind::Sequence: {
                auto c = s.child.lock();
                // A child whose state is gone counts as finished, so its parent cannot wait
                // forever.
                ready = !c || c->done;
                break;
            }
            case SequenceState::WaitKind::Frame:
            case SequenceState::WaitKind::None: ready = !sequenceWaitsOnly && frame_ > s.waitFrame; break;
        }
        if (ready) Resume(s);
        return ready;
    };
    for (size_t i = 0; i < sequences_.size(); ++i) {
        // The pointer is copied because a resumed step may start sequences and make the list
        // reallocate. Those new ones are reached by this pass too, but the frame test holds their
        // timed waits until the next frame.
        std::shared_ptr<SequenceState> s = sequences_[i];
        advance(*s, false);
    }
    // A sequence waiting on another goes on in the frame that one ended in, even when the
    // other came later in this pass (a child started by its parent always does).
    for (bool again = true; again;) {
        // If A waits on B and B on C, C's end resumes B, and if B then ends, another round resumes
        // A. Timed waits are left out, so no sequence gets a second timed step in one frame.
        again = false;
        for (size_t i = 0; i < sequences_.size(); ++i) {
            std::shared_ptr<SequenceState> s = sequences_[i];
            if (advance(*s, true)) again = true;
        }
    }
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](auto& s) { return s->done; }),
                     sequences_.end());
}

// --- delayed calls

void Scene::Invoke(Component* owner, const std::string& name, float delay) {
    // The weak pointer tells whether the owner still lives, while the raw one is only compared,
    // for cancelling. The frame number keeps a call with delay 0 from running in the frame that
    // queued it.
    calls_.push_back({owner->weak_from_this(), owner, name, time_ + delay, frame_});
}

void Scene::CancelInvoke(const Component* owner, const std::string& name) {
    // An empty name drops all of the owner's calls, which destruction relies on. IsInvoking has no
    // such wildcard.
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                [&](const DelayedCall& c) { return c.ownerRaw == owner && (name.empty() || c.name == name); }),
                 calls_.end());
}

bool Scene::IsInvoking(const Component* owner, const std::string& name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) { return c.ownerRaw == owner && c.name == name; });
}

void Scene::RunDelayedCalls() {
    // Due calls are moved out before any runs, so handlers can queue or cancel calls without
    // upsetting this loop.
    std::vector<DelayedCall> due;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (frame_ > it->queuedFrame && time_ + kTimeSlack >= it->due) {
            due.push_back(std::move(*it));
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
    // One long frame can make several calls due; a call due at 0.1 then runs before one due at
    // 0.2, even if it was queued later.
    StableSortShort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) { return a.due < b.due; });
    for (auto& c : due) {
        auto owner = c.owner.lock();
        if (!owner || owner->destroyed_) continue;
        const Handler* h = owner->GetHandler(c.name);
        if (!h) {
            Log::Write("delayed call: nothing handles " + c.name);
            continue;
        }
        // The handler runs from a copy, since it may replace its own registration while it is
        // running.
        Handler copy = *h;
        Guard(c.name.c_str(), [&] { copy(""); });
    }
}

// --- host reports and taps

void Scene::QueueHostReport(std::function<void()> report) { reports_.push_back(std::move(report)); }

void Scene::RunHostReports() {
    // A report queued by a running report lands in the emptied list and waits for the next frame.
    auto batch = std::move(reports_);
    reports_.clear();
    for (auto& r : batch) Guard("host report", r);
}

void Scene::QueueTap(Ref<SceneObject> target) {
    // Taps and real pointer moves count as pointer use; keys do not.
    ++pointerUses_;
    input_.push_back({target.weak(), std::nullopt, std::nullopt});
}
void Scene::QueueTapAt(Vec3 p) {
    ++pointerUses_;
    input_.push_back({{}, p, std::nullopt});
}
void Scene::QueueKey(Key key) { input_.push_back({{}, std::nullopt, key}); }

void Scene::PointerMoved(Vec3 p) {
    // A move reported at the same spot is not counted as use.
    if (hover_ && hover_->x == p.x && hover_->y == p.y) return;
    hover_ = p;
    ++pointerUses_;
}
void Scene::PointerLeft() { hover_.reset(); }

// The buttons in draw order (an object's own before its children's), kept while the tree's shape
// stands still: the board's aim asks every frame, and sorting the tree was most of it. The
// button drawn last under the finger is the one on top, so the search runs from the end.
static void ButtonsInDrawOrder(const SceneObject* o, std::vector<Button*>& out, size_t level) {
    if (!o->ActiveSelf()) return;
    for (auto& c : o->components())
        if (Button* b = c->AsButton()) out.push_back(b);
    if (o->children().empty()) return;
    thread_local std::vector<std::vector<const SceneObject*>> orders;  // one per tree level
    if (orders.size() <= level) orders.resize(level + 1);
    // The level's buffer is moved out for the walk, because a deeper call may resize `orders` and
    // would leave a reference dangling. Moving it back afterwards keeps its capacity for the next
    // walk.
    std::vector<const SceneObject*> order = std::move(orders[level]);
    ChildrenInDrawOrder(o, order);
    for (const SceneObject* k : order) ButtonsInDrawOrder(k, out, level + 1);
    orders[level] = std::move(order);
}

Button* Scene::HitTest(Vec3 p) const {
    // Either counter changing makes the cached order stale. Destruction bumps both, so pointers to
    // freed buttons are dropped before the next search.
    if (hitShape_ != TreeShape::Epoch() || hitActive_ != ActiveFlag::Epoch()) {
        hitOrder_.clear();
        ButtonsInDrawOrder(root_.get(), hitOrder_, 0);
        hitShape_ = TreeShape::Epoch();
        hitActive_ = ActiveFlag::Epoch();
    }
    // The gathering looks only at whether objects are active, so the button's own enabled state is
    // checked here.
    for (auto it = hitOrder_.rbegin(); it != hitOrder_.rend(); ++it)
        if ((*it)->IsActiveAndEnabled() && (*it)->Contains(p)) return *it;
    return nullptr;
}

bool Scene::TakesTaps(const SceneObject* obj) const {
    // One ancestor that isn't taking taps yet blocks everything below it. The unscaled clock is
    // used, so the delay also runs out while timeScale is 0.
    for (; obj; obj = obj->parent())
        if (unscaledTime_ + kTimeSlack < obj->tapsFrom_) return false;
    return true;
}

void Scene::RunTap(const Input& t) {
    Button* b = nullptr;
    // A tap at a point goes to the topmost button there. A tap on a target skips the hit test, so
    // a button drawn over it does not block it.
    if (t.point) {
        b = HitTest(*t.point);
    } else if (auto obj = t.target.lock()) {
        if (obj->ActiveInHierarchy()) b = obj->GetComponent<Button>();
    }
    // A screen that is closing takes no second press (two fingers, or two taps in a frame); one
    // that has just opened none at all, so a finger aimed at the screen below cannot hit it.
    if (b && b->IsActiveAndEnabled() && !b->gameObject()->Closing() && TakesTaps(b->gameObject()))
        Guard("tap", [b] { b->Click(); });
}

void Scene::RunInput() {
    // Taps and keys share one queue and so keep their order of arrival. Input queued by a handler
    // waits for the next frame.
    auto batch = std::move(input_);
    input_.clear();
    for (auto& in : batch) {
        if (!in.key) {
            RunTap(in);
            continue;
        }
        // Components added by a key's handler hear the next key, not this one.
        const size_t n = components_.size();
        for (size_t i = 0; i < n && i < components_.size(); ++i) {
            Component* c = components_[i];
            if (!c || !c->started_ || c->destroyed_ || !c->IsActiveAndEnabled()) continue;
            GuardCall("key", [&] { c->OnKey(*in.key); });
        }
    }
}

// --- destruction

void Scene::DestroyNow(SceneObject* obj) {
    // The parent's list may hold the last owning pointer, so this one keeps the object alive until
    // the function ends.
    std::shared_ptr<SceneObject> keep = obj->shared_from_this();
    // Switched off directly, so that OnDisable reaches the whole subtree before the first
    // OnDestroy.
    obj->activeSelf_ = false;
    NotifyActivation(obj);
    std::function<void(SceneObject*)> destroyAll = [&](SceneObject* o) {
        // Children go before the object's own components, so a parent's OnDestroy runs after those
        // below it.
        for (auto& ch : std::vector<std::shared_ptr<SceneObject>>(o->children_)) destroyAll(ch.get());
        for (auto& c : std::vector<std::shared_ptr<Component>>(o->components_)) {
            if (c->destroyed_) continue;
            // Set before the hook, so that code it calls already sees the component as destroyed
            // and OnDestroy runs once.
            c->destroyed_ = true;
            StopSequences(c.get());
            CancelInvoke(c.get(), "");
            Guard("OnDestroy", [&] { c->OnDestroy(); });
        }
    };
    destroyAll(obj);
    if (SceneObject* p = obj->parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), keep), sib.end());
    }
    obj->parent_ = nullptr;
    // The subtree left the tree without SetActive, so both counters are bumped here to refresh
    // what HitTest keeps.
    ActiveFlag::Changed();
    TreeShape::Changed();
}

void Scene::RunDestroys() {
    // Destroy hooks may mark more objects; they go in the same pass.
    while (!destroyQueue_.empty() || !removeQueue_.empty()) {
        // The queue is moved out because hooks may add to it; the outer loop then picks up what
        // they added.
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& w : objs)
            if (auto o = w.lock()) DestroyNow(o.get());
        auto comps = std::move(removeQueue_);
        removeQueue_.clear();
        for (auto& w : comps) {
            // This owning pointer keeps the component alive after it is erased from its object's
            // list below.
            auto c = w.lock();
            if (!c || c->destroyed_) continue;
            c->destroyed_ = true;
            StopSequences(c.get());
            CancelInvoke(c.get(), "");
            Guard("OnDestroy", [&] { c->OnDestroy(); });
            auto& list = c->object_->components_;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
            TreeShape::Changed();
        }
    }
    // The slots of freed components go; the others keep their order.
    if (freedSlots_ == 0) return;
    freedSlots_ = 0;
    // Closes the gaps and rewrites each slot, as Unlist relies on it: with [A, null, C], C moves
    // from slot 2 to 1. Frame calls this after its component loops are over, so no index is in
    // use.
    size_t kept = 0;
    for (Component* c : components_)
        if (c) {
            c->slot_ = kept;
            components_[kept++] = c;
        }
    components_.resize(kept);
}

// --- the loop

// Only the components still waiting are looked at (every frame: most of the scene has started
// long ago); those made by a Start are reached in the same pass, as they were made.
void Scene::RunStarts() {
    if (unstarted_.empty()) return;
    // The size is read again on each turn, which is how components added by a Start are reached.
    for (size_t i = 0; i < unstarted_.size(); ++i) {
        Component* c = unstarted_[i];
        if (!c || c->started_ || c->destroyed_ || !c->IsActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not tried again every frame.
        c->started_ = true;
        GuardCall("Start", [&] { c->Start(); });
    }
    // Components that are inactive now stay listed and get their Start once they become active.
    size_t kept = 0;
    for (Component* c : unstarted_)
        if (c && !c->started_ && !c->destroyed_) {
            c->unstartedSlot_ = kept;
            unstarted_[kept++] = c;
        }
    unstarted_.resize(kept);
}

void Scene::RunUpdates() {
    // Components added during this pass lie beyond n and wait. One that has not had its Start is
    // skipped, so Start comes before the first Update.
    const size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->started_ || c->destroyed_ || !c->IsActiveAndEnabled()) continue;
        GuardCall("Update", [c] { c->Update(); });
    }
}

// Lets the first objects start before any time has passed; the frame count and clocks stay as they
// are.
void Scene::Boot() { RunStarts(); }

void Scene::Frame(double dt) {
    // Counted up first, so waits and calls recorded in the last frame pass their frame test in
    // this one.
    ++frame_;
    deltaTime_ = static_cast<float>(dt * timeScale);
    // With dt 0.016 and timeScale 0.5, the game clock gains 0.008 and the unscaled clock 0.016.
    time_ += dt * timeScale;
    unscaledTime_ += dt;
    RunStarts();
    RunUpdates();
    RunSequences();
    RunDelayedCalls();
    RunHostReports();
    RunInput();
    // Destruction comes after every step that runs hooks and before drawing, so marked objects
    // stay usable through the frame but are not rendered.
    RunDestroys();
    if (render) render();
}

Scene::Activity Scene::CurrentActivity() const {
    // Delayed calls do not count as activity here; SecondsToNextCall tells how long a caller may
    // wait for them.
    if (SequenceCount() || !reports_.empty() || !input_.empty()) return Activity::Active;
    bool ambient = false;
    for (Component* c : components_)
        if (c)
            if (c->Animating()) {
                // One animating component that isn't ambient settles the answer; ambient ones
                // matter only if no such component is found.
                if (!c->Ambient()) return Activity::Active;
                ambient = true;
            }
    return ambient ? Activity::Ambient : Activity::Idle;
}

double Scene::SecondsToNextCall() const {
    double soonest = std::numeric_limits<double>::infinity();
    for (const DelayedCall& c : calls_) soonest = std::min(soonest, c.due - time_);
    // A call already due gives 0 even while timeScale is 0.
    if (soonest <= 0) return 0;
    // Converts game seconds to real ones: 1 second left at timeScale 0.5 takes 2. With time
    // stopped, or no calls queued, the answer is infinity.
    return timeScale > 0 ? soonest / timeScale : std::numeric_limits<double>::infinity();
}

bool Scene::Busy() const {
    // Unlike CurrentActivity, a delayed call still waiting counts here, and ambient animation is
    // not told apart.
    if (SequenceCount() || !calls_.empty() || !reports_.empty() || !input_.empty()) return true;
    for (Component* c : components_)
        if (c && c->Animating()) return true;
    return false;
}

// --- pools

Pool* Scene::CreatePool(const std::string& name, SceneObject* layer) {
    // Creating a pool under a name in use replaces the old one, and pointers to that one become
    // invalid.
    auto& p = pools_[name];
    p = std::make_unique<Pool>(*this, name, layer);
    return p.get();
}

Pool* Scene::GetPool(const std::string& name) const {
    auto it = pools_.find(name);
    return it == pools_.end() ? nullptr : it->second.get();
}

}  // namespace fw
