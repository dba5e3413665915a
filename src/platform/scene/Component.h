#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/async/Task.h"
#include "platform/scene/Object.h"

namespace platform {

class GameObject;
class Transform;
class Collider;
struct Collision;

/// Declares the engine glue of a component class: its type name and how it is copied by
/// Instantiate (the copy constructor; Refs inside the copied tree are re-pointed afterwards).
#define PLATFORM_COMPONENT(Class)                                                       \
public:                                                                                  \
    static const char* StaticTypeName() { return #Class; }                               \
    const char* TypeName() const override { return #Class; }                             \
    std::unique_ptr<::platform::Component> CloneComponent() const override {             \
        return std::make_unique<Class>(*this);                                           \
    }                                                                                    \
                                                                                         \
private:

/// A behaviour attached to a game object. Hooks are virtual functions named by their role;
/// a component pays only for the per-frame hooks it overrides (the first call into an empty
/// default takes it off that hook's list).
class Component : public Object {
public:
    Component() = default;
    /// Copies the component's own settings; engine bookkeeping starts fresh.
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    ~Component() override;

    static const char* StaticTypeName() { return "Component"; }

    /// The object this component is attached to.
    GameObject& gameObject() const { return *gameObject_; }
    /// The transform of that object.
    Transform& transform() const;
    const std::string& name() const override;
    /// The object's tag.
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const { return tag() == t; }

    /// Whether the component's hooks run (its object must be active too).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Runs a coroutine owned by this component: it stops when the object is destroyed or
    /// deactivated.
    void StartCoroutine(Task task);

    /// Hook: the component is created (added to an active object, or its object first activated).
    virtual void OnCreate() {}
    /// Hook: the component becomes enabled and active.
    virtual void OnEnable() {}
    /// Hook: the component stops being enabled and active.
    virtual void OnDisable() {}
    /// Hook: once, before the first frame step.
    virtual void OnStart() {}
    /// Hook: every frame step.
    virtual void OnFrame();
    /// Hook: every frame, after tweens.
    virtual void OnLateFrame();
    /// Hook: every fixed physics step, before bodies integrate.
    virtual void OnPhysicsStep();
    /// Hook: a trigger contact begins.
    virtual void OnTriggerEnter(Collider&) {}
    /// Hook: a trigger contact goes on in a later step.
    virtual void OnTriggerStay(Collider&);
    /// Hook: a trigger contact ends.
    virtual void OnTriggerExit(Collider&) {}
    /// Hook: a dynamic body hit a static collider.
    virtual void OnCollisionEnter(const Collision&) {}
    /// Hook: the application gains (true) or loses (false) focus.
    virtual void OnFocus(bool) {}
    /// Hook: the application quits.
    virtual void OnQuit() {}
    /// Hook: immediate-mode debug drawing.
    virtual void OnDebugGui() {}
    /// Hook: the component is destroyed.
    virtual void OnDestroy() {}

    /// A copy of this component (PLATFORM_COMPONENT provides it).
    virtual std::unique_ptr<Component> CloneComponent() const = 0;

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneIndex;
    friend class PhysicsWorld;

    enum HookList : int { kFrameList = 0, kLateFrameList = 1, kPhysicsList = 2, kHookLists = 3 };
    // In unusedHooks_ past the lists' bits: the default OnTriggerStay was called, so the physics
    // step stops sending it.
    static constexpr uint8_t kUnusedTriggerStay = 1u << kHookLists;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;        // OnEnable delivered and OnDisable not yet
    bool destroying_ = false;
    bool pendingStart_ = false;
    uint8_t unusedHooks_ = 0;  // bit per HookList (and kUnusedTriggerStay): the default was called, so the hook is empty
    int32_t slot_[kHookLists] = {-1, -1, -1};
    int32_t startSlot_ = -1;   // index in the engine's pending-start list, -1 when not in it
    int32_t indexBucket_ = -1; // the scene index's list for this component's type
    int32_t indexSlot_ = -1;   // place in that list, -1 when not indexed
};

/// `c` as a T, or null: what dynamic_cast<T*> answers. A class marked final is told by its type
/// record alone, which costs a comparison instead of a walk of the class tree; the component
/// look-ups ask this of every component they pass, every frame.
template <typename T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
        const std::type_info& type = typeid(*c);
        return &type == &typeid(T) || type == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}
template <typename T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace platform
