/*
 * Keeps a value in 0..1 and mirrors it in the fill and handle rectangles. Pointer presses and
 * drags become a value through the fill area's rectangle and then take the same path as SetValue:
 * clamp, compare, update the visuals, run the listeners.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace platform {

namespace {

// std::clamp passes NaN through, and NaN equals nothing, so without the test Set would take each
// NaN for a change.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void Slider::SetValue(float v) { Set(v, true); }

void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    v = Clamp01(v);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetFillRect(Ref<RectTransform> rt) {
    fillRect_ = std::move(rt);
    UpdateVisuals();
}

void Slider::SetHandleRect(Ref<RectTransform> rt) {
    handleRect_ = std::move(rt);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    if (RectTransform* fill = fillRect_.get()) {
        Image* image = fill->gameObject().GetComponent<Image>();
        if (image && image->type() == Image::Type::Filled) {
            // Moving the anchors as well would apply the value twice: at 0.5, half of a half-width
            // rectangle would show.
            image->SetFillAmount(value_);
        } else {
            fill->SetAnchors({0.0f, 0.0f}, {value_, 1.0f});
        }
    }
    if (RectTransform* handle = handleRect_.get()) handle->SetAnchors({value_, 0.0f}, {value_, 1.0f});
}

float Slider::ValueAtScreenPoint(Vector2 screenPoint) const {
    // The fill's parent is measured rather than the fill, whose own width can change with the
    // value.
    const RectTransform* area = nullptr;
    if (RectTransform* fill = fillRect_.get())
        if (Transform* parent = fill->transform().parent()) area = parent->gameObject().GetComponent<RectTransform>();
    if (!area) area = gameObject().GetComponent<RectTransform>();
    Vector2 local;
    if (!area || !area->ScreenToLocalPoint(screenPoint, local) || area->rect().width <= 0.0f) return value_;
    // rect().x is the left edge relative to the pivot. An area 200 wide with a centred pivot
    // starts at -100, so local x 50 gives 150 / 200 = 0.75.
    return Clamp01((local.x - area->rect().x) / area->rect().width);
}

void Slider::OnPointerDown(Vector2 screenPoint) {
    Selectable::OnPointerDown(screenPoint);
    if (IsInteractable()) SetValue(ValueAtScreenPoint(screenPoint));
}

void Slider::OnDrag(Vector2 screenPoint) {
    if (IsInteractable()) SetValue(ValueAtScreenPoint(screenPoint));
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

}  // namespace platform
