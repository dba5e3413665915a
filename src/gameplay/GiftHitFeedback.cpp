/*
 * Drives a hit animation from one clock, `age_`: a paid stroke sets it to zero, and each late
 * frame turns it into a scale and a glow until the rest values are put back. The rest values are
 * read once in OnCreate, and every pose is computed from them, so overlapping hits never add up.
 * The window's bar runs beside this: a contact opens it, and the late frame or OnDisable closes
 * it. Missing children or UI objects just leave out their part of the show.
 */
#include "gameplay/GiftHitFeedback.h"

#include <cmath>
#include <string>

#include "gameplay/BladeFlash.h"
#include "gameplay/GiftFruit.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "ui/CoinFlight.h"
#include "ui/GiftWindowBar.h"
#include "ui/PopupLayer.h"

using platform::Vector3;

namespace {

constexpr platform::Color kFlash{0.42f, 0.36f, 0.24f, 0.0f};
constexpr float kCaptionLift = 0.4f;
constexpr float kCaptionSpread = 0.7f;
// An age no running squash reaches, used as the idle mark. The initial `age_` in the header has
// the same value, so a new gift starts idle.
constexpr float kSettled = 1e9f;

}  // namespace

void GiftHitFeedback::OnCreate() {
    gift_ = gameObject().GetComponent<GiftFruit>();
    if (platform::Transform* look = transform().Find("look")) {
        look_ = look;
        rest_ = look->localScale();
        if (platform::Transform* body = look->Find("body")) {
            skin_ = body->gameObject().GetComponent<platform::MeshRenderer>();
            if (skin_) skinGlow_ = skin_->material.emission;
        }
    }
    if (platform::Transform* juice = transform().Find("juice")) juice_ = juice->gameObject().GetComponent<platform::ParticleSystem>();
}

void GiftHitFeedback::OnTriggerEnter(platform::Collider& other) {
    GiftFruit* gift = gift_.get();
    if (!gift || !gift->windowOpen()) return;
    if (other.gameObject().name() == "gift_collider") {
        if (GiftWindowBar* bar = GiftWindowBar::Find()) {
            bar->Open(GiftFruit::windowSeconds);
            bar_ = bar;
        }
        return;
    }
    if (other.CompareTag("sword")) ShowHit();
}

void GiftHitFeedback::ShowHit() {
    ++hits_;
    // Restarts the wobble even if the last one is still running.
    age_ = 0.0f;
    if (platform::ParticleSystem* juice = juice_.get()) {
        juice->Stop();
        juice->Play();
    }
    const Vector3 at = transform().position();
    // Quick strokes pop their captions side by side rather than on top of each other.
    const float side = platform::Random::Effects().Range(-kCaptionSpread, kCaptionSpread);
    if (PopupLayer* popups = PopupLayer::Find())
        popups->ShowAt(at + Vector3{side, kCaptionLift, 0.0f}, "+" + std::to_string(GiftFruit::coinsPerHit), captionColor);
    if (CoinFlight* flight = CoinFlight::Find()) flight->LaunchAt(at, coins, 150.0f);
    BladeFlash::FlashAll();
    // Applies the deepest pose at once. The call also advances `age_` by one frame, so the next
    // late frame carries on from there.
    OnLateFrame();
}

Vector3 GiftHitFeedback::lookScale() const {
    const platform::Transform* look = look_.get();
    if (!look) return Vector3::One();
    const Vector3 s = look->localScale();
    // Divides out the resting scale axis by axis, so a look at rest gives (1, 1, 1) whatever its
    // own size; `rest_` must have no zero component.
    return {s.x / rest_.x, s.y / rest_.y, s.z / rest_.z};
}

void GiftHitFeedback::OnLateFrame() {
    // The bar goes the moment the window closes.
    const GiftFruit* gift = gift_.get();
    if (!gift || !gift->windowOpen()) CloseBar();
    if (age_ >= kSettled) return;
    platform::Transform* look = look_.get();
    platform::MeshRenderer* skin = skin_.get();
    if (age_ >= squashSeconds) {
        // Writes the exact rest values, because the last wobble frame rarely lands on the end of
        // the squash.
        if (look) look->SetLocalScale(rest_);
        if (skin) skin->material.emission = skinGlow_;
        age_ = kSettled;
        return;
    }
    // A jelly wobble: flattened at once, then bouncing back past round and settling.
    const float t = age_ / squashSeconds;
    // With the default squash of 0.22, t = 0 gives a = 0.22: height 0.78 and width 1.11 of rest.
    // At t = 1/3 the cosine is near -1 and a is about -0.1, so the look stands about 10% taller
    // than at rest.
    const float a = squash * (1.0f - t) * (1.0f - t) * std::cos(t * 9.5f);
    if (look) look->SetLocalScale({rest_.x * (1.0f + 0.5f * a), rest_.y * (1.0f - a), rest_.z * (1.0f + 0.5f * a)});
    if (skin) {
        // Fades from 1 to 0 over the flash: with 0.12 s, an age of 0.06 gives 0.5. The flash is
        // over well before the squash ends.
        const float k = age_ < flashSeconds ? 1.0f - age_ / flashSeconds : 0.0f;
        platform::Color glow = skinGlow_ + kFlash * k;
        glow.a = skinGlow_.a;
        skin->material.emission = glow;
    }
    age_ += platform::Time::unscaledDeltaTime();
}

void GiftHitFeedback::CloseBar() {
    if (GiftWindowBar* bar = bar_.get()) bar->Close();
    bar_ = nullptr;
}

void GiftHitFeedback::OnDisable() {
    CloseBar();
    if (age_ < kSettled) {
        // Jumps to the end of the squash so that the call below takes the restoring branch;
        // otherwise a gift disabled in mid-wobble would keep its bent scale and bright skin.
        age_ = squashSeconds;
        OnLateFrame();
    }
}
