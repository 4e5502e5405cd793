// Scene objects and components. The scene owns its objects, an object owns its children
// and components; everything else holds Ref handles, which read as empty once destroyed.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Keys.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace fw {

class Scene;
class Component;
class Button;
class SceneObject;
int DrawDepth(const SceneObject* o);
class TemplateContext;
class Random;
struct TemplateBuild;

using Handler = std::function<void(const std::string& arg)>;

// Seconds a screen opened over another ignores taps (SceneObject::IgnoreTapsFor): a finger
// already on its way to a button of the screen below lands on the new one's first moments.
inline constexpr double kNewScreenTapGuard = 0.3;

// A count of one kind of change: an answer worked out at one count holds while it stands still.
template <class Kind>
class ChangeCount {
public:
    static void Changed() { epoch_.fetch_add(1, std::memory_order_relaxed); }
    static uint64_t Epoch() { return epoch_.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<uint64_t> epoch_{1};
};

// A value whose every change moves `Count`, so a write from anywhere (template building
// included) is never missed.
template <class T, class Count>
class CountedValue {
public:
    CountedValue(T v = T{}) : v_(v) {}
    operator T() const { return v_; }
    CountedValue& operator=(T v) {
        if (v != v_) Count::Changed();
        v_ = v;
        return *this;
    }

private:
    T v_;
};

// An object's own active flag; all objects' cached "active in the hierarchy" answers are
// checked against its count.
class ActiveFlag : public ChangeCount<ActiveFlag>, public CountedValue<bool, ActiveFlag> {
public:
    using CountedValue::CountedValue;
    using CountedValue::operator=;
};

// Counts changes to what a draw-order walk meets besides the active flags: objects made,
// destroyed or moved to another parent, components added, enabled, disabled or taken away, and
// depths. While this count and ActiveFlag's stand still, an order worked out before holds.
class TreeShape : public ChangeCount<TreeShape> {};

// An object's depth, which moves TreeShape's count when it changes.
using DepthValue = CountedValue<int, TreeShape>;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    // `scene` is null only for the detached trees that check a template at load time.
    SceneObject(Scene* scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    Vec3 localPosition;
    Vec3 localScale = Vec3::One();
    Vec3 localRotation;  // Euler angles in degrees; only z turns a 2D picture
    DepthValue depth = 0;  // draw order: higher depth is drawn later (on top); ties go by tree order
    float alpha = 1;     // multiplies the alpha of every widget below

    Scene& scene() const { return *scene_; }
    bool InScene() const { return scene_ != nullptr; }
    Ref<SceneObject> ref() { return Ref<SceneObject>(weak_from_this()); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    // Enable and disable notifications run at once for every component that changes state.
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyPending_; }
    // It or an object above it is marked for destruction at the end of this frame.
    bool Closing() const;
    // Taps on its buttons (and those of its children) are dropped for the next `seconds` of
    // unscaled time: a screen that has just opened over another is not hit by a finger that
    // aimed at the one below.
    void IgnoreTapsFor(double seconds);
    double TapsFrom() const { return tapsFrom_; }  // its own, not its parents'

    SceneObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    // Keeps the local transform, as the game's layers expect.
    void SetParent(SceneObject* newParent);
    // A child path "a/b/c"; the empty path is this object.
    SceneObject* Find(std::string_view path) const;
    // Alpha and transform composed from the root.
    float WorldAlpha() const;
    Vec3 WorldPosition() const;
    Vec3 WorldScale() const;
    float WorldRotationZ() const;
    Vec3 TransformPoint(const Vec3& local) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    // The component is disabled now and removed at the end of the frame.
    void RemoveComponent(Component* c);
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // The handler of that name on this object's components, else on its ancestors'.
    Handler FindHandler(const std::string& handlerName) const;

private:
    friend class Scene;
    friend class Component;
    friend struct TemplateBuild;
    Component* Attach(std::shared_ptr<Component> c, bool awake);

    Scene* scene_;
    SceneObject* parent_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    ActiveFlag activeSelf_ = true;
    // ActiveInHierarchy's last answer and the flags' count it was made at: the frame loop asks
    // for every component several times a frame, and the walk to the root was most of its cost.
    mutable uint64_t activeAt_ = 0;
    mutable bool activeInHierarchy_ = false;
    // DrawDepth's answer and the shape counts it was made at.
    mutable uint64_t drawDepthShape_ = 0, drawDepthActive_ = 0;
    mutable int drawDepth_ = 0;
    friend int DrawDepth(const SceneObject* o);
    bool destroyPending_ = false;
    double tapsFrom_ = 0;  // unscaled time from which it takes taps
};

class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject* gameObject() const { return object_; }
    Scene& scene() const { return object_->scene(); }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const { return enabled_ && object_->ActiveInHierarchy() && !removed_; }
    template <class T>
    Ref<T> ref() { return Ref<T>(std::static_pointer_cast<T>(shared_from_this())); }

