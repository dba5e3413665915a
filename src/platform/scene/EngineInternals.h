#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"

namespace platform {

/// The engine's side door for the scene classes (GameObject, Component, Transform, Object, the
/// task awaiters, physics callbacks): creating and destroying objects, the live-component lists,
/// the scene roots, resuming coroutines, and the hook scope that keeps destroyed objects' memory
/// until the outermost hook returns. Game code uses Engine, GameObject and Component instead and
/// never includes this header.
class EngineInternals {
public:
    /// Keeps destroyed objects' memory until the outermost hook call returns. Every entry point
    /// that runs hooks (the frame, activation, adding components, destruction) holds one, so a
    /// hook may destroy its own object at once and still return safely, inside or outside a frame.
    using HookScope = Engine::HookScope;
    /// A HookScope on the current engine, if there is one.
    using OptionalHookScope = Engine::OptionalHookScope;

    /// A new game object, in the scene (a root) or an asset outside it.
    static GameObject* NewObject(Engine& e, const std::string& name, bool inScene) { return e.NewObject(name, inScene); }
    /// Destroys the object at the end of the frame, or `delaySeconds` of scaled time later.
    static void ScheduleDestroy(Engine& e, Object* obj, double delaySeconds) { e.ScheduleDestroy(obj, delaySeconds); }
    /// Destroys the object now (its memory waits for the outermost hook scope).
    static void DestroyNow(Engine& e, Object* obj) { e.DestroyNow(obj); }
    /// A component became enabled on an active object: it joins the hook lists.
    static void OnComponentLive(Engine& e, Component& c) { e.OnComponentLive(c); }
    /// A component stopped being live: it leaves the hook lists.
    static void OnComponentDead(Engine& e, Component& c) { e.OnComponentDead(c); }
    static void AddRoot(Engine& e, GameObject* go) { e.AddRoot(go); }
    static void RemoveRoot(Engine& e, GameObject* go) { e.RemoveRoot(go); }
    /// Asks for `count` copies of `original` to be made ahead (see GameObject::CopyAhead).
    static void CopyAhead(Engine& e, const GameObject& original, size_t count) { e.CopyAhead(original, count); }
    /// A copy of `original` made ahead (an asset), or null when there is none.
    static GameObject* TakeCopyMadeAhead(Engine& e, const GameObject& original) { return e.TakeCopyMadeAhead(original); }
    /// The scene's root objects.
    static const std::vector<GameObject*>& SceneRoots(const Engine& e) { return e.sceneRoots(); }
    /// The lists behind the scene queries.
    static SceneIndex& Index(Engine& e) { return e.sceneIndex(); }
    /// Resumes a coroutine after a wait of `kind`.
    static void ScheduleResume(Engine& e, coro::coroutine_handle<> h, std::shared_ptr<TaskState> state,
                               detail::WaitKind kind, double seconds) {
        e.ScheduleResume(h, std::move(state), kind, seconds);
    }
    /// Resumes a coroutine once `signal` is set.
    static void ScheduleResumeOnSignal(Engine& e, coro::coroutine_handle<> h, std::shared_ptr<TaskState> state,
                                       std::shared_ptr<const detail::Signal> signal) {
        e.ScheduleResumeOnSignal(h, std::move(state), std::move(signal));
    }
};

}  // namespace platform
