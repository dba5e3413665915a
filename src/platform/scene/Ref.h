#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/scene/MissingReferenceError.h"

namespace platform {

class Object;

namespace detail {

/// Shared between an engine object and every Ref to it; `object` is cleared on destruction.
struct ObjectControl {
    Object* object = nullptr;
    std::string typeName;
    std::string name;
};

class RefBase;

/// While Instantiate copies a tree, every Ref copied is recorded so it can be re-pointed into
/// the copy afterwards.
class RefFixups {
public:
    virtual ~RefFixups() = default;
    virtual void Record(RefBase* ref) = 0;
};

/// The active recorder on this thread, or null outside Instantiate.
RefFixups*& ActiveRefFixups();

/// The control block of an object (null for null).
std::shared_ptr<ObjectControl> ControlOf(Object* object);

/// Untyped part of Ref: the shared control block.
class RefBase {
public:
    RefBase() = default;
    RefBase(const RefBase& o) : control_(o.control_) {
        if (control_ && ActiveRefFixups()) ActiveRefFixups()->Record(this);
    }
    RefBase(RefBase&&) noexcept = default;
    RefBase& operator=(const RefBase&) = default;
    RefBase& operator=(RefBase&&) noexcept = default;

    /// The control block (for the engine's re-pointing during Instantiate).
    const std::shared_ptr<ObjectControl>& control() const { return control_; }
    void SetControl(std::shared_ptr<ObjectControl> c) { control_ = std::move(c); }

protected:
    explicit RefBase(std::shared_ptr<ObjectControl> c) : control_(std::move(c)) {}
    Object* raw() const { return control_ ? control_->object : nullptr; }
    [[noreturn]] void ThrowMissing(const char* expectedType) const;

    std::shared_ptr<ObjectControl> control_;
};

}  // namespace detail

/// A weak handle to an engine object (GameObject, Transform, any Component).
///
/// It reads empty once its object is destroyed. Calling through an empty Ref throws
/// MissingReferenceError naming what was missing; it is never undefined behaviour.
template <typename T>
class Ref : public detail::RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : detail::RefBase(detail::ControlOf(object)) {}
    Ref(T& object) : Ref(&object) {}
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& o) : detail::RefBase(o) {}

    /// The object, or null when it is gone or was never set.
    T* get() const { return static_cast<T*>(raw()); }
    /// The object; throws MissingReferenceError when it is gone.
    T* operator->() const {
        T* p = get();
        if (!p) ThrowMissing(T::StaticTypeName());
        return p;
    }
    T& operator*() const { return *operator->(); }
    /// True while the object is alive.
    explicit operator bool() const { return get() != nullptr; }
    /// True while the object is alive (readable spelling for conditions).
    bool alive() const { return get() != nullptr; }
    /// Same target (both empty counts as the same).
    template <typename U>
    bool operator==(const Ref<U>& o) const { return control_ == o.control() || (!get() && !o.get()); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

/// A Ref to the same object seen as U, empty when it is not a U.
template <typename U, typename T>
Ref<U> RefCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace platform
