/*
 * Resolves a handle anew on every call: the serial finds the manager, then slot and generation
 * find the record. If either step fails the call does nothing or answers with zero or false.
 * Setters write straight into the record and return the handle for chaining.
 */
#include "platform/tween/Tween.h"

#include <stdexcept>
#include <utility>

#include "platform/scene/Object.h"
#include "platform/tween/TweenManager.h"

namespace platform {

// Looking up a serial instead of holding a pointer lets a handle outlive its manager. An empty
// handle's serial 0 matches none.
TweenManager* Tween::Manager() const { return TweenManager::FindBySerial(manager_); }

Tween& Tween::SetEase(Ease ease) {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) r->ease = ease;
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) {
            if (r->kind != TweenManager::Kind::Move)
                throw std::logic_error("SetSpeedBased: only move tweens can be speed-based");
            // Start converts the speed to seconds once, so a later change could no longer affect
            // the stored duration.
            if (!r->started) r->speedBased = speedBased;
        }
    return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) r->snapping = snapping;
    return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) r->realTime = realTime;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) {
            // The stepping code thus sees either -1 for endless or at least one cycle.
            r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
            r->loopType = type;
        }
    return *this;
}

Tween& Tween::SetTarget(const Object& target) {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) {
            // The other kinds cast their target to Transform when they write, so another object
            // here would break that cast.
            if (r->kind != TweenManager::Kind::Float && r->kind != TweenManager::Kind::DelayedCall)
                throw std::logic_error("SetTarget: a transform tween keeps its transform as its target");
            r->target = target.control();
        }
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) m->ExtrasOf(*r).onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) m->ExtrasOf(*r).onComplete = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    TweenManager* m = Manager();
    // KillOne takes only a slot, so the generation must be checked first; a reused slot would
    // otherwise stop another tween.
    if (!m || !m->Find(slot_, generation_)) return;
    m->KillOne(slot_, complete);
}

void Tween::Pause() {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) r->paused = true;
}

void Tween::Play() {
    if (TweenManager* m = Manager())
        if (auto* r = m->Find(slot_, generation_)) r->paused = false;
}

bool Tween::IsActive() const {
    const TweenManager* m = Manager();
    const auto* r = m ? m->Find(slot_, generation_) : nullptr;
    // A record can outlast its target until the manager next drops it, hence the second test.
    return r && !TweenManager::TargetGone(*r);
}

bool Tween::IsPlaying() const {
    const TweenManager* m = Manager();
    const auto* r = m ? m->Find(slot_, generation_) : nullptr;
    return r && !TweenManager::TargetGone(*r) && !r->paused;
}

float Tween::Duration() const {
    const TweenManager* m = Manager();
    const auto* r = m ? m->Find(slot_, generation_) : nullptr;
    // Before Start, a speed-based record's duration field still holds a speed, not seconds.
    if (!r || (r->speedBased && !r->started)) return 0.0f;
    return r->duration;
}

float Tween::Elapsed() const {
    const TweenManager* m = Manager();
    const auto* r = m ? m->Find(slot_, generation_) : nullptr;
    return r ? static_cast<float>(r->elapsed) : 0.0f;
}

}  // namespace platform
