#include "screens/UIManagerBase.h"

#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Tween.h"

namespace {
const std::vector<UIManagerBase::MyDictionay> kNoEntries;
}

const std::vector<UIManagerBase::MyDictionay>& UIManagerBase::onSceneItems() const {
    auto* list = gameObject()->GetComponent<fw::KeyedList>();
    return list ? list->entries : kNoEntries;
}

fw::BoundProperty& UIManagerBase::GetPropertyFromList(const std::string& key) {
    // No cache: every look-up walks the list, first entry wins.
    if (auto* list = gameObject()->GetComponent<fw::KeyedList>())
        if (fw::BoundProperty* p = list->Find(key)) return *p;
    throw MissingKeyError("Dont contain this key : " + key);
}

void UIManagerBase::SetShown(const std::string& key, bool shown) {
    if (fw::SceneObject* n = GetPropertyFromList(key).node()) n->SetActive(shown);
}

void UIManagerBase::Init() {
    if (extraInit) {
        auto hook = std::move(extraInit);
        extraInit = nullptr;
        hook();
    }
}

void UIManagerBase::Close() {
    if (gameObject()->Closing()) return;  // closed once: its hook and sound do not run twice
    if (onClose) {
        auto hook = std::move(onClose);
        onClose = nullptr;
        hook();
    }
    scene().Destroy(gameObject());  // at the end of the frame: the caller's handler still runs
}

void UIManagerBase::RemoveTween(fw::SceneObject* target) {
    if (!target) return;
    if (auto* t = target->GetComponent<fw::Tweener>()) target->RemoveComponent(t);
}

UIManagerBase* UIManagerBase::InstantiateBase(const std::string& path, const std::string& name) {
    fw::Scene* scene = fw::Scene::Current();
    fw::SceneObject* root = GameManager::UIRoot.get();
    if (!scene || !root || path.empty()) return nullptr;
    fw::SceneObject* obj = scene->resources().LoadTemplate(path, scene->sprites())->Instantiate(*scene, root);
    obj->localPosition = {};
    obj->localRotation = {};
    obj->localScale = fw::Vec3::One();
    obj->name = name;
    return obj->GetComponent<UIManagerBase>();
}