    // Starts `seq` as a sequence owned by this component; it runs at once up to its first wait.
    SequenceRef StartSequence(Sequence seq);
    void StopAllSequences();
    // Calls the handler registered under `name` after `delay` seconds (next frame at the earliest).
    void Invoke(const std::string& name, float delay);
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;
    void RegisterHandler(const std::string& name, Handler h) { handlers_[name] = std::move(h); }
    const Handler* GetHandler(const std::string& name) const;

    // Template fields of this component: references into the template and plain values.
    virtual void Configure(const nlohmann::json& fields, TemplateContext& ctx);
    // True while it changes what is drawn by itself (a playing tween), so the loop stays awake.
    virtual bool Animating() const { return false; }
    // True when its animation never ends by itself (a looping tween), so it may be drawn calmly.
    virtual bool Ambient() const { return false; }
    // What a renderer draws of it: widgets and particles say which they are, without a cast.
    enum class Drawn { Nothing, Sprite, Label, SymbolLabel, Particles };
    virtual Drawn DrawnAs() const { return Drawn::Nothing; }
    // Itself if it takes taps: the hit test and the draw list ask every component, and a cast
    // costs more than the answer.
    virtual const Button* AsButton() const { return nullptr; }
    Button* AsButton() { return const_cast<Button*>(static_cast<const Component*>(this)->AsButton()); }

protected:
    Component() = default;
    // Lifecycle, in this order: Awake when added, OnEnable, Start before the first Update,
    // Update every frame while active and enabled, OnDisable, OnDestroy at the end of the frame.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A key press, in the input phase, for every active and enabled component that has started.
    virtual void OnKey(Key) {}

    // Before the component is attached: whether it starts enabled (tweens start stopped).
    void SetStartsEnabled(bool on) { enabled_ = on; }
    double Now() const;      // seconds since the scene started
    float DeltaTime() const;
    Random& Rand() const;

private:
    friend class SceneObject;
    friend class Scene;
    friend struct TemplateBuild;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool notifiedEnabled_ = false;  // OnEnable delivered without a matching OnDisable
    bool removed_ = false;
    bool destroyed_ = false;
    // Where it stands in its scene's lists (Scene::components_, unstarted_), to leave them when freed.
    Scene* listedIn_ = nullptr;
    size_t slot_ = 0, unstartedSlot_ = 0;
    std::map<std::string, Handler> handlers_;
};

inline bool SceneObject::ActiveInHierarchy() const {
    const uint64_t now = ActiveFlag::Epoch();
    if (activeAt_ == now) return activeInHierarchy_;
    const bool on = activeSelf_ && (!parent_ || parent_->ActiveInHierarchy());
    activeInHierarchy_ = on;
    activeAt_ = now;
    return on;
}

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
    return static_cast<T*>(Attach(c, true));
}

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->removed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->removed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace fw
