#pragma once

namespace platform {

/// A subsystem that the frame drives (physics, tweens, UI, rendering). Each phase is called
/// at its place in the frame order; systems run in the order they were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Phase 2: after the input state was read (UI pointer events).
    virtual void OnInputPhase() {}
    /// Phase 3: one fixed physics step, after the components' OnPhysicsStep hooks.
    virtual void OnFixedStep(float /*dt*/) {}
    /// Phase 6: before due coroutines resume (background jobs hand their results over here).
    virtual void OnAsyncPhase() {}
    /// Phase 7: tweens and delayed calls.
    virtual void OnTweenPhase() {}
    /// Phase 10: UI layout and draw-list building.
    virtual void OnLayoutPhase() {}
    /// A game object is being destroyed (systems drop what they hold for it).
    virtual void OnObjectDestroyed(class GameObject& /*go*/) {}
};

}  // namespace platform
