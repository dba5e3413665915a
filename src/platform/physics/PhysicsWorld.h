#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/physics/BroadPhase.h"
#include "platform/physics/Collider.h"
#include "platform/physics/WorldShape.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/Ref.h"

namespace platform {

class Component;
class GameObject;
class Rigidbody;

/// The physics of one engine: `Engine::Current().GetSystem<PhysicsWorld>()`. Colliders and
/// bodies join while they are enabled on active objects.
///
/// Each fixed step, in this order: dynamic bodies integrate gravity, forces and drag and write
/// their transforms; every collider's world shape is read from its current transform (so
/// objects placed by code or tweens are seen where they are); a sort-and-sweep broad phase
/// finds close pairs; dynamic bodies are pushed out of static colliders (colliders without a
/// body, or on kinematic bodies) and bounce a little; then trigger contacts are decided and
/// every message of the step is sent: OnTriggerExit, OnTriggerEnter, OnTriggerStay, then
/// OnCollisionEnter.
///
/// A trigger pair is two colliders on different objects (not moved by the same body), at least
/// one a trigger and at least one with a body. Its messages go to the components of both
/// colliders' objects, and to the body's object when the body sits on an ancestor. A collider
/// that is disabled or destroyed drops its pairs without an exit, and no message reaches an
/// object whose destruction has begun. Two dynamic bodies pass through each other. Colliders
/// whose objects sit on two layers set apart with IgnoreLayerCollision form no pair at all.
class PhysicsWorld : public EngineSystem {
public:
    /// Acceleration of every body with useGravity.
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    /// Share of the approach speed a dynamic body keeps when it bounces off a static collider.
    float restitution = 0.2f;
    /// Approach speeds below this do not bounce (so resting bodies settle).
    float bounceThreshold = 2.0f;
    /// Coulomb friction coefficient at collisions.
    float friction = 0.4f;
    /// Per-second damping of a dynamic body's spin while it touches a static collider.
    float contactAngularDamping = 10.0f;
    /// Shapes this close count as still touching (no new OnCollisionEnter, resting bodies stay).
    float contactOffset = 0.01f;
    /// Bodies in contact and slower than this (units/s and rad/s) for sleepTime seconds rest.
    float sleepSpeed = 0.08f;
    /// Seconds a body must stay slow in contact before it rests.
    float sleepTime = 0.2f;

    /// Counts from the last step.
    struct StepStats {
        int candidatePairs = 0;  // box pairs from the broad phase
        int triggerPairs = 0;    // trigger pairs overlapping
        int contacts = 0;        // body-static pairs touching
    };

    PhysicsWorld() { meets_.fill(~0u); }
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// One physics step of `dt` seconds (the engine calls it with Time::fixedDeltaTime).
    void OnFixedStep(float dt) override;

    // Colliders and bodies are registered exactly while they are live: their (final) enable and
    // disable hooks add and remove them, and a destroyed object's live components are disabled
    // before it goes, so the world has nothing to forget when an object is destroyed.
    /// Colliders call this when they become active.
    void AddCollider(Collider& collider);
    /// Colliders call this when they stop being active.
    void RemoveCollider(Collider& collider);
    /// Bodies call this when they become active.
    void AddBody(Rigidbody& body);
    /// Bodies call this when they stop being active.
    void RemoveBody(Rigidbody& body);

    /// Layers are numbered 0 to kLayerCount - 1 (`GameObject::layer`); an object on any other
    /// layer meets every layer.
    static constexpr int kLayerCount = 32;
    /// Sets apart (or joins again) two layers, which may be the same: colliders on them then
    /// send no messages and do not push each other. A pair that overlaps when its layers are
    /// set apart ends at the next step with OnTriggerExit. Throws std::out_of_range for a layer
    /// outside 0 to kLayerCount - 1.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    /// Whether two layers are set apart.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    /// Whether `layer` has a row in the layer table (0 to kLayerCount - 1).
    static bool InTable(int layer) { return layer >= 0 && layer < kLayerCount; }

