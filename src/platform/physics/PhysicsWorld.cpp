/*
 * Advances the bodies by one fixed step and tells components about their contacts. The stages
 * depend on their order: bodies move, shapes and boxes follow, the broad phase yields candidate
 * pairs, dynamic bodies are pushed out of what they hit, triggers are judged on the corrected
 * shapes, and handlers run last. Colliders, their boxes and the broad phase share one index, and
 * bodies have a table of their own. Removal fills the gap with the last entry, so an index holds
 * only until then; serials identify colliders from step to step.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EngineInternals.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Guard.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

// A body that moves more than this share of its shape's inner radius in one step is swept
// against static colliders in sub-steps, so that fast pieces cannot pass through thin platforms.
constexpr float kSweepFraction = 0.5f;
// Bounds the cost of a sweep; for moves that would need more sub-steps, each sub-step becomes
// longer instead.
constexpr int kMaxSweepSteps = 32;
// A resting body pushed deeper than this by something else wakes up.
constexpr float kWakeDepth = 1e-3f;

// Exact, without tolerance: the smallest non-zero force or velocity is enough to wake a sleeping
// body in Integrate.
bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The same shape, bit for bit (so the same answers from every test).
bool SameShape(const WorldShape& a, const WorldShape& b) {
    // The comparison runs from center to the end of the struct, so apart from kind, a field placed
    // before center would go unnoticed. Values that are equal but differ in bits, such as 0 and
    // -0, count as different, which costs no more than a repeated test.
    constexpr size_t from = offsetof(WorldShape, center);
    return a.kind == b.kind && std::memcmp(&a.center, &b.center, sizeof(WorldShape) - from) == 0;
}

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Clears the components along frozen world axes. It serves velocities and push-out vectors alike,
// so a collision cannot shift a body along a frozen axis either.
Vector3 FreezeLinear(Vector3 v, RigidbodyConstraints c) {
    if (HasConstraint(c, RigidbodyConstraints::FreezePositionX)) v.x = 0.0f;
    if (HasConstraint(c, RigidbodyConstraints::FreezePositionY)) v.y = 0.0f;
    if (HasConstraint(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0.0f;
    return v;
}

// The axes are those of the world, as for the angular velocity itself, not those of the turned
// object.
Vector3 FreezeAngular(Vector3 w, RigidbodyConstraints c) {
    if (HasConstraint(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0.0f;
    if (HasConstraint(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0.0f;
    if (HasConstraint(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0.0f;
    return w;
}

WorldShape Grown(const WorldShape& s, float by) {
    WorldShape g = s;
    if (g.kind == ShapeKind::Box) {
        g.halfExtents += Vector3::One() * by;
    } else {
        g.radius += by;
    }
    return g;
}

}  // namespace

// Writes both rows of the table, because the pair filter in OnFixedStep looks at the mask of one
// side only. A bad layer throws before anything changes. Slots copy their masks in UpdateShapes,
// so a change counts from the next step on.
void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!InTable(layerA) || !InTable(layerB))
        throw std::out_of_range("IgnoreLayerCollision: layers are 0 to " + std::to_string(kLayerCount - 1) + ", not " +
                                std::to_string(layerA) + " and " + std::to_string(layerB));
    const uint32_t a = 1u << layerA;
    const uint32_t b = 1u << layerB;
    // A set bit means that the layers meet. Ignoring layers 3 and 5 clears bit 5 in row 3 and bit
    // 3 in row 5.
    if (ignore) {
        meets_[layerA] &= ~b;
        meets_[layerB] &= ~a;
    } else {
        meets_[layerA] |= b;
        meets_[layerB] |= a;
    }
}

// A layer outside the table is never ignored, which agrees with the all-ones mask that
// UpdateShapes gives it.
bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (!InTable(layerA) || !InTable(layerB)) return false;
    return !(meets_[layerA] & (1u << layerB));
}

// The first serial fills the high half: 2 and 7 give 0x0000000200000007. Order matters, so callers
// keep to one: triggers put the lower serial first, collisions the dynamic collider.
uint64_t PhysicsWorld::PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

// A non-zero serial means already registered, and a second call changes nothing. Slot and box are
// appended together so that one index fits both tables.
void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider.serial_ != 0) return;
    // Serial 0 is reserved for colliders outside the world, so a counter that has wrapped to 0
    // skips it.
    if (nextSerial_ == 0) nextSerial_ = 1;
    collider.serial_ = nextSerial_++;
    collider.worldIndex_ = static_cast<int32_t>(colliders_.size());
    ColliderSlot slot;
    slot.collider = &collider;
    slot.object = &collider.gameObject();
    slot.serial = collider.serial_;
    colliders_.push_back(slot);
    boxes_.push_back({});
    broadPhase_.Insert(static_cast<uint32_t>(collider.worldIndex_));
}

// The last collider moves into the freed slot and learns its new index; the broad phase is given
// both indices to stay in line. Clearing the serial makes PairAlive fail for contacts still on
// record, which is why they end without an exit message.
void PhysicsWorld::RemoveCollider(Collider& collider) {
    if (collider.serial_ == 0) return;
    const auto index = static_cast<uint32_t>(collider.worldIndex_);
    const auto last = static_cast<uint32_t>(colliders_.size() - 1);
    broadPhase_.Erase(index, last);
    if (index != last) {
        colliders_[index] = colliders_[last];
        boxes_[index] = boxes_[last];
        colliders_[index].collider->worldIndex_ = static_cast<int32_t>(index);
    }
    colliders_.pop_back();
    boxes_.pop_back();
    collider.serial_ = 0;
    collider.worldIndex_ = -1;
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (body.worldIndex_ >= 0) return;
    body.worldIndex_ = static_cast<int32_t>(bodies_.size());
    BodySlot slot;
    slot.body = &body;
    slot.object = &body.gameObject();
    bodies_.push_back(slot);
    // emplace leaves an existing entry alone, so with two bodies on one object the first
    // registered stays the one that colliders resolve to.
    bodyByObject_.emplace(slot.object, body.worldIndex_);
    // Makes the body lookups cached in the collider slots stale.
    ++bodyTableVersion_;
    body.WakeUp();
}

// Fills the gap with the last body, as RemoveCollider does, and also mends the map from objects to
// bodies. The version goes up because cached body indices may now name another body.
void PhysicsWorld::RemoveBody(Rigidbody& body) {
    if (body.worldIndex_ < 0) return;
    ++bodyTableVersion_;
    const auto index = static_cast<int32_t>(body.worldIndex_);
    const auto last = static_cast<int32_t>(bodies_.size() - 1);
    // Read before the slot is overwritten, since the search for a second body below still needs
    // it.
    const GameObject* object = bodies_[static_cast<size_t>(index)].object;
    auto own = bodyByObject_.find(object);
    if (own != bodyByObject_.end() && own->second == index) bodyByObject_.erase(own);
    if (index != last) {
        BodySlot& moved = bodies_[static_cast<size_t>(index)];
        moved = bodies_[static_cast<size_t>(last)];
        moved.body->worldIndex_ = index;
        auto it = bodyByObject_.find(moved.object);
        // The entry is changed only if it named the moved body; another body on the same object
        // may own it.
        if (it != bodyByObject_.end() && it->second == last) it->second = index;
    }
    bodies_.pop_back();
    body.worldIndex_ = -1;
    // A second body on the same object (unusual) takes over.
    if (bodyByObject_.find(object) == bodyByObject_.end()) {
        for (size_t i = 0; i < bodies_.size(); ++i) {
            if (bodies_[i].object == object) {
                bodyByObject_.emplace(object, static_cast<int32_t>(i));
                break;
            }
        }
    }
}

// Climbs from the object to the root and returns the index of the nearest registered body, or -1.
// The map replaces a scan of the components at each level.
int32_t PhysicsWorld::FindBody(const GameObject* go) const {
    if (bodyByObject_.empty()) return -1;
    for (const Transform* t = &go->transform(); t; t = t->parent()) {
        auto it = bodyByObject_.find(&t->gameObject());
        if (it != bodyByObject_.end()) return it->second;
    }
    return -1;
}

// Cached form of FindBody, stored in the collider's slot. An unregistered collider has no slot and
// is looked up directly. The answer -1 is cached too, so a static collider at rest costs no climb.
int32_t PhysicsWorld::BodyOf(const Collider& collider) {
    const GameObject* object = &collider.gameObject();
    if (collider.worldIndex_ < 0) return FindBody(object);
    ColliderSlot& s = colliders_[static_cast<size_t>(collider.worldIndex_)];
    // A body on the collider's own object stays its body wherever the object goes, until the
    // table of bodies changes; a body further up holds only while nothing above has moved.
    if (s.bodyKnown && s.bodyTableVersion == bodyTableVersion_ && s.body >= 0 &&
        bodies_[static_cast<size_t>(s.body)].object == object)
        return s.body;
    const uint32_t pose = object->transform().worldVersion();
    if (!s.bodyKnown || s.bodyPoseVersion != pose || s.bodyTableVersion != bodyTableVersion_) {
        s.body = FindBody(object);
        s.bodyKnown = true;
        s.bodyPoseVersion = pose;
        s.bodyTableVersion = bodyTableVersion_;
    }
    return s.body;
}

void PhysicsWorld::OnFixedStep(float dt) {
    // Phrased as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0f)) return;
    stats_ = {};
    for (BodySlot& slot : bodies_) Integrate(slot, dt);
    UpdateShapes();
    triggerCandidates_.clear();
    collisionCandidates_.clear();
    broadPhase_.FindPairs(boxes_, [this](uint32_t i, uint32_t j) {
        ++stats_.candidatePairs;
        const ColliderSlot& a = colliders_[i];
        const ColliderSlot& b = colliders_[j];
        // Colliders on the same object do not meet, and the next check does the same for colliders
        // that share a body.
        if (!a.valid || !b.valid || a.object == b.object) return;
        if (a.body >= 0 && a.body == b.body) return;
        // A layer bit of 0 belongs to a layer outside the table, which no mask can exclude.
        if (a.layerBit && b.layerBit && !(a.meets & b.layerBit)) return;
        if (a.trigger || b.trigger) {
            // One body is enough, and a kinematic one will do.
            if (a.body >= 0 || b.body >= 0) triggerCandidates_.emplace_back(i, j);
        } else if (a.dynamic != b.dynamic) {
            // Exactly one side is dynamic here, and it is stored first. Two dynamic bodies do not
            // push each other, and a kinematic body counts as static.
            collisionCandidates_.push_back(a.dynamic ? CollisionCandidate{i, j} : CollisionCandidate{j, i});
        }
    });
    ResolveCollisions(dt);
    DecideTriggers();
    Dispatch();
}

// Updates the velocity first and moves the body with the new value. The displacement is kept for
// later stages: UpdateShapes stretches the box over it and ResolveBody sweeps back along it.
void PhysicsWorld::Integrate(BodySlot& slot, float dt) {
    Rigidbody& rb = *slot.body;
    slot.displacement = {};
    slot.correction = {};
    slot.touching = false;
    const bool pushed = !IsZero(rb.accumulatedForce_) || !IsZero(rb.accumulatedAccel_) ||
                        !IsZero(rb.accumulatedTorque_) || !IsZero(rb.accumulatedAngularAccel_);
    if (rb.isKinematic) {
        // Dropped rather than kept, or the forces would pile up and act all at once when the body
        // becomes dynamic.
        rb.accumulatedForce_ = rb.accumulatedAccel_ = rb.accumulatedTorque_ = rb.accumulatedAngularAccel_ = {};
        rb.WakeUp();
        return;
    }
    if (rb.sleeping_) {
        // Leaving here also skips gravity, which would otherwise set the sleeper moving again. A
        // pending force or a velocity set from outside wakes it.
        if (!pushed && IsZero(rb.velocity) && IsZero(rb.angularVelocity)) return;
        rb.WakeUp();
    }
    // The floor keeps a zero mass from dividing by zero and a negative one from reversing the
    // force.
    const float mass = std::max(rb.mass, 1e-6f);
    Vector3 v = rb.velocity + (rb.accumulatedForce_ / mass + rb.accumulatedAccel_) * dt;
    if (rb.useGravity) v += gravity * dt;
    Vector3 w = rb.angularVelocity + rb.accumulatedAngularAccel_ * dt;
    if (!IsZero(rb.accumulatedTorque_)) w += rb.InverseInertiaTimes(rb.accumulatedTorque_) * dt;
    rb.accumulatedForce_ = rb.accumulatedAccel_ = rb.accumulatedTorque_ = rb.accumulatedAngularAccel_ = {};
    // Dividing keeps damping stable: drag 1 over 0.02 s divides the speed by 1.02, and a huge drag
    // brings it near zero without ever reversing it.
    v *= 1.0f / (1.0f + std::max(rb.drag, 0.0f) * dt);
    w *= 1.0f / (1.0f + std::max(rb.angularDrag, 0.0f) * dt);
    // Comes after forces, gravity and drag, so nothing can add speed along a frozen axis before
    // the move.
    v = FreezeLinear(v, rb.constraints);
    w = FreezeAngular(w, rb.constraints);
    rb.velocity = v;
    rb.angularVelocity = w;
    Transform& t = rb.transform();
    if (!IsZero(v)) {
        slot.displacement = v * dt;
        t.SetPosition(t.position() + slot.displacement);
    }
    const float rate = w.Magnitude();
    // The check also protects the division that makes the axis a unit vector. AngleAxis takes
    // degrees: pi radians per second over 0.02 s is a turn of 3.6.
    if (rate > 0.0f) {
        // Angular velocity is in world space, so the turn is applied on the world side.
        const Quaternion turn = Quaternion::AngleAxis(rate * dt * Mathf::Rad2Deg, w / rate);
        // Normalising keeps rounding errors from building up over many steps.
        t.SetRotation(Quaternion::Normalize(turn * t.rotation()));
    }
}

// Refreshes the slots from which the later stages read. A world shape is rebuilt only if pose,
// centre or settings differ from the last reading, and its stamp changes only if the result
// differs too. A transform that was touched but ended where it was therefore keeps its stamp,
// which lets DecideTriggers skip the overlap test.
void PhysicsWorld::UpdateShapes() {
    const float far = std::numeric_limits<float>::max();
    const Vector3 skin = Vector3::One() * contactOffset;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        ColliderSlot& s = colliders_[i];
        s.body = BodyOf(*s.collider);
        s.trigger = s.collider->isTrigger;
        const int layer = s.object->layer();
        s.meets = InTable(layer) ? meets_[layer] : ~0u;
        s.layerBit = InTable(layer) ? 1u << layer : 0u;
        s.dynamic = s.body >= 0 && !bodies_[static_cast<size_t>(s.body)].body->isKinematic;
        const Collider& collider = *s.collider;
        const uint32_t pose = collider.transform().worldVersion();
        const Collider::Settings settings = collider.settings();
        // Stamp 0 marks a shape that cannot be reused, as after ResolveCollisions has shifted it.
        const bool asBefore = s.shapeStamp != 0 && pose == s.shapePose &&
                              std::memcmp(&collider.center, &s.shapeCenter, sizeof(Vector3)) == 0 &&
                              std::memcmp(&settings, &s.shapeSettings, sizeof settings) == 0;
        if (!asBefore) {
            const WorldShape shape = collider.worldShape();
            if (s.shapeStamp == 0 || !SameShape(shape, s.shape)) {
                s.shape = shape;
                s.shapeBounds = shape.bounds();
                s.shapeStamp = ++nextShapeStamp_;
            }
            s.shapePose = pose;
            s.shapeCenter = collider.center;
            s.shapeSettings = settings;
        }
        const Bounds& b = s.shapeBounds;
        Vector3 lo = b.min() - skin;
        Vector3 hi = b.max() + skin;
        if (s.body >= 0) {
            // Cover the whole way the body moved this step, for the sweep.
            const Vector3& d = bodies_[static_cast<size_t>(s.body)].displacement;
            // The shape already stands at the end of the move, so subtracting d gives its box at
            // the start. Leaving the skin aside, a box from 4 to 5 that moved by 3 covers 1 to 5.
            lo = Vector3::Min(lo, lo - d);
            hi = Vector3::Max(hi, hi - d);
        }
        // A collider with NaN or infinite values gets a finite stand-off box at the far corner,
        // and the pair filter drops it by this flag.
        s.valid = IsFinite(lo) && IsFinite(hi) && std::isfinite(s.shape.radius);
        // Two colliders without a body make neither a trigger contact nor a collision.
        boxes_[i] = s.valid ? BroadPhase::Box{lo, hi, s.body < 0} : BroadPhase::Box{{far, far, far}, {far, far, far}};
    }
}

// Treats each dynamic body once with all its candidates, moves the shapes along with the pushed
// bodies, updates sleep, and leaves this step's contact keys in contacts_ for the next step to
// compare with.
void PhysicsWorld::ResolveCollisions(float dt) {
    nextContacts_.clear();
    collisionEvents_.clear();
    // Brings the candidates of one body together and orders them by serial. Pushes are applied one
    // after another, so without a fixed order the result would depend on how the broad phase
    // happened to list the pairs.
    std::sort(collisionCandidates_.begin(), collisionCandidates_.end(),
              [this](const CollisionCandidate& x, const CollisionCandidate& y) {
                  const ColliderSlot& xd = colliders_[x.dynamicSlot];
                  const ColliderSlot& yd = colliders_[y.dynamicSlot];
                  if (xd.body != yd.body) return xd.body < yd.body;
                  if (xd.serial != yd.serial) return xd.serial < yd.serial;
                  return colliders_[x.staticSlot].serial < colliders_[y.staticSlot].serial;
              });
    for (size_t begin = 0; begin < collisionCandidates_.size();) {
        const int32_t body = colliders_[collisionCandidates_[begin].dynamicSlot].body;
        size_t end = begin + 1;
        while (end < collisionCandidates_.size() && colliders_[collisionCandidates_[end].dynamicSlot].body == body) ++end;
        ResolveBody(static_cast<uint32_t>(body), collisionCandidates_.data() + begin, collisionCandidates_.data() + end,
                    dt);
        begin = end;
    }
    // The shapes of pushed bodies follow, for the trigger tests.
    for (ColliderSlot& s : colliders_) {
        // The correction reaches all colliders of the body, including triggers and those that hit
        // nothing themselves.
        if (s.body < 0) continue;
        const Vector3& c = bodies_[static_cast<size_t>(s.body)].correction;
        if (!IsZero(c)) {
            s.shape.Translate(c);
            s.shapeStamp = 0;  // its bounds no longer fit
        }
    }
    for (BodySlot& slot : bodies_) {
        Rigidbody& rb = *slot.body;
        if (rb.isKinematic) continue;
        // Sleep needs a contact, so a body that pauses at the top of its flight stays awake, and a
        // sleeper wakes once its support is gone.
        if (!slot.touching) {
            rb.WakeUp();
            continue;
        }
        const float limit = sleepSpeed * sleepSpeed;
        if (rb.velocity.SqrMagnitude() < limit && rb.angularVelocity.SqrMagnitude() < limit) {
            rb.restTime_ += dt;
            if (rb.restTime_ >= sleepTime) {
                // The velocities must be cleared as well, since Integrate takes any remainder as a
                // reason to wake the body.
                rb.sleeping_ = true;
                rb.velocity = {};
                rb.angularVelocity = {};
            }
        } else {
            rb.WakeUp();
        }
    }
    // ResolveBody searches these keys by bisection in the next step, which needs them sorted.
    std::sort(nextContacts_.begin(), nextContacts_.end());
    nextContacts_.erase(std::unique(nextContacts_.begin(), nextContacts_.end()), nextContacts_.end());
    contacts_.swap(nextContacts_);
}

// Works in two passes. The sweep may first take the body back along its path; then each candidate
// is tested at the place corrected so far and adds its own push, so an earlier push can already
// settle a later contact. The shapes in the slots stay where they were, and only local probes
// move.
void PhysicsWorld::ResolveBody(uint32_t bodySlot, const CollisionCandidate* begin, const CollisionCandidate* end,
                               float dt) {
    BodySlot& slot = bodies_[bodySlot];
    Rigidbody& rb = *slot.body;
    const RigidbodyConstraints constraints = rb.constraints;

    // A fast body first goes back to the earliest sub-step at which it meets a static collider.
    const float travelled = slot.displacement.Magnitude();
    if (travelled > 0.0f) {
        float earliest = 1.0f;
        for (const CollisionCandidate* p = begin; p != end; ++p) {
            const WorldShape& moving = colliders_[p->dynamicSlot].shape;
            // The floor prevents a division by zero for a shape without an inner radius.
            const float stepLength = std::max(moving.innerRadius() * kSweepFraction, 1e-3f);
            if (travelled <= stepLength) continue;
            // With an inner radius of 0.5 a sub-step is 0.25 long, so a move of 2 is cut into 8.
            const int steps = std::min(static_cast<int>(std::ceil(travelled / stepLength)), kMaxSweepSteps);
            const WorldShape& other = colliders_[p->staticSlot].shape;
            // Stops short of the full move, because the second pass tests that position anyway.
            for (int k = 1; k < steps; ++k) {
                const float s = static_cast<float>(k) / static_cast<float>(steps);
                // Another candidate already stops the body at or before this point.
                if (s >= earliest) break;
                WorldShape probe = moving;
                // The factor is negative, as the shape stands at the end of the move: for a move
                // of 2 and s = 0.25 the probe goes back by 1.5.
                probe.Translate(slot.displacement * (s - 1.0f));
                if (ShapesOverlap(probe, other)) {
                    earliest = s;
                    break;
                }
            }
        }
        // The body goes to the first sub-step that overlaps, not the one before it, so that the
        // pass below finds the contact there and gets its normal.
        if (earliest < 1.0f) slot.correction = slot.displacement * (earliest - 1.0f);
    }

    // Contacts change v one by one, while the events report the speed from before the first of
    // them.
    const Vector3 impactVelocity = rb.velocity;
    Vector3 v = rb.velocity;
    bool pressed = false;
    for (const CollisionCandidate* p = begin; p != end; ++p) {
        const ColliderSlot& ds = colliders_[p->dynamicSlot];
        const ColliderSlot& ss = colliders_[p->staticSlot];
        WorldShape probe = ds.shape;
        probe.Translate(slot.correction);
        ShapeContact contact;
        if (ShapesOverlap(probe, ss.shape, &contact)) {
            slot.correction += FreezeLinear(contact.normal * contact.depth, constraints);
            pressed = pressed || contact.depth > kWakeDepth;
            const Vector3& n = contact.normal;
            const float vn = Vector3::Dot(v, n);
            // Only an approaching body is slowed; one already leaving keeps its speed. Take v =
            // (3, -4, 0), n = (0, 1, 0), restitution 0.5, friction 0.4 and a bounce threshold
            // below 4. Then vn is -4 and dvn is 6, which makes v (3, 2, 0). Friction may take at
            // most 0.4 * 6 = 2.4 from the sliding speed, leaving (0.6, 2, 0).
            if (vn < 0.0f) {
                // Slow impacts get no bounce, so the little speed that gravity adds in each step
                // does not keep a resting body hopping.
                const float e = -vn > bounceThreshold ? restitution : 0.0f;
                const float dvn = -(1.0f + e) * vn;
                v += n * dvn;
                const Vector3 vt = v - n * Vector3::Dot(v, n);
                const float vtm = vt.Magnitude();
                // Taking the smaller value lets friction stop the slide but not reverse it; the
                // check avoids dividing by a vanishing speed.
                if (vtm > 1e-9f) v -= vt * (std::min(vtm, friction * dvn) / vtm);
                v = FreezeLinear(v, constraints);
            }
        } else if (ShapesOverlap(Grown(probe, contactOffset), ss.shape, &contact)) {
            // Near but not overlapping still counts as touching, which lets a body come to rest
            // after it was pushed clear. No push or velocity change follows, so the depth is 0.
            contact.depth = 0.0f;
        } else {
            continue;
        }
        ++stats_.contacts;
        slot.touching = true;
        const uint64_t key = PairKey(ds.serial, ss.serial);
        nextContacts_.push_back(key);
        // contacts_ still holds the keys of the previous step here, so only a contact that was
        // absent then makes an event.
        if (!std::binary_search(contacts_.begin(), contacts_.end(), key)) {
            CollisionEvent event;
            event.key = key;
            event.pair = {Ref<Collider>(ds.collider), Ref<Collider>(ss.collider), ds.serial, ss.serial};
            event.point = contact.point;
            event.normal = contact.normal;
            event.velocity = impactVelocity;
            event.depth = contact.depth;
            collisionEvents_.push_back(event);
        }
    }
    rb.velocity = v;
    if (slot.touching && !IsZero(rb.angularVelocity))
        rb.angularVelocity = rb.angularVelocity * (1.0f / (1.0f + contactAngularDamping * dt));
    // Mere touching must not wake a body, or none could stay asleep on its support. A deep push
    // does, such as from a kinematic body moving into it.
    if (pressed && rb.sleeping_) rb.WakeUp();
    if (!IsZero(slot.correction)) {
        Transform& t = rb.transform();
        t.SetPosition(t.position() + slot.correction);
    }
}

// Compares the overlaps of this step with the table of open pairs. Pairs found now are marked with
// the step number, and any entry with an older number has ended. The events point into triggers_
// and endedPairs_, so those entries must stay in place until Dispatch has used them.
void PhysicsWorld::DecideTriggers() {
    triggerEvents_.clear();
    // Pairs stay in the table while they overlap; only those that begin or end add or drop one.
    const uint64_t step = ++step_;
    for (const auto& [i, j] : triggerCandidates_) {
        const ColliderSlot* lo = &colliders_[i];
        const ColliderSlot* hi = &colliders_[j];
        // Slot indices change when colliders are removed, so the key uses serials, lower first, to
        // match the same pair in the next step.
        if (lo->serial > hi->serial) std::swap(lo, hi);
        const uint64_t key = PairKey(lo->serial, hi->serial);
        auto it = triggers_.find(key);
        // A pair whose shapes are both as they were when it last overlapped still overlaps.
        const bool known = it != triggers_.end() && lo->shapeStamp != 0 && hi->shapeStamp != 0 &&
                           it->second.stampLo == lo->shapeStamp && it->second.stampHi == hi->shapeStamp;
        if (!known && !ShapesOverlap(colliders_[i].shape, colliders_[j].shape)) continue;
        ++stats_.triggerPairs;
        const bool added = it == triggers_.end();
        if (added) it = triggers_.try_emplace(key).first;
        KeptTrigger& kept = it->second;
        kept.seenStep = step;
        kept.stampLo = lo->shapeStamp;
        kept.stampHi = hi->shapeStamp;
        if (added) kept.pair = {Ref<Collider>(lo->collider), Ref<Collider>(hi->collider), lo->serial, hi->serial};
        triggerEvents_.push_back({added ? TriggerKind::Enter : TriggerKind::Stay, key, &kept.pair});
    }
    // Pairs not found this step stopped overlapping; those whose colliders left the world just
    // vanish.
    endedPairs_.clear();
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        if (it->second.seenStep == step) {
            ++it;
            continue;
        }
        // Moved out before the erase, because the exit event still needs the pair.
        if (PairAlive(it->second.pair)) endedPairs_.push_back(std::move(it->second.pair));
        it = triggers_.erase(it);
    }
    // Pointers are taken only now that endedPairs_ has its final size; growing it could move its
    // elements.
    for (const TriggerPair& pair : endedPairs_)
        triggerEvents_.push_back({TriggerKind::Exit, PairKey(pair.serialA, pair.serialB), &pair});
    // Sorting by kind and then by serials makes the order of the messages independent of the order
    // of the table.
    std::sort(triggerEvents_.begin(), triggerEvents_.end(), [](const TriggerEvent& x, const TriggerEvent& y) {
        return x.kind != y.kind ? x.kind < y.kind : x.key < y.key;
    });
}

// The serial check catches a collider that was disabled and enabled again: its reference still
// resolves, but it has a new registration and the old contact is no longer its own.
bool PhysicsWorld::PairAlive(const TriggerPair& pair) const {
    const Collider* a = pair.a.get();
    const Collider* b = pair.b.get();
    return a && b && a->serial_ == pair.serialA && b->serial_ == pair.serialB && !a->gameObject().isDestroying() &&
           !b->gameObject().isDestroying();
}

// With skip 0 every component counts, so this is false only for an object without components.
// Otherwise a component that has one of the skipped bits set does not count.
bool PhysicsWorld::Hears(const GameObject& target, uint8_t skip) {
    for (const auto& c : target.components())
        if (!(c->unusedHooks_ & skip)) return true;
    return false;
}

// Lists the receivers first and calls them afterwards. The pair is checked before each call, so a
// handler that ends the contact also ends the delivery.
template <typename Send>
void PhysicsWorld::Deliver(GameObject& target, const TriggerPair& pair, uint8_t skip, Send&& send) {
    if (!Hears(target, skip)) return;
    // The handlers may add, remove or destroy components: work from weak handles.
    std::vector<Ref<Component>> receivers;
    // Takes the shared buffer away while handlers run, so a delivery started inside a handler
    // finds an empty one and cannot overwrite this list.
    receivers.swap(receiverScratch_);
    receivers.clear();
    for (const auto& c : target.components())
        if (!(c->unusedHooks_ & skip)) receivers.emplace_back(c.get());
    for (const Ref<Component>& r : receivers) {
        if (!PairAlive(pair)) break;
        Component* c = r.get();
        // An earlier handler in the same list may have disabled or destroyed this component.
        if (!c || !c->isActiveAndEnabled() || c->gameObject().isDestroying()) continue;
        RunGuarded([&] { send(*c); });
    }
    receivers.clear();
    receiverScratch_.swap(receivers);
}

// Tells the collider's own object first and then the object of its body, if that is another one.
// The body is looked up between the two, since the first handlers may have changed the tables.
template <typename Send>
void PhysicsWorld::DeliverToSide(const Ref<Collider>& self, const TriggerPair& pair, uint8_t skip, Send&& send) {
    if (!PairAlive(pair)) return;
    Deliver(self->gameObject(), pair, skip, send);
    if (!PairAlive(pair)) return;
    const int32_t body = BodyOf(*self);
    if (body < 0) return;
    GameObject* bodyObject = bodies_[static_cast<size_t>(body)].object;
    if (bodyObject != &self->gameObject()) Deliver(*bodyObject, pair, skip, send);
}

// Moves the event lists into locals before calling anyone, so that a handler which runs a step
// itself can refill the members without disturbing these loops. Trigger messages go out before
// collision messages.
void PhysicsWorld::Dispatch() {
    if (triggerEvents_.empty() && collisionEvents_.empty()) return;
    // Handlers may destroy their own objects even when the step is run outside a frame.
    EngineInternals::HookScope scope(Engine::Current());
    const uint64_t step = step_;
    std::vector<TriggerEvent> triggers;
    triggers.swap(triggerEvents_);
    std::vector<TriggerPair> ended;
    ended.swap(endedPairs_);
    std::vector<CollisionEvent> collisions;
    collisions.swap(collisionEvents_);
    for (const TriggerEvent& e : triggers) {
        const TriggerKind kind = e.kind;
        const TriggerPair* pair = e.pair;
        // Exit pairs lie in the local list, whose elements stayed in place through the swap, so
        // their pointers still hold. Enter and stay pairs lie in triggers_ and have to be found
        // again by key.
        if (kind != TriggerKind::Exit && step_ != step) {
            // A handler ran a step of its own, which may have dropped the pair.
            auto it = triggers_.find(e.key);
            if (it == triggers_.end()) continue;
            pair = &it->second.pair;
        }
        auto call = [kind](Component& c, Collider& other) {
            switch (kind) {
                case TriggerKind::Enter: c.OnTriggerEnter(other); break;
                case TriggerKind::Stay: c.OnTriggerStay(other); break;
                case TriggerKind::Exit: c.OnTriggerExit(other); break;
            }
        };
        // Only the handlers a component wrote itself hear of contacts going on; most such
        // contacts have nobody to hear them, and Deliver passes over an object where nobody does.
        const uint8_t skip = kind == TriggerKind::Stay ? Component::kUnusedTriggerStay : 0;
        DeliverToSide(pair->a, *pair, skip, [&](Component& c) { call(c, *pair->b.get()); });
        DeliverToSide(pair->b, *pair, skip, [&](Component& c) { call(c, *pair->a.get()); });
    }
    // Keep the buffers for the next step.
    triggers.clear();
    // Handed back only if the member is empty, so that events waiting there are not replaced.
    if (triggerEvents_.empty()) triggerEvents_.swap(triggers);
    ended.clear();
    if (endedPairs_.empty()) endedPairs_.swap(ended);
    std::sort(collisions.begin(), collisions.end(),
              [](const CollisionEvent& x, const CollisionEvent& y) { return x.key < y.key; });
    for (const CollisionEvent& e : collisions) {
        // Earlier handlers, including those for triggers, may have ended this contact.
        if (!PairAlive(e.pair)) continue;
        auto bodyOf = [this](const Ref<Collider>& c) {
            const int32_t body = BodyOf(*c);
            return body < 0 ? Ref<Rigidbody>() : Ref<Rigidbody>(bodies_[static_cast<size_t>(body)].body);
        };
        // In the pair, a is the dynamic collider. Each side sees the other's motion relative to
        // itself: a body falling at (0, -4, 0) onto a floor is told (0, 4, 0) and the normal (0,
        // 1, 0), and the floor is told both reversed. Point and depth are the same for the two.
        Collision toDynamic;
        toDynamic.collider = e.pair.b;
        toDynamic.rigidbody = bodyOf(e.pair.b);
        toDynamic.relativeVelocity = -e.velocity;
        toDynamic.point = e.point;
        toDynamic.normal = e.normal;
        toDynamic.separationDepth = e.depth;
        Collision toStatic = toDynamic;
        toStatic.collider = e.pair.a;
        toStatic.rigidbody = bodyOf(e.pair.a);
        toStatic.relativeVelocity = e.velocity;
        toStatic.normal = -e.normal;
        DeliverToSide(e.pair.a, e.pair, 0, [&](Component& c) { c.OnCollisionEnter(toDynamic); });
        DeliverToSide(e.pair.b, e.pair, 0, [&](Component& c) { c.OnCollisionEnter(toStatic); });
    }
    collisions.clear();
    if (collisionEvents_.empty()) collisionEvents_.swap(collisions);
}

}  // namespace platform
