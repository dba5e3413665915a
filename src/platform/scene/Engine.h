#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/async/Task.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualPointer.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneIndex.h"
#include "platform/time/Time.h"

namespace platform {

/// The running world: every game object, the clocks, input, coroutines and subsystems, and the
/// frame that drives them. One engine is current at a time; the static facades (Time, Input,
/// GameObject::Find, Camera::main) read it. Tests make a fresh one per case.
///
/// One frame, in this order: (1) clock; (2) input and UI pointer events; (3) physics: while the
/// scaled accumulator holds a fixed step, OnPhysicsStep hooks then the physics system;
/// (4) OnStart; (5) OnFrame; (6) systems' async phase (finished background loads), then due
/// coroutines; (7) tweens and delayed calls;
/// (8) OnLateFrame; (9) deferred and timed destruction; (10) UI layout and drawing.
class Engine {
public:
    /// Where real time comes from.
    enum class ClockMode { Simulated, Steady };

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine; throws when there is none.
    static Engine& Current();
    /// The current engine, or null.
    static Engine* TryCurrent();

    /// Runs one frame with the clock source's delta (the simulated step, or the steady clock).
    void Frame();
    /// Runs one frame that lasted `realDelta` seconds of real time (simulated clock).
    void Frame(float realDelta);
    /// Runs `count` frames of the simulated step.
    void RunFrames(int count);
    /// Runs simulated frames until `seconds` of real time have passed.
    void RunFor(float seconds);

    void SetClockMode(ClockMode mode);
    /// Real seconds a simulated frame lasts (1/60 unless told).
    void SetSimulatedStep(float seconds) { simulatedStep_ = seconds; }
    float simulatedStep() const { return simulatedStep_; }

    /// Tells every active component that focus was gained or lost.
    void SetFocus(bool focused);
    /// Runs every quit hook once (later calls do nothing).
    void Quit();
    /// True once Quit ran.
    bool hasQuit() const { return quitDone_; }
    /// Asks the host to end the run after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    TimeState& time() { return time_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height) {
        screenWidth_ = width > 0 ? width : 1;
        screenHeight_ = height > 0 ? height : 1;
    }
    InputState& input() { return input_; }
    /// The pointer that tests and the bot drive.
    VirtualPointer& virtualPointer() { return virtualPointer_; }

    /// The system of type S, made on first use.
    template <typename S>
    S& GetSystem() {
        if (EngineSystem* found = FindSystemOfType(typeid(S))) return *static_cast<S*>(found);
        auto owned = std::make_unique<S>();
        S* raw = owned.get();
        AddSystem(std::move(owned));
        return *raw;
    }
    /// The system of type S if it exists, else null.
    template <typename S>
    S* FindSystem() const {
        return static_cast<S*>(FindSystemOfType(typeid(S)));
    }
    /// Adds a system (keyed by its dynamic type) to the frame.
    void AddSystem(std::unique_ptr<EngineSystem> system);

    /// Every component's OnDebugGui (hosts with a debug overlay call this).
    void RunDebugGui();

    /// Number of live game objects (scene and asset).
    size_t objectCount() const { return objects_.size(); }
    /// Destroyed game objects whose memory is not freed yet.
    size_t unfreedObjectCount() const { return graveyard_.size(); }

    /// At most this many destroyed objects are freed at the end of a hook call or frame; the rest
    /// wait for the next (a course destroyed at once is freed over a few frames).
    static constexpr size_t kFreedPerCall = 64;

private:
    // What the scene classes (GameObject, Component, Transform, Object, tasks, physics) need;
    // they reach it through EngineInternals. Game code never does.
    friend class EngineInternals;

    /// Keeps destroyed objects' memory until the outermost hook call returns (see EngineInternals).
    struct HookScope {
        explicit HookScope(Engine& e);
        ~HookScope();
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;
        Engine& engine;
        bool outer;
    };
    /// A HookScope on the current engine, if there is one.
    class OptionalHookScope {
    public:
        OptionalHookScope();
        ~OptionalHookScope();
        OptionalHookScope(const OptionalHookScope&) = delete;
        OptionalHookScope& operator=(const OptionalHookScope&) = delete;

