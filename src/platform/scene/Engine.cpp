/*
 * Drives a world of game objects through frames and owns everything in it. Components that go live
 * are put in one list per hook kind and in a start queue, and Frame walks these between the
 * systems' phases. A component that dies leaves a null hole in its list, so positions hold while a
 * pass runs. Coroutines wait in pending_ until the async phase finds them due or their owner
 * stopped. Destruction has two steps: hooks run and links are cut first, then the memory sits in a
 * graveyard until the outermost hook scope or the frame ends.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/log/Debug.h"
#include "platform/scene/EngineInternals.h"
#include "platform/scene/Guard.h"

namespace platform {

namespace {

// Returns a reference to the pointer, so the constructor and destructor can write the slot as well
// as read it.
Engine*& CurrentSlot() {
    static Engine* current = nullptr;
    return current;
}

// Largest scaled step one frame may take, so a stall never becomes a huge jump.
constexpr float kMaxScaledDelta = 1.0f / 3.0f;

}  // namespace

// previous_ reads the slot before the body overwrites it, so engines nest like a stack: the newest
// is current and its destructor puts the one before it back. They must therefore be destroyed in
// reverse order of creation.
Engine::Engine() : previous_(CurrentSlot()) { CurrentSlot() = this; }

Engine::~Engine() {
    // Waiting coroutines go first, because destroying one runs the destructors of its locals,
    // which may refer to objects and systems that exist only until the lines below.
    for (Pending& p : pending_) {
        p.state->done = true;
        p.handle.destroy();
    }
    pending_.clear();
    systems_.clear();
    systemIndex_.clear();
    copiesAhead_.clear();
    index_.Clear();
    // Every object and component is marked and drops its references before objects_.clear() frees
    // the first one, so no reference is released into freed memory. No OnDisable or OnDestroy hook
    // runs in this teardown.
    for (auto& go : objects_) {
        go->destroying_ = true;
        for (auto& c : go->components_) {
            c->destroying_ = true;
            c->ReleaseRefs();
        }
        go->ReleaseRefs();
    }
    objects_.clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    // Restored last, so destructors run by the clears above still find this engine through
    // Current().
    CurrentSlot() = previous_;
}

Engine& Engine::Current() {
    Engine* e = CurrentSlot();
    if (!e) throw std::logic_error("No engine is running");
    return *e;
}

Engine* Engine::TryCurrent() { return CurrentSlot(); }

// Clearing tickStarted_ makes the next steady frame last simulatedStep_ instead of the whole gap
// since the clock was last read.
void Engine::SetClockMode(ClockMode mode) {
    clockMode_ = mode;
    tickStarted_ = false;
}

// Needs a non-null system, since its dynamic type is read through the pointer. A second system of
// the same type takes over the lookup entry, while the first stays in systems_, so pointers to it
// remain valid and its phases go on being called.
void Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
    EngineSystem* raw = system.get();
    const std::type_info& type = typeid(*raw);
    bool replaced = false;
    for (SystemEntry& e : systemIndex_)
        if (*e.type == type) {
            e.system = raw;
            replaced = true;
        }
    if (!replaced) systemIndex_.push_back({&type, raw});
    systems_.push_back(std::move(system));
}

// The first pass compares addresses, which is cheap and nearly always hits. The second compares by
// value, because one type can have several type_info records, for example across shared libraries.
EngineSystem* Engine::FindSystemOfType(const std::type_info& type) const {
    for (const SystemEntry& e : systemIndex_)
        if (e.type == &type) return e.system;
    for (const SystemEntry& e : systemIndex_)
        if (*e.type == type) return e.system;
    return nullptr;
}

void Engine::Frame() {
    if (clockMode_ == ClockMode::Simulated) {
        Frame(simulatedStep_);
        return;
    }
    auto now = std::chrono::steady_clock::now();
    float dt = tickStarted_ ? std::chrono::duration<float>(now - lastTick_).count() : simulatedStep_;
    lastTick_ = now;
    tickStarted_ = true;
    Frame(dt);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

void Engine::RunFor(float seconds) {
    // Counts real time, so a timeScale of 0 does not stall the loop, but the simulated step must
    // be above zero. The small margin keeps rounding from adding an extra frame when the steps
    // land a hair short of the end.
    double end = time_.realtime + seconds - 1e-9;
    while (time_.realtime < end) Frame();
}

// outer remembers whether a hook call or frame was already running. Only the scope that found none
// frees memory, so nested destroys leave it to the outermost level.
Engine::HookScope::HookScope(Engine& e) : engine(e), outer(e.inFrame_) { e.inFrame_ = true; }

Engine::HookScope::~HookScope() {
    engine.inFrame_ = outer;
    if (!outer) engine.FreeGraveyard();
}

// The engine is looked up once and kept, so the destructor restores the flag on the same engine
// even if another has become current meanwhile.
Engine::OptionalHookScope::OptionalHookScope() : engine_(TryCurrent()) {
    if (!engine_) return;
    outer_ = engine_->inFrame_;
    engine_->inFrame_ = true;
}

Engine::OptionalHookScope::~OptionalHookScope() {
    if (!engine_) return;
    engine_->inFrame_ = outer_;
    if (!outer_) engine_->FreeGraveyard();
}

void Engine::Frame(float realDelta) {
    // Hook scopes opened during the frame now see an outer one, so nothing destroyed in it is
    // freed before the FreeGraveyard call at its end.
    inFrame_ = true;
    // (1) Clock.
    if (realDelta < 0.0f) realDelta = 0.0f;
    // Counted up before any hook runs: waits scheduled in this frame carry the new number and so
    // cannot be resumed until a later frame.
    time_.frameCount++;
    time_.unscaledDeltaTime = realDelta;
    time_.realtime += realDelta;
    // Only scaled time is capped. A stall of 2 s at timeScale 1 advances time by about 0.333 s,
    // while realtime and unscaledDeltaTime take the full 2 s.
    time_.deltaTime = std::min(realDelta * time_.timeScale, kMaxScaledDelta);
    time_.time += time_.deltaTime;
    float frameDelta = time_.deltaTime;

    // (2) Input and UI pointer events.
    input_.BeginFrame();
    // Indexed with the size read afresh each turn, because a hook may create a system through
    // GetSystem and reallocate systems_. The system itself does not move, so the raw pointer stays
    // good.
    for (size_t i = 0; i < systems_.size(); ++i) {
        EngineSystem* s = systems_[i].get();
        RunGuarded([s] { s->OnInputPhase(); });
    }

    // (3) Physics in fixed steps of scaled time.
    time_.fixedAccumulator += frameDelta;
    // With a fixed step of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over to the
    // next frame. A step of zero would never drain the accumulator, hence the first test. The
    // capped frame delta also bounds how many steps one frame can add.
    while (time_.fixedDeltaTime > 0.0f && time_.fixedAccumulator >= time_.fixedDeltaTime - 1e-7) {
        // Copied, so a hook that changes fixedDeltaTime affects the next step and not the one in
        // progress.
        float step = time_.fixedDeltaTime;
        time_.fixedAccumulator -= step;
        time_.inFixedStep = true;
        time_.deltaTime = step;
        RunHookList(Component::kPhysicsList);
        for (size_t i = 0; i < systems_.size(); ++i) {
            EngineSystem* s = systems_[i].get();
            RunGuarded([s, step] { s->OnFixedStep(step); });
        }
        time_.inFixedStep = false;
        // Physics hooks see the fixed step as deltaTime; the hooks after them must see the frame's
        // own delta again.
        time_.deltaTime = frameDelta;
    }
    // The 1e-7 tolerance above can let a step run slightly early and leave a tiny negative
    // remainder.
    if (time_.fixedAccumulator < 0.0) time_.fixedAccumulator = 0.0;

    // (4) Start, (5) frame step, (6) async, (7) tweens, (8) late frame step.
    RunStartPhase();
    RunHookList(Component::kFrameList);
    RunAsyncPhase();
    for (size_t i = 0; i < systems_.size(); ++i) {
        EngineSystem* s = systems_[i].get();
        RunGuarded([s] { s->OnTweenPhase(); });
    }
    RunHookList(Component::kLateFrameList);

    // (9) Deferred and timed destruction.
    RunDestroyPhase();

    // (10) UI layout and drawing.
    for (size_t i = 0; i < systems_.size(); ++i) {
        EngineSystem* s = systems_[i].get();
        RunGuarded([s] { s->OnLayoutPhase(); });
    }
    MakeOneCopyAhead();
    inFrame_ = false;
    FreeGraveyard();
}

// The count is taken up front, so components added by a hook wait for the next pass. While
// iterating_ is above zero the list is not compacted, and a component that dies only nulls its
// slot, so no neighbour is skipped or run twice.
void Engine::RunHookList(int list) {
    std::vector<Component*>& hooks = hookLists_[list];
    const uint8_t bit = static_cast<uint8_t>(1u << list);
    iterating_[list]++;
    size_t count = hooks.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = hooks[i];
        // Live but unstarted components are passed over. One created before this frame's physics
        // gets no physics step until the start phase has run its OnStart.
        if (!c || !c->started_) continue;
        switch (list) {
            case Component::kFrameList: RunGuarded([c] { c->OnFrame(); }); break;
            case Component::kLateFrameList: RunGuarded([c] { c->OnLateFrame(); }); break;
            default: RunGuarded([c] { c->OnPhysicsStep(); }); break;
        }
        // The component may have been destroyed or disabled by its own hook.
        if (hooks[i] == c && (c->unusedHooks_ & bit)) {
            hooks[i] = nullptr;
            c->slot_[list] = -1;
            hookHoles_[list]++;
        }
    }
    iterating_[list]--;
    CompactHookList(list);
}

void Engine::CompactHookList(int list) {
    std::vector<Component*>& hooks = hookLists_[list];
    // Compacts once at least a quarter of the slots are holes: of 100 slots, 24 holes are left
    // alone and 25 trigger it. This spreads the cost of moving entries over many removals. The
    // order of the remaining components is kept.
    if (iterating_[list] > 0 || hookHoles_[list] == 0 || hookHoles_[list] * 4 < hooks.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < hooks.size(); ++r) {
        if (!hooks[r]) continue;
        hooks[w] = hooks[r];
        hooks[w]->slot_[list] = static_cast<int32_t>(w);
        ++w;
    }
    hooks.resize(w);
    hookHoles_[list] = 0;
}

// Calling this twice is harmless, since a slot of 0 or more means already listed. A component
// enabled again joins the end of each list, and it is queued for OnStart only if it has never
// started.
void Engine::OnComponentLive(Component& c) {
    for (int list = 0; list < Component::kHookLists; ++list) {
        if (c.slot_[list] >= 0 || (c.unusedHooks_ & (1u << list))) continue;
        c.slot_[list] = static_cast<int32_t>(hookLists_[list].size());
        hookLists_[list].push_back(&c);
    }
    if (!c.started_ && !c.pendingStart_) {
        c.pendingStart_ = true;
        c.startSlot_ = static_cast<int32_t>(pendingStart_.size());
        pendingStart_.push_back(&c);
    }
}

// The stored slots let a component leave without a search. That works only while slot_ and
// startSlot_ match the real positions, so whatever moves an entry must rewrite them.
void Engine::OnComponentDead(Component& c) {
    for (int list = 0; list < Component::kHookLists; ++list) {
        int32_t slot = c.slot_[list];
        if (slot < 0) continue;
        hookLists_[list][static_cast<size_t>(slot)] = nullptr;
        c.slot_[list] = -1;
        hookHoles_[list]++;
        CompactHookList(list);
    }
    if (c.pendingStart_) {
        // startSlot_ is -1 while RunStartPhase holds the component in its batch. Then only the
        // flag is cleared, and the batch skips the component because it is no longer live.
        if (c.startSlot_ >= 0) pendingStart_[static_cast<size_t>(c.startSlot_)] = nullptr;
        c.startSlot_ = -1;
        c.pendingStart_ = false;
    }
}

void Engine::RunStartPhase() {
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    // The batch is no longer the pending list: slots set from here on index the new one.
    for (Component* c : batch)
        if (c) c->startSlot_ = -1;
    for (Component* c : batch) {
        // Gone (its memory lives until the frame ends), or queued again by an earlier start hook
        // (disabled and enabled): that entry starts it in the next start phase.
        if (!c || c->startSlot_ >= 0) continue;
        c->pendingStart_ = false;
        if (c->started_ || !c->live_) continue;
        // Set before the hook, so an OnStart that disables and enables its own component does not
        // queue a second start.
        c->started_ = true;
        RunGuarded([c] { c->OnStart(); });
    }
}

// Unowned tasks run on regardless. An owned one stops when its owner is gone, being destroyed, or
// on an inactive object; disabling just the component does not stop it.
bool Engine::OwnerStopped(const TaskState& s) const {
    if (!s.owned) return false;
    Component* owner = s.owner.get();
    return !owner || owner->destroying_ || !owner->gameObject().activeInHierarchy();
}

void Engine::ScheduleResume(coro::coroutine_handle<> h, std::shared_ptr<TaskState> state, detail::WaitKind kind,
                            double seconds) {
    // The deadline is absolute on the chosen clock, so scaled waits stand still while timeScale is
    // 0 and realtime waits do not. For a next-frame wait the deadline is ignored and only the
    // frame number counts.
    double base = kind == detail::WaitKind::Scaled ? time_.time : time_.realtime;
    pending_.push_back({h, std::move(state), kind, base + seconds, time_.frameCount, nullptr});
}

void Engine::ScheduleResumeOnSignal(coro::coroutine_handle<> h, std::shared_ptr<TaskState> state,
                                    std::shared_ptr<const detail::Signal> signal) {
    pending_.push_back({h, std::move(state), detail::WaitKind::Signal, 0.0, time_.frameCount, std::move(signal)});
}

void Engine::RunAsyncPhase() {
    for (size_t i = 0; i < systems_.size(); ++i) {
        EngineSystem* s = systems_[i].get();
        RunGuarded([s] { s->OnAsyncPhase(); });
    }
    // A routine resumed here may end a value task and so raise a signal another routine waits
    // on; the phase runs again until nothing more is due, so a chain of awaits finishes in one
    // frame. Only routines that started waiting before this frame are eligible, so it ends.
    while (!pending_.empty()) {
        // The waits that stay are moved up in place and the due ones into a kept buffer, so a
        // frame allocates nothing here.
        std::vector<Pending> due;
        due.swap(dueScratch_);
        due.clear();
        size_t kept = 0;
        for (size_t i = 0; i < pending_.size(); ++i) {
            Pending& p = pending_[i];
            bool isDue = false;
            switch (p.kind) {
                case detail::WaitKind::NextFrame: isDue = time_.frameCount > p.frame; break;
                case detail::WaitKind::Realtime: isDue = time_.realtime >= p.deadline - 1e-6; break;
                case detail::WaitKind::Scaled: isDue = time_.time >= p.deadline - 1e-6; break;
                case detail::WaitKind::Signal: isDue = p.signal->set; break;
            }
            // Tested before the due check, so a stopped owner's coroutine is destroyed at once
            // even if its deadline is far off. done is set first, so code run by the destruction
            // already sees the task as finished.
            if (OwnerStopped(*p.state)) {
                p.state->done = true;
                p.handle.destroy();
            } else if (isDue && p.frame < time_.frameCount) {
                due.push_back(std::move(p));
            } else {
                if (kept != i) pending_[kept] = std::move(p);
                ++kept;
            }
        }
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(kept), pending_.end());
        if (due.empty()) {
            dueScratch_.swap(due);
            break;
        }
        // A resumed routine that waits again is appended to pending_, not to due, so this loop's
        // references stay valid.
        for (Pending& p : due) {
            // A routine resumed earlier in this phase may have stopped this one's owner.
            if (OwnerStopped(*p.state)) {
                p.state->done = true;
                p.handle.destroy();
                continue;
            }
            coro::coroutine_handle<> h = p.handle;
            // mutable: resume() is not const on <experimental/coroutine>'s handle (browser build).
            RunGuarded([h]() mutable { h.resume(); });
        }
        due.clear();
        if (dueScratch_.empty()) dueScratch_.swap(due);
    }
}

GameObject* Engine::NewObject(const std::string& name, bool inScene) {
    std::unique_ptr<GameObject> go(new GameObject(name, inScene));
    GameObject* raw = go.get();
    // storeIndex_ must equal the object's position in objects_; DestroyGameObject relies on it to
    // remove without a search. Asset objects are owned here too but join no root list, so
    // Broadcast does not reach them.
    raw->storeIndex_ = objects_.size();
    objects_.push_back(std::move(go));
    if (inScene) {
        roots_.push_back(raw);
        index_.Sync(*raw);
    }
    return raw;
}

// A repeated request replaces the wanted number instead of adding to it, and 0 stops further
// copying but keeps the copies already made. Templates are matched by control block, which this
// entry keeps alive, so a new object at a reused address is not mistaken for the old one.
void Engine::CopyAhead(const GameObject& original, size_t count) {
    for (CopiesAhead& entry : copiesAhead_) {
        if (entry.original == original.control()) {
            entry.wanted = count;
            copyAheadAsked_ = time_.frameCount;
            return;
        }
    }
    if (count > 0) copiesAhead_.push_back({original.control(), count, {}});
    copyAheadAsked_ = time_.frameCount;
}

GameObject* Engine::TakeCopyMadeAhead(const GameObject& original) {
    for (CopiesAhead& entry : copiesAhead_) {
        if (entry.original != original.control()) continue;
        // Lowered even when no copy is ready, because one need has been met either way. With 3
        // wanted and 1 made, the first take leaves 2 wanted and none made.
        if (entry.wanted > 0) --entry.wanted;
        while (!entry.copies.empty()) {
            std::shared_ptr<detail::ObjectControl> copy = entry.copies.front();
            entry.copies.erase(entry.copies.begin());
            // Copies destroyed since they were made have a null object and are dropped until a
            // live one turns up.
            if (copy->object) return static_cast<GameObject*>(copy->object);
        }
        return nullptr;
    }
    return nullptr;
}

void Engine::MakeOneCopyAhead() {
    // Not in the frame that asked: that one is busy with whatever made it ask (a won level).
    if (copyAheadAsked_ == time_.frameCount) return;
    for (size_t i = 0; i < copiesAhead_.size(); ++i) {
        CopiesAhead& entry = copiesAhead_[i];
        // A template that is gone takes its unused copies with it.
        if (!entry.original->object) {
            // The copies are moved out and the entry erased before anything is destroyed, since
            // code run by the destruction may call CopyAhead and change copiesAhead_. A copy
            // already gone passes null, which matches no cast in DestroyNow.
            std::vector<std::shared_ptr<detail::ObjectControl>> copies = std::move(entry.copies);
            copiesAhead_.erase(copiesAhead_.begin() + static_cast<std::ptrdiff_t>(i));
            for (const auto& copy : copies) DestroyNow(copy->object);
            return;
        }
        if (entry.copies.size() < entry.wanted) {
            const auto& original = *static_cast<const GameObject*>(entry.original->object);
            entry.copies.push_back(GameObject::CopyAsAsset(original)->control());
            return;
        }
    }
}

void Engine::AddRoot(GameObject* go) {
    if (std::find(roots_.begin(), roots_.end(), go) == roots_.end()) roots_.push_back(go);
}

void Engine::RemoveRoot(GameObject* go) {
    auto it = std::find(roots_.begin(), roots_.end(), go);
    if (it != roots_.end()) roots_.erase(it);
}

// Holds the control block, not the object, so a target destroyed earlier by other means is
// recognised and skipped. Delays run on scaled time and stretch when timeScale is lowered.
void Engine::ScheduleDestroy(Object* obj, double delaySeconds) {
    if (delaySeconds <= 0.0) {
        deferredDestroy_.push_back(obj->control());
    } else {
        timedDestroy_.push_back({time_.time + delaySeconds, obj->control()});
    }
}

void Engine::RunDestroyPhase() {
    // The timers that stay are moved up in place, and the batches reuse one kept buffer, so a
    // frame allocates nothing here.
    size_t kept = 0;
    for (size_t i = 0; i < timedDestroy_.size(); ++i) {
        TimedDestroy& t = timedDestroy_[i];
        if (time_.time >= t.at - 1e-6) {
            deferredDestroy_.push_back(t.target);
        } else if (t.target->object) {
            if (kept != i) timedDestroy_[kept] = std::move(t);
            ++kept;
        }
    }
    timedDestroy_.erase(timedDestroy_.begin() + static_cast<std::ptrdiff_t>(kept), timedDestroy_.end());
    std::vector<std::shared_ptr<detail::ObjectControl>> batch;
    batch.swap(destroyScratch_);
    // Destroy hooks may schedule more destruction. Swapping the list out first lets them append
    // safely, and the loop repeats until nothing is added, so such a chain ends within this frame.
    while (!deferredDestroy_.empty()) {
        batch.clear();
        batch.swap(deferredDestroy_);
        for (auto& c : batch)
            if (c->object) DestroyNow(c->object);
    }
    batch.clear();
    if (destroyScratch_.empty()) destroyScratch_.swap(batch);
}

void Engine::DestroyNow(Object* obj) {
    // Keeps the memory until the outermost scope ends, so a hook that destroys its own object can
    // finish running.
    HookScope scope(*this);
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyGameObject(go);
    } else if (auto* t = dynamic_cast<Transform*>(obj)) {
        DestroyGameObject(&t->gameObject());
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        DestroyComponent(c);
    }
}

// destroying_ is set first, so a hook that destroys the same component again returns at once.
// OnDisable runs only for a live component and OnDestroy only for one that was created.
void Engine::DestroyComponent(Component* c) {
    if (c->destroying_) return;
    GameObject& go = *c->gameObject_;
    c->destroying_ = true;
    index_.Removed(*c);
    if (c->live_) {
        c->live_ = false;
        OnComponentDead(*c);
        RunGuarded([c] { c->OnDisable(); });
    }
    if (c->created_) RunGuarded([c] { c->OnDestroy(); });
    c->ReleaseRefs();
    // Searched for only after the hooks, which may have added or removed components and shifted
    // positions.
    for (auto it = go.components_.begin(); it != go.components_.end(); ++it) {
        if (it->get() == c) {
            componentGraveyard_.push_back(std::move(*it));
            go.components_.erase(it);
            break;
        }
    }
}

// Works in passes over the whole tree: mark, disable, destroy, unlink, bury. Every OnDisable in
// the tree thus runs before the first OnDestroy, and hooks can still reach the other objects,
// whose references are released only in the last pass.
void Engine::DestroyGameObject(GameObject* root) {
    if (root->destroying_) return;
    std::vector<GameObject*> tree;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go->destroying_) continue;
        go->destroying_ = true;
        index_.Sync(*go);
        tree.push_back(go);
        const auto& kids = go->transform_->children();
        // Children are pushed in reverse so they pop in order: a root A with children B and C is
        // collected as A, B, C, each parent before its children.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* go : tree) {
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->live_) {
                c->live_ = false;
                OnComponentDead(*c);
                RunGuarded([c] { c->OnDisable(); });
            }
        }
    }
    for (GameObject* go : tree) {
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            c->destroying_ = true;
            if (c->created_) RunGuarded([c] { c->OnDestroy(); });
        }
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnObjectDestroyed(*go);
    }
    // Read after the hooks, in case one moved the root. Only the root is unlinked; the links
    // inside the tree die with it.
    Transform* parent = root->transform_->parent_;
    if (parent) {
        auto& sib = parent->children_;
        sib.erase(std::find(sib.begin(), sib.end(), root->transform_));
        root->transform_->parent_ = nullptr;
        root->transform_->MarkMoved();
    } else {
        RemoveRoot(root);
    }
    for (GameObject* go : tree) {
        for (auto& c : go->components_) c->ReleaseRefs();
        go->ReleaseRefs();
        // Removal fills the gap with the last object: with 5 stored and index 1 leaving, object 4
        // moves to 1 and gets its new index. The index is read afresh for each object, because an
        // earlier removal may have moved it.
        size_t idx = go->storeIndex_;
        std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
        if (idx + 1 != objects_.size()) {
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->storeIndex_ = idx;
        }
        objects_.pop_back();
        graveyard_.push_back(std::move(owned));
    }
}

void Engine::FreeGraveyard() {
    // Freed outside hooks, so a component that destroyed its own object can still return. A big
    // tree (a whole course) is freed a slice per call, oldest first, so one frame never pays
    // for all of it; nothing can reach a dead object, so when its memory goes is not seen.
    std::vector<std::unique_ptr<Component>> components;
    components.swap(componentGraveyard_);
    components.clear();
    // With 150 dead objects, successive calls free 64, 64 and 22.
    size_t count = std::min(graveyard_.size(), kFreedPerCall);
    if (count == 0) return;
    // The slice is moved to a local and erased from graveyard_ before its destructors run at the
    // function's return, so the list is already consistent if they add to it.
    std::vector<std::unique_ptr<GameObject>> objects(std::make_move_iterator(graveyard_.begin()),
                                                     std::make_move_iterator(graveyard_.begin() + static_cast<std::ptrdiff_t>(count)));
    graveyard_.erase(graveyard_.begin(), graveyard_.begin() + static_cast<std::ptrdiff_t>(count));
}

// The objects are collected before any hook runs, so hooks may change the tree freely; objects
// they create are not visited. Liveness is checked just before each call, because an earlier hook
// may have disabled or destroyed the component.
template <typename Hook>
void Engine::Broadcast(Hook hook) {
    HookScope scope(*this);
    std::vector<GameObject*> all;
    GameObject::CollectAll(roots_, all, true);
    for (GameObject* go : all) {
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->live_ && !go->destroying_) RunGuarded([&hook, c] { hook(*c); });
        }
    }
}

void Engine::SetFocus(bool focused) {
    Broadcast([focused](Component& c) { c.OnFocus(focused); });
}

void Engine::Quit() {
    if (quitDone_) return;
    // Set before the broadcast, so a quit hook that calls Quit itself returns at once instead of
    // recursing.
    quitDone_ = true;
    Broadcast([](Component& c) { c.OnQuit(); });
}

void Engine::RunDebugGui() {
    Broadcast([](Component& c) { c.OnDebugGui(); });
}

namespace detail {
// The wait goes to whichever engine is current at the moment of the call, and Current() throws if
// there is none.
void ScheduleResume(coro::coroutine_handle<> h, std::shared_ptr<TaskState> state, WaitKind kind, double seconds) {
    EngineInternals::ScheduleResume(Engine::Current(), h, std::move(state), kind, seconds);
}

void ScheduleResumeOnSignal(coro::coroutine_handle<> h, std::shared_ptr<TaskState> state,
                            std::shared_ptr<const Signal> signal) {
    EngineInternals::ScheduleResumeOnSignal(Engine::Current(), h, std::move(state), std::move(signal));
}
}  // namespace detail

}  // namespace platform
