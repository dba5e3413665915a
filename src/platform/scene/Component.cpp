/*
 * Gives components access to their object's data, switches them on and off with matching hooks,
 * and hands coroutines an owner.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Engine.h"
#include "platform/scene/EngineInternals.h"
#include "platform/scene/Guard.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroying_;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new setting is already stored, so a component that is not yet created or is on an
    // inactive object only records it here.
    if (!gameObject_ || !gameObject_->isInScene() || destroying_ || !gameObject_->activeInHierarchy() || !created_)
        return;
    Engine& engine = Engine::Current();
    EngineInternals::HookScope hooks(engine);
    if (enabled && !live_) {
        // live_ changes before the hook runs, so SetEnabled(false) called inside OnEnable still
        // delivers OnDisable.
        live_ = true;
        EngineInternals::OnComponentLive(engine, *this);
        RunGuarded([this] { OnEnable(); });
    } else if (!enabled && live_) {
        live_ = false;
        EngineInternals::OnComponentDead(engine, *this);
        RunGuarded([this] { OnDisable(); });
    }
}

void Component::StartCoroutine(Task task) {
    if (task.done()) return;
    task.state()->owned = true;
    task.state()->owner = Ref<Component>(this);
}

// These defaults mark their hook as empty, OnTriggerStay with bit 3 (value 8). An override must
// not call the base version, or its own hook would be marked unused and dropped.
void Component::OnFrame() { unusedHooks_ |= 1u << kFrameList; }
void Component::OnLateFrame() { unusedHooks_ |= 1u << kLateFrameList; }
void Component::OnPhysicsStep() { unusedHooks_ |= 1u << kPhysicsList; }
void Component::OnTriggerStay(Collider&) { unusedHooks_ |= kUnusedTriggerStay; }

}  // namespace platform
