#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace platform {

class Object;
class Transform;

/// Runs every tween and delayed call of one engine in the frame's tween phase
/// (`Engine::Current().GetSystem<TweenManager>()`; game code usually goes through `Tweens`).
///
/// Timing. A tween's clock counts from the frame it was made in:
/// - made before or during that frame's tween phase (in a frame step, a coroutine, or in the
///   completion of another tween), it takes its first step in that same phase: it reads its
///   start value and shows progress 0, and no time passes yet;
/// - made after the tween phase or between frames, its first step is in the next frame's tween
///   phase, and that frame's delta counts in full.
/// Either way its elapsed time is the (scaled or real) time since it was made, so a chain in
/// which each completion starts the next tween of the same target takes the sum of the
/// durations, and a tween of d seconds made at time T completes in the first frame at or after
/// T + d. The time a frame runs over a tween's end is dropped, not handed to the next tween.
///
/// Within a phase tweens step in the order they were made. Callbacks run inside RunGuarded and
/// may start, kill, pause or resume any tween, including their own. A tween whose target was
/// destroyed is dropped at its next step without writing anything or running any callback.
/// A callback must not replace its own tween's callbacks while it runs.
class TweenManager : public EngineSystem {
public:
    TweenManager();
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Moves a transform's world position to `worldTarget` over `duration` seconds.
    Tween Move(Transform& transform, const Vector3& worldTarget, float duration);
    /// Moves a transform to `worldTarget` in `jumps` hops of height `power` over `duration`.
    Tween Jump(Transform& transform, const Vector3& worldTarget, float power, int jumps, float duration);
    /// Tweens a number from `from` to `to`, handing every step's value to `onUpdate`.
    Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate);
    /// Shakes the local position about its start value and ends exactly on it.
    Tween ShakePosition(Transform& transform, float duration, float strength, float vibrato, float randomness,
                        bool snapping, bool fadeOut);
    /// Shakes the local euler angles about their start value and ends exactly on the start rotation.
    Tween ShakeRotation(Transform& transform, float duration, float strength, float vibrato, float randomness,
                        bool snapping, bool fadeOut);
    /// Runs `fn` after `seconds` of scaled time (or real time).
    Tween DelayedCall(float seconds, std::function<void()> fn, bool realTime);

    /// Kills every tween of `target` that exists now; with `complete` each jumps to its end and
    /// its completion runs. Returns how many were killed.
    int Kill(const Object& target, bool complete);
    /// Pauses every tween of `target`; returns how many were playing.
    int Pause(const Object& target);
    /// Resumes every paused tween of `target`; returns how many were paused.
    int Play(const Object& target);
    /// Active tweens of `target`, paused ones included.
    int Count(const Object& target) const;
    /// Active, unpaused tweens of `target`.
    int CountPlaying(const Object& target) const;
    /// Active tweens of any target.
    size_t activeCount() const { return records_.size() - deadCount_; }

    /// Advances every tween by one frame: scaled ones by `scaledDelta`, real-time ones by `realDelta`.
    void Update(float scaledDelta, float realDelta);
    /// The frame's tween phase: Update with Time::deltaTime() and Time::unscaledDeltaTime().
    void OnTweenPhase() override;

private:
    friend class Tween;

    enum class Kind : uint8_t { Move, Jump, Float, ShakePosition, ShakeRotation, DelayedCall };

    // What only some tweens need, kept off the stepped record. Its address stays put while the
    // record moves inside the vector, so a callback can run from here while tweens are added.
    struct Extras {
        std::function<void(float)> onValue;
        std::function<void()> onUpdate;
        std::function<void()> onComplete;
        std::vector<Vector3> shakePoints;  // offsets from the start value; the last is zero
        std::vector<float> shakeEnds;      // overall progress at which each point is reached
        Quaternion startRotation;
    };

    struct Record {
        std::shared_ptr<detail::ObjectControl> target;  // null: a tween without target
        std::unique_ptr<Extras> extras;
        double elapsed = 0.0;
        float duration = 0.0f;  // a speed until a speed-based move starts
        Vector3 from;           // start value (value tweens use x)
        Vector3 to;             // end value
        float power = 0.0f;     // jump height, or shake strength
        float vibrato = 0.0f;
        float randomness = 0.0f;
        int32_t jumps = 0;
        int32_t loops = 1;
        int64_t createdFrame = 0;
        uint32_t slot = 0;
        Kind kind = Kind::Move;
        Ease ease = Ease::OutQuad;
        LoopType loopType = LoopType::Restart;
        bool speedBased = false;
        bool snapping = false;
        bool realTime = false;
        bool fadeOut = false;
        bool started = false;
        bool paused = false;
        bool dead = false;
    };

    struct Slot {
        uint32_t index = 0;
        uint32_t generation = 0;
    };

    static TweenManager* FindBySerial(uint64_t serial);
    Tween Add(Kind kind, const std::shared_ptr<detail::ObjectControl>& target, float duration);
    Record* Find(uint32_t slot, uint32_t generation);
    const Record* Find(uint32_t slot, uint32_t generation) const;
    Extras& ExtrasOf(Record& r);
    static bool TargetGone(const Record& r) { return r.target && !r.target->object; }
    static bool Matches(const Record& r, const Object& target);
    void Start(Record& r);
    void BuildShake(Record& r);
    Vector3 ShakeOffset(const Record& r, float p) const;
    // Writes the value at eased progress p (final: the tween's last value, written exactly).
    void Apply(Record& r, float p, bool final);
    // Eased progress of the current cycle; `finished` when all cycles are done.
    float Progress(const Record& r, bool& finished) const;
    float FinalProgress(const Record& r) const;
    void Step(size_t index, float dt);
    void Complete(size_t index);
    // Marks the record finished, then runs its value, update and (when finished) completion callbacks.
    void RunCallbacks(size_t index, float p, bool finished);
    void Drop(Record& r);
    void Compact(bool force);
    void KillAt(size_t index, bool complete);
    void KillOne(uint32_t slot, bool complete);

    std::vector<Record> records_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    size_t deadCount_ = 0;
    int busy_ = 0;  // >0 while tweens step or complete; the vector is compacted only at 0
    uint64_t serial_ = 0;
};

}  // namespace platform
