#pragma once

#include <cstdint>
#include <functional>

#include "platform/tween/Ease.h"

namespace platform {

class Object;
class TweenManager;

/// How a looping tween begins each new cycle.
enum class LoopType : uint8_t {
    /// Every cycle runs from the start value to the end value again.
    Restart,
    /// Cycles alternate direction: start to end, then end to start, ...
    Yoyo,
};

/// A handle to one running tween or delayed call, with fluent setters:
///
///     Tweens::Move(player, target, 3.0f).SetSpeedBased().SetEase(Ease::Linear).OnComplete([this] { Cross(); });
///
/// The handle is a weak id: once the tween has finished or was killed, every setter does nothing
/// and the queries answer "not active". Settings that shape the run (speed-based, ease, loops,
/// update mode) are meant to be made right after the tween is created, before its first step.
class Tween {
public:
    /// An empty handle that refers to no tween.
    Tween() = default;

    /// The curve the progress follows (out-quad unless told).
    Tween& SetEase(Ease ease);
    /// Move tweens only: the duration given is a speed in units per second, turned into a
    /// duration from the distance when the tween starts.
    Tween& SetSpeedBased(bool speedBased = true);
    /// Rounds every written value to whole numbers.
    Tween& SetSnapping(bool snapping = true);
    /// With true the tween advances in real time, unaffected by the time scale.
    Tween& SetUpdate(bool realTime);
    /// Plays `loops` cycles (-1 for ever; 0 counts as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Value tweens and delayed calls only: the object whose Kill/Pause/Play reaches this tween
    /// and whose destruction drops it without running anything.
    Tween& SetTarget(const Object& target);
    /// Runs after every step, once the new value was written.
    Tween& OnUpdate(std::function<void()> fn);
    /// Runs once when the tween reaches its end (or is killed with completing).
    Tween& OnComplete(std::function<void()> fn);

    /// Stops the tween; with `complete` it first jumps to its end and its completion runs.
    void Kill(bool complete = false);
    /// Holds the tween where it is.
    void Pause();
    /// Resumes a paused tween.
    void Play();

    /// True until the tween finished, was killed or was dropped.
    bool IsActive() const;
    /// Active and not paused.
    bool IsPlaying() const;
    /// Seconds one cycle lasts (for a speed-based move: known once it started); 0 when inactive.
    float Duration() const;
    /// Seconds it has advanced so far; 0 when inactive.
    float Elapsed() const;

private:
    friend class TweenManager;
    Tween(uint64_t manager, uint32_t slot, uint32_t generation)
        : manager_(manager), slot_(slot), generation_(generation) {}
    TweenManager* Manager() const;

    uint64_t manager_ = 0;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace platform
