// The scene and its frame loop. One frame, in order: per-frame Update of enabled
// components, running sequences, delayed calls that are due, host reports, input (taps and
// keys, in the order they came), destruction of objects marked during the frame, then the
// backend's render.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Keys.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"

namespace fw {

class Pool;
class Resources;
class Settings;
class AudioDevice;
class HostBridge;
class SpriteCatalog;
class TextTable;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that class-wide look-ups search (the last one created that still lives).
    static Scene* Current();

    // --- objects
    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);
    SceneObject* root() const { return root_.get(); }
    // Marks the object for destruction at the end of the frame.
    void Destroy(SceneObject* obj);
    // First active object of that name, depth-first in creation order.
    SceneObject* Find(const std::string& name) const;
    template <class T>
    T* FindComponent() const;  // first active and enabled component of type T
    SceneObject* mainCamera = nullptr;

    // --- time: `time` is seconds since start, scaled by timeScale like deltaTime
    double time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    float timeScale = 1;
    uint64_t frameCount() const { return frame_; }
    double unscaledTime() const { return unscaledTime_; }

    // --- the loop
    // Runs the start-up calls that are due; called once before the first frame.
    void Boot();
    void Frame(double dt);
    // True while anything could change what is drawn without input (tweens, sequences, calls).
    bool Busy() const;
    // What the picture is doing: still, only endless loops, or something that will end.
    enum class Activity { Idle, Ambient, Active };
    Activity CurrentActivity() const;
    // Seconds of real time until the next delayed call is due (0 if one is; infinite if none).
    double SecondsToNextCall() const;
    std::function<void()> render;

    // --- input from the backends
    void QueueTap(Ref<SceneObject> target);       // a finger on this object's button
    void QueueTapAt(Vec3 worldPoint);             // hit-tested in the tap phase
    void QueueHostReport(std::function<void()> report);
    // A key press, delivered in the input phase to every active component's OnKey.
    void QueueKey(Key key);
    // The phone's back key: the game treats it as Escape.
    void QueueBackKey() { QueueKey(Key::Back); }
    // Which keys the game uses now; a backend passes the others on (a page keeps its Tab).
    // Unset: every key.
    std::function<bool(Key)> keyWanted;
    bool KeyWanted(Key key) const { return !keyWanted || keyWanted(key); }
    // A mouse over the window (no button needed): where it is, or nothing once it has left.
    void PointerMoved(Vec3 worldPoint);
    void PointerLeft();
    const std::optional<Vec3>& HoverPoint() const { return hover_; }
    // Counts every use of a pointer (taps queued, moves): a change says the player took the mouse.
    uint64_t PointerUses() const { return pointerUses_; }
    // The topmost active button under the point (drawn last, see DrawOrder.h), or null.
    class Button* HitTest(Vec3 worldPoint) const;
    // False while the object or one above it ignores taps (SceneObject::IgnoreTapsFor).
    bool TakesTaps(const SceneObject* obj) const;

    // --- services
    Random& random() { return random_; }
    Resources& resources() { return *resources_; }
    SpriteCatalog& sprites() { return *sprites_; }
    TextTable& texts() { return *texts_; }
    const TextTable& texts() const { return *texts_; }
    // Shows the texts and the language's own pictures ("name@lang") of a loaded language;
    // false for one without a table.
    bool SetLanguage(const std::string& language);
    Settings* settings = nullptr;
    AudioDevice* audio = nullptr;
    HostBridge* host = nullptr;

    Pool* CreatePool(const std::string& name, SceneObject* layer);
    Pool* GetPool(const std::string& name) const;

    // Runs `fn`; an exception ends only that operation and is written to the log.
    static void Guard(const char* what, const std::function<void()>& fn);

    // --- for the framework's own parts
    SequenceRef StartSequence(Component* owner, Sequence seq);
    void StopSequences(const Component* owner);
    void Invoke(Component* owner, const std::string& name, float delay);
    void CancelInvoke(const Component* owner, const std::string& name);
    bool IsInvoking(const Component* owner, const std::string& name) const;
    void Register(Component* c);
    void RefreshActivation(SceneObject* obj);
    void RemoveLater(Component* c);
    size_t SequenceCount() const;

private:
    friend class Component;  // leaves the lists when freed
    struct DelayedCall {
        std::weak_ptr<Component> owner;
        const Component* ownerRaw;
        std::string name;
        double due;
        uint64_t queuedFrame;
    };
    struct Input {
        std::weak_ptr<SceneObject> target;
        std::optional<Vec3> point;
        std::optional<Key> key;  // set: a key press, not a tap
    };

    void RunStarts();
    void RunUpdates();
    void RunSequences();
    void RunDelayedCalls();
    void RunHostReports();
    void RunInput();
    void RunTap(const Input& t);
    void RunDestroys();
    void Resume(SequenceState& s);
    void Cancel(SequenceState& s);
    void DestroyNow(SceneObject* obj);
    void NotifyActivation(SceneObject* obj);
    void CancelInactiveSequences();

    std::shared_ptr<SceneObject> root_;
    // Every component in creation order, and those of them not started yet. Plain pointers: the
    // loop walks them several times a frame, and a weak handle's lock is most of what that cost.
    // A component takes itself off both lists as it goes (Unlist), leaving a null slot that the
    // end of a frame sweeps away.
    std::vector<Component*> components_;
    std::vector<Component*> unstarted_;
    size_t freedSlots_ = 0;  // null slots in components_ since the last sweep
    void Unlist(Component& c);
    template <class F>
    static void GuardCall(const char* what, F&& fn);
    std::vector<std::shared_ptr<SequenceState>> sequences_;
    std::vector<DelayedCall> calls_;
    std::deque<std::function<void()>> reports_;
    std::deque<Input> input_;
    std::vector<std::weak_ptr<SceneObject>> destroyQueue_;
    std::vector<std::weak_ptr<Component>> removeQueue_;
    std::map<std::string, std::unique_ptr<Pool>> pools_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SpriteCatalog> sprites_;
    std::unique_ptr<TextTable> texts_;
    Random random_;
    double time_ = 0;
    double unscaledTime_ = 0;
    float deltaTime_ = 0;
    uint64_t frame_ = 0;
    std::optional<Vec3> hover_;
    uint64_t pointerUses_ = 0;
    // HitTest's buttons in draw order and the shape counts they were listed at.
    mutable std::vector<Button*> hitOrder_;
    mutable uint64_t hitShape_ = 0, hitActive_ = 0;
};

template <class T>
T* Scene::FindComponent() const {
    for (Component* c : components_)
        if (c && c->IsActiveAndEnabled())
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

}  // namespace fw
