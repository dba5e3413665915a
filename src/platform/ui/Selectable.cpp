/*
 * Keeps the pressed and interactable state of a control and shows it as a tint on the target
 * graphic. Each state change ends in ApplyTint, and the enable and disable hooks also have the
 * RectTransform look up its links again.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

Selectable::Selectable(const Selectable& o)
    : Component(o),
      interactable_(o.interactable_),
      targetGraphic_(o.targetGraphic_),
      normalColor_(o.normalColor_),
      pressedColor_(o.pressedColor_),
      disabledColor_(o.disabledColor_) {}

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // Forgetting the press keeps the pressed tint from coming back if the control is made
    // interactable again before the release.
    if (!on) pressed_ = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

void Selectable::SetTargetGraphic(Ref<Graphic> graphic) {
    // A graphic being let go gets the default tint back, or it would keep the colour of the last
    // state.
    if (Graphic* old = targetGraphic_.get(); old && old != graphic.get()) old->SetTint(Color{});
    targetGraphic_ = std::move(graphic);
    ApplyTint();
}

void Selectable::OnPointerDown(Vector2) {
    pressed_ = true;
    ApplyTint();
}

void Selectable::OnDrag(Vector2) {}

void Selectable::OnPointerUp() {
    pressed_ = false;
    ApplyTint();
}

void Selectable::OnEnable() {
    if (!targetGraphic_) targetGraphic_ = gameObject().GetComponent<Graphic>();
    ApplyTint();
    if (RectTransform* rt = rectTransform()) rt->RefreshLinks();
}

void Selectable::OnDisable() {
    pressed_ = false;
    ApplyTint();
    if (RectTransform* rt = rectTransform()) rt->RefreshLinks(this);
}

void Selectable::ApplyTint() {
    Graphic* g = targetGraphic_.get();
    if (!g) return;
    // Disabled outranks pressed. Only the switch is read, so a component that is merely disabled
    // shows the normal tint.
    g->SetTint(!interactable_ ? disabledColor_ : pressed_ ? pressedColor_ : normalColor_);
}

RectTransform* Selectable::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

}  // namespace platform
