/*
 * Flash records each mesh's own emission and restarts the age; OnLateFrame then adds a fading glow
 * until Restore puts the recorded colours back.
 */
#include "gameplay/BladeFlash.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

using platform::Color;
using platform::MeshRenderer;

void BladeFlash::Flash() {
    // Colours are recorded only when no flash is running, or a restart would take the lit glow for
    // the models' own.
    if (lit_.empty())
        for (MeshRenderer* r : gameObject().GetComponentsInChildren<MeshRenderer>())
            lit_.emplace_back(platform::Ref<MeshRenderer>(r), r->material.emission);
    age_ = 0.0f;
    OnLateFrame();
}

void BladeFlash::FlashAll() {
    for (BladeFlash* flash : platform::GameObject::FindObjectsOfType<BladeFlash>()) flash->Flash();
}

float BladeFlash::level() const { return age_ < duration ? 1.0f - age_ / duration : 0.0f; }

void BladeFlash::OnLateFrame() {
    if (lit_.empty()) return;
    const float k = level();
    if (k <= 0.0f) {
        Restore();
        return;
    }
    for (auto& [renderer, own] : lit_)
        if (MeshRenderer* r = renderer.get()) {
            // Squaring makes the fade drop quickly at first: at half the duration `k` is 0.5 and a
            // quarter of `color` is added.
            Color glow = own + color * (k * k);
            glow.a = own.a;
            r->material.emission = glow;
        }
    age_ += platform::Time::unscaledDeltaTime();
}

void BladeFlash::Restore() {
    for (auto& [renderer, own] : lit_)
        if (MeshRenderer* r = renderer.get()) r->material.emission = own;
    lit_.clear();
}

void BladeFlash::OnDisable() {
    age_ = duration;
    Restore();
}
