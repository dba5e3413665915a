/*
 * Runs one tween from 0 to 1 whose callback blends `from` and `to` and writes the result to the
 * chosen property. The component itself is the tween's target, so stopping and querying need no
 * stored handle. Duration, ease and loops are copied at Restart, while `from`, `to` and `kind` are
 * read at every step.
 */
#include "platform/tween/TweenAnimation.h"

#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/tween/ColorTarget.h"
#include "platform/tween/Tweens.h"

namespace platform {

namespace {

// Unclamped, so an ease that overshoots, such as OutBack, can carry the value past `to`.
Vector4 Lerp4(const Vector4& a, const Vector4& b, float t) {
    return {Mathf::LerpUnclamped(a.x, b.x, t), Mathf::LerpUnclamped(a.y, b.y, t), Mathf::LerpUnclamped(a.z, b.z, t),
            Mathf::LerpUnclamped(a.w, b.w, t)};
}

}  // namespace

Component* TweenAnimation::FindColorTarget() const {
    // The first match in component order wins. It is returned as a Component so that Restart can
    // watch it through a Ref.
    for (const auto& c : gameObject().components())
        if (dynamic_cast<ColorTarget*>(c.get())) return c.get();
    return nullptr;
}

void TweenAnimation::ApplyAt(float v, Component* colorComponent) {
    Vector4 value = Lerp4(from, to, v);
    switch (kind) {
        case Kind::LocalScale: transform().SetLocalScale({value.x, value.y, value.z}); break;
        case Kind::LocalPosition: transform().SetLocalPosition({value.x, value.y, value.z}); break;
        case Kind::Color: dynamic_cast<ColorTarget*>(colorComponent)->SetTweenColor(value); break;
        case Kind::Alpha: {
            auto* target = dynamic_cast<ColorTarget*>(colorComponent);
            // The colour is read afresh each step, so changes made elsewhere to r, g and b
            // survive.
            Vector4 color = target->GetTweenColor();
            color.w = value.w;
            target->SetTweenColor(color);
            break;
        }
    }
}

void TweenAnimation::Restart() {
    // Killing comes before the colour lookup, so a Restart that throws leaves no old tween
    // running.
    Tweens::Kill(*this, false);
    Component* colorComponent = nullptr;
    if (kind == Kind::Color || kind == Kind::Alpha) {
        colorComponent = FindColorTarget();
        if (!colorComponent)
            throw MissingReferenceError("TweenAnimation on '" + name() +
                                        "' animates a colour, but the object has no Image or Text to colour.");
    }
    // Shows the start value at once instead of waiting for the tween's first step.
    ApplyAt(0.0f, colorComponent);
    // The tween is dropped with this component; the colour component is checked at every step
    // since it could be removed on its own.
    Ref<Component> colorRef(colorComponent);
    Tweens::Float(0.0f, 1.0f, duration,
                  [this, colorRef, colorComponent](float v) {
                      // For scale and position the pointer is null and the ref empty, so the
                      // pointer test lets those kinds through.
                      if (colorComponent && !colorRef) return;
                      ApplyAt(v, colorComponent);
                  })
        .SetTarget(*this)
        .SetEase(ease)
        .SetLoops(loops, loopType)
        .SetUpdate(useRealTime);
}

void TweenAnimation::Stop() { Tweens::Kill(*this, false); }

bool TweenAnimation::isPlaying() const { return Tweens::CountPlaying(*this) > 0; }

void TweenAnimation::OnEnable() {
    if (playOnEnable) Restart();
}

void TweenAnimation::OnDisable() { Tweens::Kill(*this, false); }

}  // namespace platform
