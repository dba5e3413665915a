/*
 * Forwards each static call to the TweenManager of the current engine and keeps no state of its
 * own. Calls that start a tween go through Engine::Current() and hand back the Tween the manager
 * returns. Calls that kill, pause, resume or count look the manager up first and answer 0 when
 * there is no engine or no manager, so they need neither to exist.
 */
#include "platform/tween/Tweens.h"

#include <utility>

#include "platform/scene/Engine.h"
#include "platform/tween/TweenManager.h"

namespace platform {

namespace {

TweenManager& Manager() { return Engine::Current().GetSystem<TweenManager>(); }

// Kills, pauses and counts need no manager when none was ever made.
TweenManager* ExistingManager() {
    // Either lookup can come back null, and both cases give the caller a null manager that it must
    // test before use.
    Engine* e = Engine::TryCurrent();
    return e ? e->FindSystem<TweenManager>() : nullptr;
}

}  // namespace

Tween Tweens::Move(Transform& transform, const Vector3& worldTarget, float duration) {
    return Manager().Move(transform, worldTarget, duration);
}

Tween Tweens::Jump(Transform& transform, const Vector3& worldTarget, float power, int jumps, float duration) {
    return Manager().Jump(transform, worldTarget, power, jumps, duration);
}

Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
    // The callback arrives by value and is moved on, so its captures are not copied again here.
    return Manager().Float(from, to, duration, std::move(onUpdate));
}

Tween Tweens::ShakePosition(Transform& transform, float duration, float strength, float vibrato, float randomness,
                            bool snapping, bool fadeOut) {
    return Manager().ShakePosition(transform, duration, strength, vibrato, randomness, snapping, fadeOut);
}

Tween Tweens::ShakeRotation(Transform& transform, float duration, float strength, float vibrato, float randomness,
                            bool snapping, bool fadeOut) {
    return Manager().ShakeRotation(transform, duration, strength, vibrato, randomness, snapping, fadeOut);
}

Tween Tweens::DelayedCall(float seconds, std::function<void()> fn, bool realTime) {
    return Manager().DelayedCall(seconds, std::move(fn), realTime);
}

int Tweens::Kill(const Object& target, bool complete) {
    TweenManager* m = ExistingManager();
    // Without a manager there are no tweens to kill, so 0 is a true count and not an error code.
    return m ? m->Kill(target, complete) : 0;
}

int Tweens::Pause(const Object& target) {
    TweenManager* m = ExistingManager();
    return m ? m->Pause(target) : 0;
}

int Tweens::Play(const Object& target) {
    TweenManager* m = ExistingManager();
    return m ? m->Play(target) : 0;
}

int Tweens::Count(const Object& target) {
    TweenManager* m = ExistingManager();
    return m ? m->Count(target) : 0;
}

int Tweens::CountPlaying(const Object& target) {
    TweenManager* m = ExistingManager();
    return m ? m->CountPlaying(target) : 0;
}

}  // namespace platform
