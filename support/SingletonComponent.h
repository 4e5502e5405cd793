// Base of the components the game uses one of (GameManager, AdManager): registered at
// creation, else found in the scene on first access; never created on demand.
#pragma once
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

template <class T>
class SingletonComponent : public fw::Component {
public:
    static T* Instance() {
        T* t = m_Instance.get();
        if (!t || t->gameObject()->IsDestroyed()) {
            fw::Scene* scene = fw::Scene::Current();
            T* found = scene ? scene->FindComponent<T>() : nullptr;
            m_Instance = found ? found->template ref<T>() : fw::Ref<T>();
            t = found;
        }
        return t;
    }
    static T* Get() { return Instance(); }

protected:
    void Awake() override { m_Instance = this->template ref<T>(); }

private:
    static inline fw::Ref<T> m_Instance;
};
