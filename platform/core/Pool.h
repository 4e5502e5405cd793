// Named object pools: spawn by template name, despawn, "was this spawned by me", and
// instances built ahead of need (prewarmed), a few at a time, so a big clear finds them ready.
// A prewarmed instance waits outside the scene, costing the frame loop nothing, and enters it
// when first spawned, exactly as a new one would. A reserve keeps a few free instances at hand
// and is topped up after spawns take them, so the pool grows with what play really asks for.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace fw {

class Template;

class Pool {
public:
    Pool(Scene& scene, std::string name, SceneObject* layer);
    const std::string& name() const { return name_; }
    SceneObject* layer() const { return layer_; }

    void AddTemplate(const std::string& templateName, std::shared_ptr<const Template> t);
    bool HasTemplate(const std::string& templateName) const { return kinds_.count(templateName) != 0; }
    // Reuses a despawned instance (the oldest) or makes one; puts it at the template's position
    // under the layer and activates it (enable hooks run). Unknown names log and return null.
    SceneObject* Spawn(const std::string& templateName);
    // Deactivates the instance and keeps it for reuse; others are left alone.
    void Despawn(SceneObject* obj);
    bool IsSpawned(const SceneObject* obj) const;
    // Despawns every instance still out, e.g. all that a finished level left behind.
    void DespawnAll();
    size_t InstanceCount() const;

    // Asks for `count` instances of the template to exist ahead of need.
    void SetPrewarm(const std::string& templateName, size_t count);
    // Asks for `count` free instances (built ahead or despawned) to be at hand; spawns that take
    // them make the pool want more, built by PrewarmOne like the prewarmed ones.
    void SetReserve(const std::string& templateName, size_t count);
    // Asks for `count` free instances at hand for a burst of spawns the caller sees coming (a
    // big clear's effects, all in one frame): built ahead by PrewarmOne like a reserve, and
    // forgotten as the burst's spawns take them.
    void Expect(const std::string& templateName, size_t count);
    // Builds one instance that is still wanted, outside the scene; false when every wish is met.
    bool PrewarmOne();
    // Cheap, for a loop that asks every turn: a wish was set, or a reserved instance was taken,
    // since PrewarmOne last found nothing to build.
    bool WantsMore() const { return wantsMore_; }

private:
    struct Instance {
        std::weak_ptr<SceneObject> obj;
        bool spawned;
    };
    struct Kind {
        std::shared_ptr<const Template> t;
        std::vector<std::shared_ptr<Instance>> instances;  // in the scene, in creation order
        std::vector<Template::Prepared> spares;            // built ahead, not in the scene yet
        size_t prewarm = 0;
        size_t reserve = 0;
        size_t expected = 0;  // the coming burst's spawns not yet made
    };
    // Sets one of a kind's wishes (prewarm, reserve, expected) and wakes PrewarmOne.
    void Wish(const std::string& templateName, size_t Kind::*wish, size_t count);
    // The live instance of `obj`, or null (also for an object that reuses a dead one's address).
    Instance* Find(const SceneObject* obj) const;
    size_t Live(Kind& k);
    size_t Free(const Kind& k) const;
    bool Wanted(Kind& k);
    SceneObject* Make(Kind& k);

    Scene& scene_;
    std::string name_;
    SceneObject* layer_;
    std::map<std::string, Kind> kinds_;
    bool wantsMore_ = false;  // a wish was set or a reserved instance taken since the last check
    mutable std::unordered_map<const SceneObject*, std::shared_ptr<Instance>> byObject_;
};

}  // namespace fw
