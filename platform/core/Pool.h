// Named object pools: spawn by template name, despawn, "was this spawned by me".
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace fw {

class Template;

class Pool {
public:
    Pool(Scene& scene, std::string name, SceneObject* layer);
    const std::string& name() const { return name_; }
    SceneObject* layer() const { return layer_; }

    void AddTemplate(const std::string& templateName, std::shared_ptr<const Template> t);
    bool HasTemplate(const std::string& templateName) const { return templates_.count(templateName) != 0; }
    // Reuses a despawned instance or makes one; puts it at the template's position under the
    // layer and activates it (enable hooks run). Unknown names log and return null.
    SceneObject* Spawn(const std::string& templateName);
    // Deactivates the instance and keeps it for reuse; others are left alone.
    void Despawn(SceneObject* obj);
    bool IsSpawned(const SceneObject* obj) const;
    // Despawns every instance still out, e.g. all that a finished level left behind.
    void DespawnAll();
    size_t InstanceCount() const;

private:
    struct Instance {
        std::weak_ptr<SceneObject> obj;
        std::string templateName;
        bool spawned;
    };
    Scene& scene_;
    std::string name_;
    SceneObject* layer_;
    std::map<std::string, std::shared_ptr<const Template>> templates_;
    std::vector<Instance> instances_;
};

}  // namespace fw