    private:
        Engine* engine_;
        bool outer_ = false;
    };
    GameObject* NewObject(const std::string& name, bool inScene);
    void CopyAhead(const GameObject& original, size_t count);
    GameObject* TakeCopyMadeAhead(const GameObject& original);
    // Makes one of the copies asked for ahead (at a frame's end).
    void MakeOneCopyAhead();
    void ScheduleDestroy(Object* obj, double delaySeconds);
    void DestroyNow(Object* obj);
    void OnComponentLive(Component& c);
    void OnComponentDead(Component& c);
    void AddRoot(GameObject* go);
    void RemoveRoot(GameObject* go);
    const std::vector<GameObject*>& sceneRoots() const { return roots_; }
    SceneIndex& sceneIndex() { return index_; }
    void ScheduleResume(coro::coroutine_handle<> h, std::shared_ptr<TaskState> state, detail::WaitKind kind,
                        double seconds);
    void ScheduleResumeOnSignal(coro::coroutine_handle<> h, std::shared_ptr<TaskState> state,
                                std::shared_ptr<const detail::Signal> signal);

    struct Pending {
        coro::coroutine_handle<> handle;
        std::shared_ptr<TaskState> state;
        detail::WaitKind kind;
        double deadline;
        int64_t frame;
        std::shared_ptr<const detail::Signal> signal;
    };
    // Copies of one template made ahead, oldest first, and how many are wanted.
    struct CopiesAhead {
        std::shared_ptr<detail::ObjectControl> original;
        size_t wanted = 0;
        std::vector<std::shared_ptr<detail::ObjectControl>> copies;
    };
    struct TimedDestroy {
        double at;
        std::shared_ptr<detail::ObjectControl> target;
    };

    void RunHookList(int list);
    void CompactHookList(int list);
    // Calls hook(component) guarded on every live component (enabled, on an active object that
    // is not being destroyed) of every scene object, in tree order (focus, quit and
    // debug-overlay hooks).
    template <typename Hook>
    void Broadcast(Hook hook);
    void RunStartPhase();
    void RunAsyncPhase();
    void RunDestroyPhase();
    void DestroyGameObject(GameObject* go);
    void DestroyComponent(Component* c);
    // Frees destroyed objects' memory: every dead component and up to kFreedPerCall dead objects.
    void FreeGraveyard();
    bool OwnerStopped(const TaskState& s) const;

    TimeState time_;
    InputState input_;
    VirtualPointer virtualPointer_;
    ClockMode clockMode_ = ClockMode::Simulated;
    float simulatedStep_ = 1.0f / 60.0f;
    std::chrono::steady_clock::time_point lastTick_;
    bool tickStarted_ = false;
    bool quitDone_ = false;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    int screenWidth_ = 1080;
    int screenHeight_ = 2160;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    SceneIndex index_{roots_};
    std::vector<Component*> hookLists_[3];
    size_t hookHoles_[3] = {0, 0, 0};
    int iterating_[3] = {0, 0, 0};
    std::vector<Component*> pendingStart_;
    std::vector<std::shared_ptr<detail::ObjectControl>> deferredDestroy_;
    std::vector<TimedDestroy> timedDestroy_;
    std::vector<std::shared_ptr<detail::ObjectControl>> destroyScratch_;  // kept for its capacity
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Pending> pending_;
    std::vector<Pending> dueScratch_;  // kept between frames for its capacity
    std::vector<CopiesAhead> copiesAhead_;
    int64_t copyAheadAsked_ = -1;  // the frame of the last CopyAhead call

    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // The systems by type: a handful, looked up many times a frame, so a short list whose
    // type records are compared by address first.
    struct SystemEntry {
        const std::type_info* type;
        EngineSystem* system;
    };
    std::vector<SystemEntry> systemIndex_;
    EngineSystem* FindSystemOfType(const std::type_info& type) const;
    Engine* previous_ = nullptr;
};

}  // namespace platform
