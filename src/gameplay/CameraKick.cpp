#include "gameplay/CameraKick.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

void CameraKick::OnCreate() { camera_ = gameObject().GetComponent<platform::Camera>(); }

void CameraKick::Kick(float strength) {
    age_ = 0.0f;
    strength_ = strength;
    // Each kick rolls the other way, so a run of cuts rocks the picture instead of tilting it.
    side_ = -side_;
    Apply(1.0f);
}

void CameraKick::KickMain(float strength) {
    if (platform::Camera* camera = platform::Camera::main())
        if (CameraKick* kick = camera->gameObject().GetComponent<CameraKick>()) kick->Kick(strength);
}

void CameraKick::Apply(float amount) {
    platform::Camera* camera = camera_.get();
    if (!camera) return;
    camera->viewOffset = {0.0f, -strength_ * amount, -0.5f * strength_ * amount};
    camera->viewRoll = side_ * roll * amount;
}

void CameraKick::OnLateFrame() {
    if (age_ >= duration) return;
    age_ += platform::Time::unscaledDeltaTime();
    if (age_ >= duration) {
        Apply(0.0f);
        return;
    }
    // An instant jolt that springs back with a small overshoot.
    const float t = age_ / duration;
    Apply((1.0f - t) * (1.0f - t) * std::cos(t * 4.2f));
}

void CameraKick::OnDisable() {
    age_ = duration;
    Apply(0.0f);
}