    /// Number of active colliders.
    size_t colliderCount() const { return colliders_.size(); }
    /// Number of active bodies.
    size_t bodyCount() const { return bodies_.size(); }
    /// What the last step found.
    const StepStats& lastStep() const { return stats_; }

private:
    struct ColliderSlot {
        Collider* collider = nullptr;
        GameObject* object = nullptr;
        uint32_t serial = 0;
        int32_t body = -1;  // slot in bodies_ this step, -1 for a static collider
        uint32_t meets = ~0u;  // the layers this collider's layer meets, read each step
        uint32_t layerBit = 0;  // its own layer's bit (0 for a layer outside the table)
        bool trigger = false;
        bool dynamic = false;
        bool valid = true;  // false when the transform gave a non-finite shape
        // The body lookup is kept until the object's world pose is worked out again (a new
        // parent anywhere above marks it moved) or a body joins or leaves.
        bool bodyKnown = false;
        uint32_t bodyPoseVersion = 0;
        uint32_t bodyTableVersion = 0;
        WorldShape shape;
        // The shape's world bounds, and a number that changes whenever the shape does, so that
        // a collider that did not move keeps its bounds and its trigger pairs' overlap results.
        Bounds shapeBounds;
        uint64_t shapeStamp = 0;  // 0: not yet worked out
        // What the shape was worked out from: while these stay, so does the shape.
        uint32_t shapePose = 0;
        Vector3 shapeCenter;
        Collider::Settings shapeSettings;
    };
    struct BodySlot {
        Rigidbody* body = nullptr;
        GameObject* object = nullptr;
        Vector3 displacement;  // moved by integration this step
        Vector3 correction;    // moved by collisions this step
        bool touching = false;
    };
    struct CollisionCandidate {
        uint32_t dynamicSlot;
        uint32_t staticSlot;
    };
    // One trigger pair; `a` has the lower serial.
    struct TriggerPair {
        Ref<Collider> a;
        Ref<Collider> b;
        uint32_t serialA = 0;
        uint32_t serialB = 0;
    };
    // A trigger pair kept between steps, with the last step that found it overlapping.
    struct KeptTrigger {
        TriggerPair pair;
        uint64_t seenStep = 0;
        uint64_t stampLo = 0;  // the shapes' stamps when it was last found overlapping
        uint64_t stampHi = 0;
    };
    enum class TriggerKind { Exit, Enter, Stay };  // also the order of sending
    // Enter and stay point into triggers_ (its entries stay put until the next step decides),
    // exit into the pairs dropped this step.
    struct TriggerEvent {
        TriggerKind kind;
        uint64_t key;
        const TriggerPair* pair;
    };
    struct CollisionEvent {
        uint64_t key;
        TriggerPair pair;  // a: the dynamic side, b: the static side
        Vector3 point;
        Vector3 normal;    // toward the dynamic side
        Vector3 velocity;  // of the dynamic side before the response
        float depth;
    };

    static uint64_t PairKey(uint32_t a, uint32_t b);
    int32_t FindBody(const GameObject* go) const;
    // FindBody for a registered collider, from its slot's lookup while that still holds.
    int32_t BodyOf(const Collider& collider);
    void Integrate(BodySlot& slot, float dt);
    void UpdateShapes();
    void ResolveCollisions(float dt);
    void ResolveBody(uint32_t bodySlot, const CollisionCandidate* begin, const CollisionCandidate* end, float dt);
    void DecideTriggers();
    void Dispatch();
    bool PairAlive(const TriggerPair& pair) const;
    // True when some component of `target` may have a handler: its `skip` bit is clear.
    static bool Hears(const GameObject& target, uint8_t skip);
    // Sends to the components of `target`, leaving out those whose `skip` bit of unused hooks is
    // set (their handler is the empty default).
    template <typename Send>
    void Deliver(GameObject& target, const TriggerPair& pair, uint8_t skip, Send&& send);
    template <typename Send>
    void DeliverToSide(const Ref<Collider>& self, const TriggerPair& pair, uint8_t skip, Send&& send);

    std::vector<ColliderSlot> colliders_;
    std::vector<BroadPhase::Box> boxes_;
    BroadPhase broadPhase_;
    std::vector<BodySlot> bodies_;
    std::unordered_map<const GameObject*, int32_t> bodyByObject_;
    uint32_t bodyTableVersion_ = 0;  // changes whenever a body joins, leaves or changes slot
    uint32_t nextSerial_ = 1;

    std::vector<std::pair<uint32_t, uint32_t>> triggerCandidates_;
    std::vector<CollisionCandidate> collisionCandidates_;
    std::unordered_map<uint64_t, KeptTrigger> triggers_;
    uint64_t step_ = 0;
    uint64_t nextShapeStamp_ = 0;  // 64 bits: never wraps, so a stamp never comes back
    // The collision pairs touching in the last step and in this one, sorted (kept vectors, so a
    // step with a body resting on the ground allocates nothing).
    std::vector<uint64_t> contacts_;
    std::vector<uint64_t> nextContacts_;
    std::vector<TriggerEvent> triggerEvents_;
    std::vector<TriggerPair> endedPairs_;
    std::vector<CollisionEvent> collisionEvents_;
    std::vector<Ref<Component>> receiverScratch_;
    StepStats stats_;
    // Bit j of meets_[i]: layers i and j meet (all of them at first).
    std::array<uint32_t, kLayerCount> meets_;
};

}  // namespace platform
