/*
 * Runs the big gift from its arrival to the win. Touching "gift_collider" opens a window of real
 * time in which every sword contact pays coins; when it closes, the gift trembles, is replaced by
 * a copy of its "boomEffect" child, and `win` is broadcast. isWorked lets this sequence start
 * once, and isStart is true only while strokes pay.
 */
#include "gameplay/GiftFruit.h"

#include "core/EventCenter.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/tween/Tweens.h"

using platform::GameObject;
using platform::MissingReferenceError;
using platform::Ref;
using platform::Transform;
using platform::Tweens;
using platform::Vector3;

namespace {

constexpr float kTremble = 1.8f;      // real seconds from the window's end to the burst
constexpr float kBoomLife = 5.0f;

}  // namespace

void GiftFruit::OnCreate() {
    Transform* child = transform().Find("effect");
    if (!child) throw MissingReferenceError("Gift '" + name() + "' has no child \"effect\".");
    effect = child->gameObject().GetComponent<platform::ParticleSystem>();
    _sliceableAsync = gameObject().GetComponentInParent<platform::AsyncSliceable>();
}

void GiftFruit::OnStart() {
    Vector3 position = transform().position();
    GameObject* root = GameObject::Find("root");
    if (!root) throw MissingReferenceError("There is no object named \"root\" to hang the gift under.");
    transform().SetParent(&root->transform(), true);
    transform().SetLocalScale(Vector3::One());
    // Puts back the world position read before the change of parent, so the gift stays where it
    // was whatever transform "root" has.
    transform().SetPosition(position);
    gameObject().SetName("taozi");
}

void GiftFruit::OnTriggerEnter(platform::Collider& other) {
    if (!isWorked && other.gameObject().name() == "gift_collider") {
        // Nothing here clears this flag, so meeting the collider again cannot reopen the window or
        // reset count.
        isWorked = true;
        StartWork();
    }
    if (isStart && other.CompareTag("sword")) {
        // The money is added before the broadcasts, so a listener that reads the balance already
        // sees this stroke's coins.
        GameData::Instance()._gameData.AddMoney(coinsPerHit);
        EventCenter::Broadcast(EventType::on_slice_big);
        EventCenter::Broadcast(EventType::add_money_after_slice);
        ShakeCamera();
        effect->Play();
        count += 1;
        GM::Instance().PlaySound();
        // A deep thump under the slice sound: the big gift answers every stroke.
        GM::Instance().PlayEffect("gift_hit");
    }
}

void GiftFruit::StartWork() { StartWorkRoutine(Ref<GiftFruit>(this)); }

platform::Task GiftFruit::StartWorkRoutine(Ref<GiftFruit> self) {
    self->count = 0;
    self->isStart = true;
    co_await platform::WaitRealtime(windowSeconds);
    // The gift may have been destroyed during the wait, so the reference is looked up again before
    // use.
    GiftFruit* gift = self.get();
    if (!gift) co_return;
    // Closed before the tremble begins, so strokes on the shaking gift pay nothing.
    gift->isStart = false;
    gift->Boom();
}

void GiftFruit::Boom() { BoomRoutine(Ref<GiftFruit>(this)); }

platform::Task GiftFruit::BoomRoutine(Ref<GiftFruit> self) {
    // At normal game speed this 2 s shake outlasts the 1.8 s wait, so the gift is still moving
    // when it bursts.
    Tweens::ShakePosition(self->transform(), 2.0f, 0.1f, 20.0f, 90.0f, false, false).SetEase(platform::Ease::InCubic);
    co_await platform::WaitRealtime(kTremble);
    GiftFruit* gift = self.get();
    if (!gift) co_return;
    Transform* boom = gift->transform().Find("boomEffect");
    if (!boom) throw MissingReferenceError("Gift '" + gift->name() + "' has no child \"boomEffect\".");
    GameObject* copy = platform::Instantiate(boom->gameObject());
    copy->transform().SetPosition(gift->transform().position());
    copy->transform().SetLocalScale({2.0f, 2.0f, 2.0f});
    // Switched on only after it is placed: GiftBurstFeedback reads its position in OnEnable to
    // place the chunks and launch the coins.
    copy->SetActive(true);
    platform::Object::Destroy(copy, kBoomLife);
    gift->gameObject().SetActive(false);
    EventCenter::Broadcast(EventType::win);
}

void GiftFruit::ShakeCamera() {
    Transform& t = platform::Camera::RequireMain().transform();
    Tweens::Kill(t, true);
    // Clears any tilt left by the previous stroke's shake, so quick strokes cannot add up. This
    // relies on the camera's resting local rotation being identity; any other would be lost at the
    // first hit.
    t.SetLocalRotation(platform::Quaternion::Identity());
    Tweens::ShakeRotation(t, 0.1f, 0.5f, 2.0f, 90.0f, false, true);
}
