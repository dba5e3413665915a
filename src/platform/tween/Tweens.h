#pragma once

#include <functional>

#include "platform/math/Vector3.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace platform {

class Object;
class Transform;

/// The game's entry points to the tweening library of the current engine (see TweenManager for
/// the timing rules). Every tween starts from the value its target has at its first step, eases
/// out-quad and runs in scaled time unless told otherwise.
///
///     Tweens::Jump(transform(), target, 1.0f, 1, 1.8f).SetEase(Ease::Linear).OnComplete([this] { Next(); });
///     Tweens::DelayedCall(3.0f, [fruit] { if (fruit) Release(*fruit); }, true);
///     Tweens::Kill(camera->transform(), true);
///
/// "Per target" means every tween whose target is exactly that object: a transform for moves,
/// jumps and shakes; the object given to SetTarget for value tweens and delayed calls.
class Tweens {
public:
    /// Moves the world position to `worldTarget` over `duration` seconds (or, speed-based,
    /// at `duration` units per second).
    static Tween Move(Transform& transform, const Vector3& worldTarget, float duration);
    /// Moves the world position to `worldTarget` in `jumps` hops of height `power`: x and z follow
    /// the ease over the whole duration; y is the line from start to end height plus, in each hop,
    /// the parabola 4 x power x p x (1 - p) of the hop's own progress p.
    static Tween Jump(Transform& transform, const Vector3& worldTarget, float power, int jumps, float duration);
    /// Tweens a number from `from` to `to`; `onUpdate` gets every step's value, the end value last.
    static Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate);
    /// Shakes the local position: max(2, floor(vibrato x duration)) points up to `strength` away,
    /// each roughly opposite the last (give or take `randomness` degrees), ending on the start.
    static Tween ShakePosition(Transform& transform, float duration, float strength, float vibrato = 10.0f,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    /// Shakes the local euler angles (strength in degrees) the same way, ending on the start rotation.
    static Tween ShakeRotation(Transform& transform, float duration, float strength, float vibrato = 10.0f,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    /// Calls `fn` once after `seconds` of scaled time, or of real time when `realTime`.
    static Tween DelayedCall(float seconds, std::function<void()> fn, bool realTime = false);

    /// Kills the target's tweens; with `complete` each first lands on its end value and its
    /// completion runs. Returns how many were killed.
    static int Kill(const Object& target, bool complete = false);
    /// Pauses the target's tweens where they are; returns how many were playing.
    static int Pause(const Object& target);
    /// Resumes the target's paused tweens from where they stopped; returns how many resumed.
    static int Play(const Object& target);
    /// The target's active tweens, paused ones included.
    static int Count(const Object& target);
    /// The target's active tweens that are not paused.
    static int CountPlaying(const Object& target);
};

}  // namespace platform
