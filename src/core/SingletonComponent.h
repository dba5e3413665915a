#pragma once

#include <mutex>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

/// A component that exists once, on a scene object of its own named after its class, made on
/// first use of Instance() and kept across scene loads. If that object is destroyed, the next
/// access makes a new one. A T placed in the scene by hand is never used: the first access
/// destroys it with its object (at the end of the frame) and makes a fresh one.
template <typename T>
class SingletonComponent : public platform::Component {
public:
    /// The one T, made on first use or after it was destroyed.
    static T& Instance() {
        if (T* p = Slot().get()) return *p;
        std::lock_guard<std::mutex> lock(syncRoot());
        if (T* p = Slot().get()) return *p;
        for (T* stray : platform::GameObject::FindObjectsOfType<T>()) platform::Object::Destroy(&stray->gameObject());
        platform::GameObject* go = platform::GameObject::Create(T::StaticTypeName());
        go->SetDontDestroyOnLoad();
        Slot() = go->AddComponent<T>();
        return *Slot().get();
    }

    /// True while the instance is alive.
    static bool Exists() { return Slot().alive(); }

private:
    static platform::Ref<T>& Slot() {
        static platform::Ref<T> instance;
        return instance;
    }
    static std::mutex& syncRoot() {
        static std::mutex m;
        return m;
    }
};
