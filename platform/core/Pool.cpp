/*
 * Hands out scene objects by template name and takes them back switched off, so later spawns can
 * reuse them. A spawn looks for a free instance in the scene first, then a spare built ahead, and
 * only then instantiates the template. PrewarmOne fills the spares while a wish is unmet. The pool
 * holds its instances weakly, so one destroyed from outside is noticed when it is next looked at
 * and dropped by Live.
 */
#include "platform/core/Pool.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"

namespace fw {

Pool::Pool(Scene& scene, std::string name, SceneObject* layer) : scene_(scene), name_(std::move(name)), layer_(layer) {}

// Adding a name again swaps the template for later builds; instances, spares and wishes already
// held under that name stay.
void Pool::AddTemplate(const std::string& templateName, std::shared_ptr<const Template> t) {
    kinds_[templateName].t = std::move(t);
}

Pool::Instance* Pool::Find(const SceneObject* obj) const {
    auto it = byObject_.find(obj);
    if (it == byObject_.end()) return nullptr;
    // The key is a bare address, which a new object may reuse after the old one died. The weak
    // pointer tells them apart: it locks only while the recorded object itself still exists.
    auto live = it->second->obj.lock();
    if (!live || live.get() != obj || live->IsDestroyed()) return nullptr;
    return it->second.get();
}

// Drops the instances that were destroyed; returns how many are left.
size_t Pool::Live(Kind& k) {
    auto dead = [this](const std::shared_ptr<Instance>& i) {
        auto o = i->obj.lock();
        if (o && !o->IsDestroyed()) return false;
        // The map is searched by instance because an expired weak pointer no longer yields the
        // address that was the key.
        for (auto it = byObject_.begin(); it != byObject_.end(); ++it)
            if (it->second == i) {
                byObject_.erase(it);
                break;
            }
        return true;
    };
    k.instances.erase(std::remove_if(k.instances.begin(), k.instances.end(), dead), k.instances.end());
    return k.instances.size();
}

SceneObject* Pool::Make(Kind& k) {
    SceneObject* obj = nullptr;
    if (!k.spares.empty()) {
        obj = Template::Adopt(std::move(k.spares.back()), scene_, layer_);
        k.spares.pop_back();
    } else {
        obj = k.t->Instantiate(scene_, layer_);
    }
    // Marked as spawned from the start, so hooks run by the caller's SetActive already find it
    // with IsSpawned.
    auto inst = std::make_shared<Instance>(Instance{obj->ref().weak(), true});
    k.instances.push_back(inst);
    byObject_[obj] = inst;
    return obj;
}

SceneObject* Pool::Spawn(const std::string& templateName) {
    auto it = kinds_.find(templateName);
    if (it == kinds_.end()) {
        Log::Write("pool " + name_ + ": no template " + templateName);
        return nullptr;
    }
    Kind& k = it->second;
    // Taking an instance may leave the reserve short, so PrewarmOne has to look again.
    if (k.reserve > 0) wantsMore_ = true;
    if (k.expected > 0) --k.expected;
    const nlohmann::json& tj = k.t->json();
    // Reads a vector from the template's JSON; a missing z counts as 0, so [3, 4] gives (3, 4, 0).
    auto vec = [&](const char* key, Vec3 fallback) {
        if (!tj.contains(key)) return fallback;
        const auto& a = tj[key];
        return Vec3{a[0].get<float>(), a[1].get<float>(), a.size() > 2 ? a[2].get<float>() : 0.f};
    };
    bool sawDead = false;
    for (auto& inst : k.instances) {
        if (inst->spawned) continue;
        auto obj = inst->obj.lock();
        if (!obj || obj->IsDestroyed()) {
            sawDead = true;
            continue;
        }
        // Set before SetActive, so an enable hook that spawns again cannot be handed this same
        // instance.
        inst->spawned = true;
        obj->SetParent(layer_);
        obj->localPosition = vec("pos", {});
        obj->localRotation = vec("rot", {});
        obj->SetActive(true);
        // Live erases from the list being walked, so it may run only here, right before the
        // return, or after the loop.
        if (sawDead) Live(k);
        return obj.get();
    }
    if (sawDead) Live(k);
    SceneObject* obj = Make(k);
    obj->SetActive(true);
    return obj;
}

void Pool::Despawn(SceneObject* obj) {
    Instance* inst = Find(obj);
    if (!inst || !inst->spawned) return;
    // Cleared before the disable hooks run; a hook that despawns the same object then returns
    // early.
    inst->spawned = false;
    obj->SetActive(false);
}

bool Pool::IsSpawned(const SceneObject* obj) const {
    const Instance* inst = Find(obj);
    return inst && inst->spawned;
}

size_t Pool::InstanceCount() const {
    size_t n = 0;
    for (auto& [name, k] : kinds_) {
        n += k.spares.size();
        for (auto& i : k.instances)
            if (auto o = i->obj.lock(); o && !o->IsDestroyed()) ++n;
    }
    return n;
}

void Pool::Wish(const std::string& templateName, size_t Kind::*wish, size_t count) {
    auto it = kinds_.find(templateName);
    if (it == kinds_.end()) {
        Log::Write("pool " + name_ + ": no template " + templateName);
        return;
    }
    it->second.*wish = count;
    wantsMore_ = true;
}

void Pool::SetPrewarm(const std::string& templateName, size_t count) { Wish(templateName, &Kind::prewarm, count); }

void Pool::SetReserve(const std::string& templateName, size_t count) { Wish(templateName, &Kind::reserve, count); }

void Pool::Expect(const std::string& templateName, size_t count) { Wish(templateName, &Kind::expected, count); }

size_t Pool::Free(const Kind& k) const {
    size_t n = k.spares.size();
    for (const auto& i : k.instances)
        if (!i->spawned)
            if (auto o = i->obj.lock(); o && !o->IsDestroyed()) ++n;
    return n;
}

bool Pool::Wanted(Kind& k) {
    // The first test is cheap and counts dead instances too; if even that falls short, Live need
    // not run. Prewarm counts instances in use, unlike the two wishes below.
    if (k.instances.size() + k.spares.size() < k.prewarm || Live(k) + k.spares.size() < k.prewarm) return true;
    // The larger wish covers both: reserve 3 and expected 10 ask for 10 free instances, and fall
    // back to 3 once the burst has been spawned.
    const size_t atHand = std::max(k.reserve, k.expected);
    return atHand > 0 && Free(k) < atHand;
}

bool Pool::PrewarmOne() {
    for (auto& [name, k] : kinds_) {
        if (!Wanted(k)) continue;
        // One build per call, so the caller decides how many to spend in a turn. Kinds are served
        // in name order.
        k.spares.push_back(k.t->Prepare(scene_.sprites()));
        return true;
    }
    wantsMore_ = false;
    return false;
}

void Pool::DespawnAll() {
    for (auto& [name, k] : kinds_)
        for (auto& inst : k.instances) {
            if (!inst->spawned) continue;
            inst->spawned = false;
            if (auto obj = inst->obj.lock()) obj->SetActive(false);
        }
}

}  // namespace fw
