/*
 * Implements the scene tree and the component base. Changes to activity, parentage or components
 * first update the object's own state and move the change counts, then have the scene refresh
 * activation, so cached answers are already stale when it looks. World transforms and alpha are
 * composed by walking parent links at each call. Components hand timing, sequences and delayed
 * calls to their scene, so those calls need a component attached to an object in a scene.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Scene.h"

namespace fw {

SceneObject::SceneObject(Scene* scene, std::string name_) : name(std::move(name_)), scene_(scene) {}
SceneObject::~SceneObject() = default;

void SceneObject::IgnoreTapsFor(double seconds) { tapsFrom_ = scene_ ? scene_->unscaledTime() + seconds : 0; }

bool SceneObject::Closing() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o->destroyPending_) return true;
    return false;
}

void SceneObject::SetActive(bool active) {
    // Setting the same value again does no refresh.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (scene_) scene_->RefreshActivation(this);
}

void SceneObject::SetParent(SceneObject* newParent) {
    // Null means the scene's root; a detached object has no such fallback and stays where it is.
    if (!newParent && scene_) newParent = scene_->root();
    if (!newParent) return;
    if (newParent == parent_) return;
    // Checked before anything is changed, so the throw leaves the tree as it was. An object as its
    // own new parent is caught too.
    for (SceneObject* p = newParent; p; p = p->parent_)
        if (p == this) throw std::logic_error("SetParent would make a cycle: " + name);
    // The parent's list may hold the last owning pointer, so this one keeps the object alive
    // between the erase and the push_back.
    std::shared_ptr<SceneObject> self = shared_from_this();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), self), sib.end());
    }
    parent_ = newParent;
    // No flag changed, but the ancestors did, so every cached "active in the hierarchy" answer has
    // to expire.
    ActiveFlag::Changed();
    TreeShape::Changed();
    newParent->children_.push_back(self);
    if (scene_) scene_->RefreshActivation(this);
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const SceneObject* next = nullptr;
        // The first child of that name is taken with no backtracking: if two are called "a", "a/b"
        // looks only under the first. A trailing slash is harmless, as "a/" leaves an empty rest
        // and returns a.
        for (auto& ch : cur->children_)
            if (ch->name == part) { next = ch.get(); break; }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

float SceneObject::WorldAlpha() const {
    float a = 1;
    for (const SceneObject* o = this; o; o = o->parent_) a *= o->alpha;
    return a;
}

Vec3 SceneObject::TransformPoint(const Vec3& p) const {
    // Most objects are not turned: cos and sin of (signed) zero are 1 and that zero, without the calls.
    const float rad = localRotation.z * 3.14159265358979f / 180.f;
    const float c = rad == 0 ? 1.f : std::cos(rad), s = rad == 0 ? rad : std::sin(rad);
    const float x = p.x * localScale.x, y = p.y * localScale.y;
    // Scale, then turn, then move, then the parent does the same. With scale 2, a turn of 90
    // degrees and position (10, 0), the point (1, 0) becomes (2, 0), (0, 2) and at last (10, 2).
    Vec3 v{x * c - y * s + localPosition.x, x * s + y * c + localPosition.y, p.z * localScale.z + localPosition.z};
    return parent_ ? parent_->TransformPoint(v) : v;
}

Vec3 SceneObject::WorldPosition() const {
    // localPosition is already in the parent's space, so this object's own scale and turn must not
    // be applied to it.
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

Vec3 SceneObject::WorldScale() const {
    Vec3 s = localScale;
    // Multiplied axis by axis; rotations along the way are not taken into account.
    for (const SceneObject* o = parent_; o; o = o->parent_) s = {s.x * o->localScale.x, s.y * o->localScale.y, s.z * o->localScale.z};
    return s;
}

float SceneObject::WorldRotationZ() const {
    float r = 0;
    for (const SceneObject* o = this; o; o = o->parent_) r += o->localRotation.z;
    return r;
}

void SceneObject::RemoveComponent(Component* c) {
    if (!c || c->object_ != this || c->removed_) return;
    // From here the lookups skip it and IsActiveAndEnabled is false, though it stays in
    // components_ until the scene takes it out. The flag also makes a second removal do nothing.
    c->removed_ = true;
    TreeShape::Changed();
    if (!scene_) return;
    scene_->RefreshActivation(this);
    scene_->RemoveLater(c);
}

Handler SceneObject::FindHandler(const std::string& handlerName) const {
    // The nearest object wins, and on one object the component added first.
    for (const SceneObject* o = this; o; o = o->parent_)
        for (auto& c : o->components_)
            if (!c->removed_)
                if (const Handler* h = c->GetHandler(handlerName)) {
                    // Bound weakly, so a handler never runs on a destroyed component.
                    std::weak_ptr<Component> w = c;
                    Handler copy = *h;
                    return [w, copy](const std::string& arg) {
                        // The locked pointer also keeps the component alive until the call
                        // returns, even if the handler drops it.
                        if (auto live = w.lock()) copy(arg);
                    };
                }
    return {};
}

Component* SceneObject::Attach(std::shared_ptr<Component> c, bool awake) {
    c->object_ = this;
    components_.push_back(c);
    TreeShape::Changed();
    if (!scene_ || !awake) return c.get();  // template builds register and wake later
    scene_->Register(c.get());
    {
        // Awake runs before the activation refresh, which keeps it ahead of OnEnable.
        Scene::Guard("Awake", [&] { c->Awake(); });
        scene_->RefreshActivation(this);
    }
    return c.get();
}

// --- Component

Component::~Component() {
    // The scene's lists must not keep a pointer to a freed component; one that was never listed
    // has nothing to leave.
    if (listedIn_) listedIn_->Unlist(*this);
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    TreeShape::Changed();
    // A component not yet attached, or on a detached tree, only records the flag.
    if (object_ && object_->InScene()) scene().RefreshActivation(object_);
}

SequenceRef Component::StartSequence(Sequence seq) { return scene().StartSequence(this, std::move(seq)); }
void Component::StopAllSequences() { scene().StopSequences(this); }
void Component::Invoke(const std::string& n, float delay) { scene().Invoke(this, n, delay); }
void Component::CancelInvoke(const std::string& n) { scene().CancelInvoke(this, n); }
bool Component::IsInvoking(const std::string& n) const { return scene().IsInvoking(this, n); }

// The pointer leads into the map, and registering the name again overwrites what it points to, so
// callers copy the handler before running it.
const Handler* Component::GetHandler(const std::string& n) const {
    auto it = handlers_.find(n);
    return it == handlers_.end() ? nullptr : &it->second;
}

// The default for components without template fields: {"type": "x", "speed": 2} throws on "speed",
// so a misspelt or misplaced field is not silently ignored.
void Component::Configure(const nlohmann::json& fields, TemplateContext&) {
    if (!fields.is_object()) return;
    for (auto& [key, value] : fields.items())
        if (key != "type") throw std::runtime_error("this component takes no template field \"" + key + "\"");
}

double Component::Now() const { return scene().time(); }
float Component::DeltaTime() const { return scene().deltaTime(); }
Random& Component::Rand() const { return scene().random(); }

}  // namespace fw
