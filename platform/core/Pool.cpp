#include "platform/core/Pool.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"

namespace fw {

Pool::Pool(Scene& scene, std::string name, SceneObject* layer) : scene_(scene), name_(std::move(name)), layer_(layer) {}

void Pool::AddTemplate(const std::string& templateName, std::shared_ptr<const Template> t) {
    templates_[templateName] = std::move(t);
}

SceneObject* Pool::Spawn(const std::string& templateName) {
    auto it = templates_.find(templateName);
    if (it == templates_.end()) {
        Log::Write("pool " + name_ + ": no template " + templateName);
        return nullptr;
    }
    instances_.erase(std::remove_if(instances_.begin(), instances_.end(), [](const Instance& i) { return i.obj.expired(); }),
                     instances_.end());
    const nlohmann::json& tj = it->second->json();
    auto vec = [&](const char* key, Vec3 fallback) {
        if (!tj.contains(key)) return fallback;
        const auto& a = tj[key];
        return Vec3{a[0].get<float>(), a[1].get<float>(), a.size() > 2 ? a[2].get<float>() : 0.f};
    };
    for (auto& inst : instances_) {
        if (inst.spawned || inst.templateName != templateName) continue;
        auto obj = inst.obj.lock();
        if (!obj || obj->IsDestroyed()) continue;
        inst.spawned = true;
        obj->SetParent(layer_);
        obj->localPosition = vec("pos", {});
        obj->localRotation = vec("rot", {});
        obj->SetActive(true);
        return obj.get();
    }
    SceneObject* obj = it->second->Instantiate(scene_, layer_);
    instances_.push_back({obj->ref().weak(), templateName, true});
    obj->SetActive(true);
    return obj;
}

void Pool::Despawn(SceneObject* obj) {
    for (auto& inst : instances_) {
        if (!inst.spawned) continue;
        if (inst.obj.lock().get() != obj) continue;
        inst.spawned = false;
        obj->SetActive(false);
        return;
    }
}

bool Pool::IsSpawned(const SceneObject* obj) const {
    for (auto& inst : instances_)
        if (inst.spawned && inst.obj.lock().get() == obj) return true;
    return false;
}

void Pool::DespawnAll() {
    for (auto& inst : instances_) {
        if (!inst.spawned) continue;
        inst.spawned = false;
        if (auto obj = inst.obj.lock()) obj->SetActive(false);
    }
}

size_t Pool::InstanceCount() const { return instances_.size(); }

}  // namespace fw
