/*
 * Keeps tweens as records in one dense vector and advances them in each Update, while a slot table
 * lets handles find records that move. A record's first step runs Start to capture the start
 * value; each step then adds time, computes eased progress, writes the transform and runs the
 * callbacks. Finishing or killing only marks a record dead. Compact removes dead records later,
 * and busy_ holds it off while records are being walked or callbacks run. Removal raises the
 * slot's generation, which makes old handles stale.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/random/Random.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Guard.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace platform {

namespace {

// A tween counts as done once its time is within this of the end (float deltas add up unevenly).
constexpr double kTimeEpsilon = 1e-6;

// The first serial is 1, because 0 marks an empty handle.
uint64_t NextSerial() {
    static uint64_t next = 0;
    return ++next;
}

int64_t CurrentFrame() {
    Engine* e = Engine::TryCurrent();
    return e ? e->time().frameCount : 0;
}

Vector3 Snap(const Vector3& v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

// Uniform over the sphere: equal steps of z cover equal areas, so a random height and a random
// angle are enough. The max keeps the root's argument from going below zero.
Vector3 RandomDirection(RandomGenerator& rng) {
    float z = rng.Range(-1.0f, 1.0f);
    float phi = rng.Range(0.0f, 2.0f * Mathf::PI);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// The reverse of `previous`, turned by up to `randomness` degrees about a random axis across it.
Vector3 ReversedDirection(const Vector3& previous, float randomness, RandomGenerator& rng) {
    Vector3 back = -previous;
    // The helper must not be nearly parallel to `back`, or the cross product would be too short to
    // normalise well.
    Vector3 helper = std::fabs(back.x) < 0.9f ? Vector3::Right() : Vector3::Up();
    Vector3 p1 = Vector3::Normalize(Vector3::Cross(back, helper));
    Vector3 p2 = Vector3::Cross(back, p1);
    float around = rng.Range(0.0f, 2.0f * Mathf::PI);
    // p1 and p2 span the plane across `back`, so any angle gives an axis perpendicular to it. With
    // a randomness of 0 the result is the plain reverse.
    Vector3 axis = p1 * std::cos(around) + p2 * std::sin(around);
    float angle = rng.Range(-randomness, randomness);
    return Vector3::Normalize(Quaternion::AngleAxis(angle, axis) * back);
}

// Managers alive now, so a handle can tell whether the manager it was made by still exists.
std::vector<TweenManager*>& LiveTweenManagers() {
    static std::vector<TweenManager*> live;
    return live;
}

}  // namespace

TweenManager* TweenManager::FindBySerial(uint64_t serial) {
    if (serial == 0) return nullptr;
    for (TweenManager* m : LiveTweenManagers())
        if (m->serial_ == serial) return m;
    return nullptr;
}

TweenManager::TweenManager() : serial_(NextSerial()) { LiveTweenManagers().push_back(this); }

TweenManager::~TweenManager() {
    auto& live = LiveTweenManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Takes a freed slot if there is one, otherwise a new one. The generation is left alone, since
// Compact already raised it when it freed the slot. The record goes to the back of the vector,
// where the creating methods fill in the rest through records_.back().
Tween TweenManager::Add(Kind kind, const std::shared_ptr<detail::ObjectControl>& target, float duration) {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Record r;
    r.kind = kind;
    r.target = target;
    r.duration = duration;
    r.slot = slot;
    r.createdFrame = CurrentFrame();
    slots_[slot].index = static_cast<uint32_t>(records_.size());
    records_.push_back(std::move(r));
    return Tween(serial_, slot, slots_[slot].generation);
}


TweenManager::Record* TweenManager::Find(uint32_t slot, uint32_t generation) {
    // The generation must be compared before the index is used: a freed slot's old index may now
    // belong to another tween.
    if (slot >= slots_.size() || slots_[slot].generation != generation) return nullptr;
    Record& r = records_[slots_[slot].index];
    // Dead records stay in the vector until Compact, but a handle must already treat them as gone,
    // for instance inside the tween's own completion.
    return r.dead ? nullptr : &r;
}

const TweenManager::Record* TweenManager::Find(uint32_t slot, uint32_t generation) const {
    return const_cast<TweenManager*>(this)->Find(slot, generation);
}

TweenManager::Extras& TweenManager::ExtrasOf(Record& r) {
    // Made on demand and held by pointer, so the extras keep their address when the vector moves
    // its records. RunCallbacks depends on that.
    if (!r.extras) r.extras = std::make_unique<Extras>();
    return *r.extras;
}

bool TweenManager::Matches(const Record& r, const Object& target) {
    // Compares control blocks by identity. A record without a target matches nothing, so killing
    // or pausing by object does not reach it.
    return !r.dead && r.target && r.target.get() == target.control().get();
}

Tween TweenManager::Move(Transform& transform, const Vector3& worldTarget, float duration) {
    Tween t = Add(Kind::Move, transform.control(), duration);
    records_.back().to = worldTarget;
    return t;
}

Tween TweenManager::Jump(Transform& transform, const Vector3& worldTarget, float power, int jumps, float duration) {
    Tween t = Add(Kind::Jump, transform.control(), duration);
    Record& r = records_.back();
    r.to = worldTarget;
    r.power = power;
    // With 0 jumps Apply adds no height and the tween is a straight move.
    r.jumps = std::max(0, jumps);
    return t;
}

Tween TweenManager::Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
    Tween t = Add(Kind::Float, nullptr, duration);
    Record& r = records_.back();
    // Scalar tweens use only the x of the start and end vectors.
    r.from = {from, 0, 0};
    r.to = {to, 0, 0};
    if (onUpdate) ExtrasOf(r).onValue = std::move(onUpdate);
    return t;
}

Tween TweenManager::ShakePosition(Transform& transform, float duration, float strength, float vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
    Tween t = Add(Kind::ShakePosition, transform.control(), duration);
    Record& r = records_.back();
    r.power = strength;
    r.vibrato = vibrato;
    r.randomness = Mathf::Clamp(randomness, 0.0f, 180.0f);
    r.snapping = snapping;
    r.fadeOut = fadeOut;
    return t;
}

Tween TweenManager::ShakeRotation(Transform& transform, float duration, float strength, float vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
    Tween t = ShakePosition(transform, duration, strength, vibrato, randomness, snapping, fadeOut);
    // Start and Apply look at the kind only later, so changing it right after creation is enough.
    records_.back().kind = Kind::ShakeRotation;
    return t;
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> fn, bool realTime) {
    Tween t = Add(Kind::DelayedCall, nullptr, seconds);
    Record& r = records_.back();
    r.realTime = realTime;
    r.ease = Ease::Linear;
    // The call is the tween's completion: killing with completing runs it early, a plain kill
    // discards it, and OnComplete on the returned handle replaces it.
    if (fn) ExtrasOf(r).onComplete = std::move(fn);
    return t;
}

// The start value is read at the first step, not at creation, so the tween leaves from wherever
// its target is by then. Both callers test TargetGone first, because the transform kinds
// dereference their target here.
void TweenManager::Start(Record& r) {
    r.started = true;
    switch (r.kind) {
        case Kind::Move:
        case Kind::Jump: {
            auto* t = static_cast<Transform*>(r.target->object);
            r.from = t->position();
            if (r.kind == Kind::Move && r.speedBased) {
                float speed = r.duration;
                // A distance of 12 at speed 3 lasts 4 seconds. A speed of 0 or less gives duration
                // 0, which Progress finishes at once.
                r.duration = speed > 0.0f ? Vector3::Distance(r.from, r.to) / speed : 0.0f;
            }
            break;
        }
        case Kind::ShakePosition: {
            auto* t = static_cast<Transform*>(r.target->object);
            r.from = t->localPosition();
            BuildShake(r);
            break;
        }
        case Kind::ShakeRotation: {
            auto* t = static_cast<Transform*>(r.target->object);
            r.from = t->localEulerAngles();
            BuildShake(r);
            // The offsets are added to Euler angles, but the quaternion is kept as well so the end
            // restores the rotation without a round trip through angles.
            ExtrasOf(r).startRotation = t->localRotation();
            break;
        }
        case Kind::Float:
        case Kind::DelayedCall: break;
    }
}

// N points, N = max(2, floor(vibrato x duration)). The first direction is random; each later one
// is the reverse of the last turned by up to `randomness` degrees. Without fade-out every point
// but the last lies at `strength` and all segments last equally long; with fade-out point i lies
// at strength x (N - 1 - i) / N (falling by strength / N per point to 0) and segment i weighs
// N + i, so the last segment lasts about twice as long as the first. The last point is the start.
void TweenManager::BuildShake(Record& r) {
    Extras& x = ExtrasOf(r);
    float duration = std::max(0.0f, r.duration);
    // The small addend keeps a product that rounding left just below a whole number from losing a
    // point. Vibrato 10 over 0.5 s gives 5 points.
    int n = std::max(2, static_cast<int>(std::floor(r.vibrato * duration + 1e-4f)));
    RandomGenerator& rng = Random::Effects();
    x.shakePoints.resize(static_cast<size_t>(n));
    x.shakeEnds.resize(static_cast<size_t>(n));
    Vector3 dir = RandomDirection(rng);
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) dir = ReversedDirection(dir, r.randomness, rng);
        // With strength 10, fade-out and 5 points, the magnitudes are 8, 6, 4, 2 and 0.
        float magnitude = r.fadeOut ? r.power * static_cast<float>(n - 1 - i) / static_cast<float>(n)
                                    : (i < n - 1 ? r.power : 0.0f);
        x.shakePoints[static_cast<size_t>(i)] = i < n - 1 ? dir * magnitude : Vector3::Zero();
        // For 5 fading points the weights are 5, 6, 7, 8 and 9. Their running sums, divided by the
        // total of 35 below, end the first two segments near 0.143 and 0.314.
        total += r.fadeOut ? static_cast<double>(n + i) : 1.0;
        x.shakeEnds[static_cast<size_t>(i)] = static_cast<float>(total);
    }
    for (float& end : x.shakeEnds) end = static_cast<float>(end / total);
    // Pinned so that rounding in the division cannot keep p = 1 from landing on the last point.
    x.shakeEnds.back() = 1.0f;
}

// Finds the segment holding p and blends from the previous point to its own; the first segment
// leaves from zero offset. With the five fading points, p = 0.2 lies in the second segment, a
// third of the way along. An overshooting p stays on the last point because the local progress is
// clamped.
Vector3 TweenManager::ShakeOffset(const Record& r, float p) const {
    const Extras& x = *r.extras;
    size_t n = x.shakePoints.size();
    size_t i = 0;
    while (i + 1 < n && p > x.shakeEnds[i]) ++i;
    float segStart = i == 0 ? 0.0f : x.shakeEnds[i - 1];
    float segLength = x.shakeEnds[i] - segStart;
    float local = segLength > 0.0f ? Mathf::Clamp01((p - segStart) / segLength) : 1.0f;
    Vector3 previous = i == 0 ? Vector3::Zero() : x.shakePoints[i - 1];
    return Vector3::LerpUnclamped(previous, x.shakePoints[i], local);
}

float TweenManager::Progress(const Record& r, bool& finished) const {
    finished = false;
    double d = r.duration;
    // Checked before the division below. Such a tween finishes on its first step even when it
    // loops for ever.
    if (d <= 0.0) {
        finished = true;
        return FinalProgress(r);
    }
    int loops = r.loops == 0 ? 1 : r.loops;
    // An endless tween (-1) skips this test and so never finishes by time.
    if (loops > 0 && r.elapsed >= d * loops - kTimeEpsilon) {
        finished = true;
        return FinalProgress(r);
    }
    double cycles = r.elapsed / d;
    double cycle = std::floor(cycles);
    float t = static_cast<float>(cycles - cycle);
    // Odd yoyo cycles are mirrored before easing, so the way back retraces the same curve. With a
    // cycle of 2 s, 3.5 s elapsed is 1.75 cycles, and 0.75 becomes 0.25.
    if (r.loopType == LoopType::Yoyo && static_cast<int64_t>(cycle) % 2 == 1) t = 1.0f - t;
    return EvaluateEase(r.ease, t);
}

float TweenManager::FinalProgress(const Record& r) const {
    // A yoyo with an even number of cycles ends back at its start.
    if (r.loopType == LoopType::Yoyo && r.loops > 1 && r.loops % 2 == 0) return 0.0f;
    // An endless yoyo that is killed with completing also lands here, on its end value.
    return 1.0f;
}

void TweenManager::Apply(Record& r, float p, bool final) {
    switch (r.kind) {
        case Kind::Move: {
            // The final step writes the stored end or start itself, not a blend, so no rounding
            // error remains. FinalProgress returns exactly 0 or 1, which makes the equality test
            // reliable.
            Vector3 v = final && p == 1.0f ? r.to : (final ? r.from : Vector3::LerpUnclamped(r.from, r.to, p));
            static_cast<Transform*>(r.target->object)->SetPosition(r.snapping ? Snap(v) : v);
            break;
        }
        case Kind::Jump: {
            Vector3 v;
            if (final) {
                v = p == 1.0f ? r.to : r.from;
            } else {
                v = Vector3::LerpUnclamped(r.from, r.to, p);
                if (r.jumps > 0) {
                    float s = p * static_cast<float>(r.jumps);
                    float hop = s - std::floor(s);
                    // When an ease overshoots, s passes the jump count; without this line an extra
                    // hop would begin beyond the target.
                    if (s >= static_cast<float>(r.jumps)) hop = 0.0f;
                    // The parabola peaks at `power` halfway through each hop: with 2 jumps, p =
                    // 0.25 gives hop = 0.5 and the full height.
                    v.y += 4.0f * r.power * hop * (1.0f - hop);
                }
            }
            static_cast<Transform*>(r.target->object)->SetPosition(r.snapping ? Snap(v) : v);
            break;
        }
        case Kind::ShakePosition: {
            auto* t = static_cast<Transform*>(r.target->object);
            if (final) {  // a shake ends on its start value whichever way its cycles ran
                t->SetLocalPosition(r.from);
                break;
            }
            Vector3 v = r.from + ShakeOffset(r, p);
            t->SetLocalPosition(r.snapping ? Snap(v) : v);
            break;
        }
        case Kind::ShakeRotation: {
            auto* t = static_cast<Transform*>(r.target->object);
            if (final) {
                t->SetLocalRotation(r.extras->startRotation);
                break;
            }
            Vector3 v = r.from + ShakeOffset(r, p);
            t->SetLocalEulerAngles(r.snapping ? Snap(v) : v);
            break;
        }
        case Kind::Float:
        // These have no transform to write; RunCallbacks delivers a float's value.
        case Kind::DelayedCall: break;
    }
}

void TweenManager::RunCallbacks(size_t index, float p, bool finished) {
    Record& r = records_[index];
    if (finished) {
        // Marked dead before any callback runs, so a callback that kills the same target cannot
        // finish this tween again.
        r.dead = true;
        ++deadCount_;
    }
    Extras* x = r.extras.get();
    if (!x) return;
    if (x->onValue) {
        float value = finished && p == 1.0f ? r.to.x
                      : finished           ? r.from.x
                                           : Mathf::LerpUnclamped(r.from.x, r.to.x, p);
        if (r.snapping) value = std::round(value);
        // Once a callback has run, the record reference may dangle, because the callback can add
        // tweens and make the vector grow. From here on only the extras pointer and local values
        // are used.
        RunGuarded([x, value] { x->onValue(value); });
    }
    if (x->onUpdate) RunGuarded([x] { x->onUpdate(); });
    if (!finished || !x->onComplete) return;
    // Taken out first so that it runs once, even if it kills or completes tweens of its target.
    std::function<void()> done = std::move(x->onComplete);
    x->onComplete = nullptr;
    RunGuarded(done);
}

// The value is written before the callbacks so that they see the new state. They come last because
// they may invalidate the record reference. A dt of 0 still writes the value for the current time.
void TweenManager::Step(size_t index, float dt) {
    Record& r = records_[index];
    r.elapsed += static_cast<double>(dt);
    bool finished = false;
    float p = Progress(r, finished);
    Apply(r, p, finished);
    RunCallbacks(index, p, finished);
}

void TweenManager::Complete(size_t index) {
    Record& r = records_[index];
    // Must precede Start and Apply, which dereference the target. A tween whose target is gone is
    // dropped without its completion.
    if (TargetGone(r)) {
        Drop(r);
        return;
    }
    // A tween killed before its first step has no start value, shake points or converted speed
    // yet, and the final write may need them.
    if (!r.started) Start(r);
    if (r.duration > 0.0f && r.loops > 0) r.elapsed = static_cast<double>(r.duration) * r.loops;
    float p = FinalProgress(r);
    Apply(r, p, true);
    RunCallbacks(index, p, true);
}

void TweenManager::Drop(Record& r) {
    // Each record must be counted once only, since Compact weighs deadCount_ against the vector's
    // size.
    if (r.dead) return;
    r.dead = true;
    ++deadCount_;
}

void TweenManager::KillAt(size_t index, bool complete) {
    if (records_[index].dead) return;
    if (complete) {
        Complete(index);
    } else {
        Drop(records_[index]);
    }
}

void TweenManager::Update(float scaledDelta, float realDelta) {
    const int64_t frame = CurrentFrame();
    // A counter, not a flag, because callbacks can kill tweens and so nest. While it is above zero
    // Compact returns at once and indices keep their meaning.
    ++busy_;
    // By index and re-reading the size: callbacks may add tweens (they step in this same pass)
    // and the vector may move, so no reference is kept across a step.
    for (size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (r.dead) continue;
        if (TargetGone(r)) {
            Drop(r);
            continue;
        }
        if (r.paused) continue;
        float dt = r.realTime ? realDelta : scaledDelta;
        if (!r.started) {
            Start(r);
            // A tween made in this very frame only writes its start value now, so it is not
            // charged for time before it existed. One made in an earlier frame advances at once.
            if (r.createdFrame == frame) dt = 0.0f;
        }
        Step(i, dt);
    }
    --busy_;
    Compact(true);
}

void TweenManager::OnTweenPhase() { Update(Time::deltaTime(), Time::unscaledDeltaTime()); }

// The slot must belong to a live handle, as Tween::Kill checks beforehand; no generation is
// compared here.
void TweenManager::KillOne(uint32_t slot, bool complete) {
    ++busy_;
    KillAt(slots_[slot].index, complete);
    --busy_;
    Compact(false);
}

int TweenManager::Kill(const Object& target, bool complete) {
    ++busy_;
    int killed = 0;
    // Only the tweens that exist now: a completion that starts a new tween of the target keeps it.
    const size_t count = records_.size();
    // The bound stays valid because busy_ keeps records from being removed. Each record is matched
    // again at its turn, since an earlier completion may have killed it meanwhile.
    for (size_t i = 0; i < count; ++i) {
        if (!Matches(records_[i], target)) continue;
        KillAt(i, complete);
        ++killed;
    }
    --busy_;
    Compact(false);
    return killed;
}

int TweenManager::Pause(const Object& target) {
    int n = 0;
    for (Record& r : records_) {
        // Tweens already paused are skipped, so the result counts only those this call changed.
        if (!Matches(r, target) || r.paused) continue;
        r.paused = true;
        ++n;
    }
    return n;
}

int TweenManager::Play(const Object& target) {
    int n = 0;
    for (Record& r : records_) {
        if (!Matches(r, target) || !r.paused) continue;
        r.paused = false;
        ++n;
    }
    return n;
}

int TweenManager::Count(const Object& target) const {
    int n = 0;
    for (const Record& r : records_)
        if (Matches(r, target) && !TargetGone(r)) ++n;
    return n;
}

int TweenManager::CountPlaying(const Object& target) const {
    int n = 0;
    for (const Record& r : records_)
        if (Matches(r, target) && !TargetGone(r) && !r.paused) ++n;
    return n;
}

// Removes finished records keeping the order of the rest. Outside a step a kill compacts only
// once a quarter of the records are dead, so many kills in a row stay linear.
void TweenManager::Compact(bool force) {
    if (busy_ > 0 || deadCount_ == 0) return;
    // With 100 records, 24 dead ones wait and the 25th triggers the sweep.
    if (!force && deadCount_ * 4 < records_.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < records_.size(); ++r) {
        Record& rec = records_[r];
        if (rec.dead) {
            // Raised before the slot can be handed out again, so handles to the removed tween
            // never match its successor.
            slots_[rec.slot].generation++;
            freeSlots_.push_back(rec.slot);
            continue;
        }
        if (w != r) records_[w] = std::move(rec);
        // The slot follows its record to the new position, which keeps the handles of surviving
        // tweens working.
        slots_[records_[w].slot].index = static_cast<uint32_t>(w);
        ++w;
    }
    records_.resize(w);
    deadCount_ = 0;
}

}  // namespace platform
