#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/scene/Ref.h"

namespace platform {

class GameObject;

/// Base of every engine object that a Ref can point at: game objects and components.
class Object {
public:
    Object();
    Object(const Object&);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    /// Engine type name ("GameObject", "Transform", "Rigidbody", "GM", ...).
    virtual const char* TypeName() const = 0;
    /// The object's name (a component answers with its game object's name).
    virtual const std::string& name() const = 0;
    /// Unique id for this run.
    uint64_t GetInstanceID() const { return id_; }

    /// Destroys the object at the end of the current frame (a game object with its subtree).
    static void Destroy(Object* obj);
    /// Destroys the object after `seconds` of scaled time.
    static void Destroy(Object* obj, float seconds);
    /// Destroys the object now: disable and destroy hooks run before this returns.
    static void DestroyImmediate(Object* obj);
    template <typename T>
    static void Destroy(const Ref<T>& r) { Destroy(static_cast<Object*>(r.get())); }
    template <typename T>
    static void Destroy(const Ref<T>& r, float seconds) { Destroy(static_cast<Object*>(r.get()), seconds); }
    template <typename T>
    static void DestroyImmediate(const Ref<T>& r) { DestroyImmediate(static_cast<Object*>(r.get())); }

    /// The control block shared with Refs to this object.
    const std::shared_ptr<detail::ObjectControl>& control() const { return control_; }

protected:
    /// Empties every Ref to this object (called once destruction begins).
    void ReleaseRefs();

private:
    std::shared_ptr<detail::ObjectControl> control_;
    uint64_t id_;
};

}  // namespace platform
