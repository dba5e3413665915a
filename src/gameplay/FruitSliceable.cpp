#include "gameplay/FruitSliceable.h"

#include <cstdint>
#include <limits>

#include "core/EventCenter.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "gameplay/Fruit.h"
#include "gameplay/PlayRecord.h"
#include "level/BezierMove.h"
#include "platform/log/Debug.h"
#include "platform/physics/Rigidbody.h"
#include "platform/random/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Guard.h"
#include "platform/scene/MissingReferenceError.h"

using platform::Collider;
using platform::GameObject;
using platform::MissingReferenceError;
using platform::Ref;
using platform::Rigidbody;
using platform::Transform;
using platform::Vector3;

namespace {

constexpr float kPieceLife = 2.0f;
constexpr float kPieceSpeed = 3.0f;
constexpr float kPieceSpin = 9.0f;  // radians per second the pieces tumble as they part

template <typename T>
T& Require(const GameObject& go, const char* what) {
    T* c = go.GetComponent<T>();
    if (!c) throw MissingReferenceError("'" + go.name() + "' has no " + what + ".");
    return *c;
}

}  // namespace

// Marks a piece of the cut, sends it flying along `side` × k plus the world forward axis, and
// starts its own grace period.
void FruitSliceable::LaunchPiece(GameObject& piece, const Ref<Collider>& sword, float side) {
    FruitSliceable& sliceable = Require<FruitSliceable>(piece, "FruitSliceable");
    sliceable.fruitType = FruitType::huff;
    // Pieces leave the "fruit" tag behind, so they never slow time: pieces held in slow motion
    // would hang before the sword and could be cut again every grace period, doubling each time.
    piece.SetTag("Untagged");
    platform::Object::Destroy(&piece, kPieceLife);
    const Transform& s = sword->transform();
    Vector3 q = s.position();
    Vector3 k = Vector3::Normalize(Vector3::Cross(q, q + s.right()));
    Rigidbody& body = Require<Rigidbody>(piece, "Rigidbody");
    body.velocity = k * (side * kPieceSpeed) + Vector3{0.0f, 0.0f, kPieceSpeed};
    body.useGravity = true;
    // Each piece rolls outward, away from the other, about the axis across its flight.
    Vector3 roll = Vector3::Normalize(Vector3::Cross(k, Vector3{0.0f, 0.0f, 1.0f}));
    if (roll == Vector3::Zero()) roll = Vector3{0.0f, 0.0f, 1.0f};
    body.angularVelocity = roll * (side * kPieceSpin);
    Fruit& fruit = Require<Fruit>(piece, "Fruit");
    fruit.canSlice = false;
    fruit.EnableCanSlice();
}

Vector3 FruitSliceable::Middle() const {
    const Collider* collider = gameObject().GetComponent<Collider>();
    return collider ? collider->bounds().center : transform().position();
}

void FruitSliceable::OnStart() { _sliceableAsync = gameObject().GetComponentInParent<platform::AsyncSliceable>(); }

void FruitSliceable::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("sword")) return;
    Fruit& fruit = Require<Fruit>(gameObject(), "Fruit");
    if (!fruit.canSlice) return;
    // One cut per fruit: a stroke that touches it again before the pieces exist pays nothing more.
    fruit.EndCuts();
    StartCoroutine(Slice(Ref<Collider>(&other)));
}

platform::Task FruitSliceable::Slice(Ref<Collider> other) {
    GameData::Instance()._gameData.AddMoney(coinsPerCut);
    EventCenter::Broadcast(EventType::add_money_after_slice);
    co_await platform::NextFrame();

    // The plane spanned by the sword's right and up axes, moved to the middle of this fruit (or
    // piece): a contact anywhere on the sword's trigger then cuts the fruit in two halves, where
    // the plane through the sword itself could pass beside the fruit and pay for a cut that never
    // happened.
    const Transform& sword = other->transform();
    Vector3 p = sword.position();
    Vector3 n = Vector3::Normalize(Vector3::Cross((p + sword.right()) - p, (p + sword.up()) - p));
    platform::WorldSlicePlane plane{n, -Vector3::Dot(n, Middle())};
    int32_t sliceId = platform::Random::Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    bool whole = fruitType == FruitType::full;
    if (!_sliceableAsync) {
        ReportCut(0, whole);
        co_return;
    }

    Rigidbody& body = Require<Rigidbody>(gameObject(), "Rigidbody");
    body.useGravity = true;
    body.velocity = Vector3::Zero();
    // At once, so that pieces copied from the fruit never carry the flight along.
    if (BezierMove* flight = gameObject().GetComponent<BezierMove>()) platform::Object::DestroyImmediate(flight);

    Transform* effect = transform().Find("cutEffect");
    if (!effect) throw MissingReferenceError("Fruit '" + name() + "' has no child \"cutEffect\".");
    GameObject* copy = platform::Instantiate(effect->gameObject());
    copy->transform().SetPosition(transform().position());
    copy->SetActive(true);
    Require<platform::ParticleSystem>(*copy, "ParticleSystem").Play();
    platform::Object::Destroy(copy, kPieceLife);
    copy->transform().SetLocalScale({0.5f, 0.5f, 0.5f});

    try {
        GM::Instance().PlaySound();
    } catch (...) {
        platform::Debug::Log("error");
    }

    _sliceableAsync->SliceAsync(plane, sliceId, CutCallback(other, whole));
}

void FruitSliceable::ReportCut(int pieces, bool whole) {
    PlayEvent event{PlayEvent::Kind::cut};
    event.pieces = pieces;
    event.paid = coinsPerCut;
    event.whole = whole;
    PlayRecord::Report(event);
}

platform::AsyncSliceable::Callback FruitSliceable::CutCallback(Ref<Collider> sword, bool whole) {
    return [sword, whole](const platform::SlicedPieces& pieces) {
        ReportCut((pieces.negative.get() ? 1 : 0) + (pieces.positive.get() ? 1 : 0), whole);
        // A piece that lacks a part ends the callback with one error line, whoever calls it.
        platform::RunGuarded([&] {
            if (GameObject* negative = pieces.negative.get()) LaunchPiece(*negative, sword, 1.0f);
            if (GameObject* positive = pieces.positive.get()) LaunchPiece(*positive, sword, -1.0f);
        });
    };
}
