/*
 * Gives each object a control block shared with its Refs, and forwards destruction requests to the
 * engine. ReleaseRefs or the destructor clears the block's object pointer, which empties those
 * Refs at once, while the block lives on in them to describe what was lost.
 */
#include "platform/scene/Object.h"

#include <atomic>

#include "platform/scene/Engine.h"
#include "platform/scene/EngineInternals.h"

namespace platform {

namespace detail {

RefFixups*& ActiveRefFixups() {
    static thread_local RefFixups* active = nullptr;
    return active;
}

std::shared_ptr<ObjectControl> ControlOf(Object* object) { return object ? object->control() : nullptr; }

void RefBase::ThrowMissing(const char* expectedType) const {
    if (!control_) throw MissingReferenceError(std::string("The reference to a ") + expectedType + " has not been set.");
    throw MissingReferenceError("The object of type '" + control_->typeName + "' named '" + control_->name +
                                "' has been destroyed but you are still trying to access it.");
}

}  // namespace detail

namespace {
std::atomic<uint64_t> nextId{1};
}  // namespace

Object::Object() : control_(std::make_shared<detail::ObjectControl>()), id_(nextId++) { control_->object = this; }

// A copy gets its own control block and id, so Refs to the source never reach it.
Object::Object(const Object&) : Object() {}

Object::~Object() {
    // Virtual calls are not allowed here; the engine has normally released the refs already.
    if (control_) control_->object = nullptr;
}

// Records type and name while the virtual calls still reach the derived class; ThrowMissing reads
// them later. A second call finds object null and does nothing.
void Object::ReleaseRefs() {
    if (control_ && control_->object) {
        control_->typeName = TypeName();
        control_->name = name();
        control_->object = nullptr;
    }
}

void Object::Destroy(Object* obj) {
    if (obj) EngineInternals::ScheduleDestroy(Engine::Current(), obj, 0.0);
}

void Object::Destroy(Object* obj, float seconds) {
    if (obj) EngineInternals::ScheduleDestroy(Engine::Current(), obj, seconds);
}

void Object::DestroyImmediate(Object* obj) {
    if (obj) EngineInternals::DestroyNow(Engine::Current(), obj);
}

}  // namespace platform
