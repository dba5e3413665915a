#include "gameplay/FruitBorner.h"

#include <cstdint>

#include "core/GM.h"
#include "core/GameLoader.h"
#include "data/FruitDataMgr.h"
#include "gameplay/Fruit.h"
#include "gameplay/PlayRecord.h"
#include "level/BezierMove.h"
#include "platform/physics/Rigidbody.h"
#include "platform/random/Random.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/tween/Tweens.h"

using platform::GameObject;
using platform::MissingReferenceError;
using platform::Ref;
using platform::Rigidbody;
using platform::Transform;
using platform::Tweens;
using platform::Vector3;

namespace {

constexpr float kReleaseDelay = 0.8f;    // scaled seconds from the throw to the release
constexpr float kVanishDelay = 3.0f;     // real seconds from the throw to the puff
constexpr float kFruitLife = 5.0f;       // scaled seconds a released fruit lives
constexpr float kPuffLife = 3.0f;
constexpr float kFlightStep = 0.05f;     // BezierMove seconds per step
// A throw waits until the hand is this far ahead of the main camera and inside its view (or
// just at its side edge: the flight bends toward the middle of the view at once), so the fruit
// is on screen within its first steps and has a long enough flight to be seen and cut.
constexpr float kThrowDepth = 8.0f;
constexpr float kThrowEdgeX = 0.1f;  // viewport width beyond each side that still counts

Rigidbody& BodyOf(const GameObject& go) {
    Rigidbody* body = go.GetComponent<Rigidbody>();
    if (!body) throw MissingReferenceError("Fruit '" + go.name() + "' has no Rigidbody.");
    return *body;
}

// Lets the fruit go: it becomes cuttable after its grace period, spins and homes in on the
// player (the sword collider sits on the weapon under "swordPlace" under the player).
void Release(Transform& fruit, const Ref<Transform>& target) {
    GameObject& go = fruit.gameObject();
    go.AddComponent<Fruit>()->targetTransform = target;
    platform::Object::Destroy(&go, kFruitLife);
    fruit.SetParent(nullptr, true);
    Rigidbody& body = BodyOf(go);
    body.useGravity = false;
    body.AddTorque({6.0f, 6.0f, 6.0f});
    BezierMove* flight = go.AddComponent<BezierMove>();
    Transform* place = target->parent();
    Transform* player = place ? place->parent() : nullptr;
    if (!player) throw MissingReferenceError("The sword '" + target->name() + "' has no grandparent to aim at.");
    flight->End = player;
    flight->speed = kFlightStep;
    PlayRecord::Report({PlayEvent::Kind::thrown});
    if (GM::Exists()) GM::Instance().PlayEffect("throw", 0.6f);
}

// Puts a figure's part back at rest and plays its follow-through ("release").
void FollowThrough(const Ref<platform::Animator>& part) {
    if (platform::Animator* a = part.get()) {
        a->StopAll();
        a->SetTrigger("release");
    }
}

}  // namespace

bool FruitBorner::HandInView() const {
    const platform::Camera* camera = platform::Camera::main();
    if (!camera || !currentFruit) return false;
    Vector3 v = camera->WorldToViewportPoint(currentFruit->position());
    return v.z >= kThrowDepth && v.x >= -kThrowEdgeX && v.x <= 1.0f + kThrowEdgeX && v.y >= 0.0f && v.y <= 1.0f;
}

void FruitBorner::OnStart() {
    animator = gameObject().GetComponent<platform::Animator>();
    GetAFruitToHand();
    animator->SetTrigger("eat");
}

void FruitBorner::GetAFruitToHand() {
    int32_t rows = static_cast<int32_t>(FruitDataMgr::instance().idDataDic.size());
    int32_t id = platform::Random::Range(1, rows + 1);
    GameObject* fruit = GameLoader::Instance().LoadFruit(id);
    fruit->SetActive(true);
    currentFruit = &fruit->transform();
    fruit->transform().SetParent(bornTransform.operator->(), true);
    fruit->transform().SetLocalPosition(Vector3::Zero());
    BodyOf(*fruit).useGravity = false;
}

void FruitBorner::OnTriggerStay(platform::Collider& other) {
    if (GM::Instance().gameState != GameState::running || !other.CompareTag("sword") || !currentFruit) return;
    // Never from beside or behind the camera: a fruit thrown out of view could end the run unseen.
    if (!HandInView()) return;
    Throw(Ref<Transform>(&other.transform()));
    Ref<FruitBorner> self(this);
    Tweens::DelayedCall(
        kVanishDelay,
        [self] {
            FruitBorner* me = self.get();
            if (!me) return;
            GameObject& thrower = me->gameObject();
            platform::Object::Destroy(&thrower);
            Transform* puff = thrower.transform().Find("particle");
            if (!puff) throw MissingReferenceError("Thrower '" + thrower.name() + "' has no child \"particle\".");
            GameObject* copy = platform::Instantiate(puff->gameObject());
            copy->transform().SetPosition(thrower.transform().position());
            copy->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
            copy->SetActive(true);
            platform::Object::Destroy(copy, kPuffLife);
        },
        true)
        .SetTarget(gameObject());
}

void FruitBorner::Throw(Ref<Transform> target) {
    animator->SetTrigger("throw");
    if (platform::Animator* arm = throwingArm.get()) arm->SetTrigger("throw");
    Ref<Transform> fruit = currentFruit;
    currentFruit = nullptr;
    Tweens::DelayedCall(
        kReleaseDelay,
        [fruit, target, figure = animator, arm = throwingArm] {
            Transform* t = fruit.get();
            if (!t) return;
            FollowThrough(figure);
            FollowThrough(arm);
            Release(*t, target);
        },
        false)
        .SetTarget(fruit->gameObject());
}
