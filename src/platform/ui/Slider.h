#pragma once

#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace platform {

/// A value from 0 to 1 shown by a fill rectangle (and optionally a handle) that grows from the
/// left. The fill's anchors are set to span from the left edge of its parent (the fill area) to
/// `value` of its width; a fill whose Image is Type::Filled keeps its anchors and gets the value
/// as its fill amount instead. An interactable slider follows the pointer while pressed.
class Slider : public Selectable {
    PLATFORM_COMPONENT(Slider)

public:
    /// Runs with the new value after each change.
    Event<float> onValueChanged;

    /// The value, 0..1.
    float value() const { return value_; }
    /// Sets the value, clamped to 0..1 (NaN counts as 0); listeners run only if it changed.
    void SetValue(float v);
    /// Sets the value without running the listeners.
    void SetValueWithoutNotify(float v);
    /// The rectangle that shows the value.
    const Ref<RectTransform>& fillRect() const { return fillRect_; }
    void SetFillRect(Ref<RectTransform> rt);
    /// A rectangle whose anchors move to the value's position (a knob), or empty.
    const Ref<RectTransform>& handleRect() const { return handleRect_; }
    void SetHandleRect(Ref<RectTransform> rt);

    /// The value at a screen point: its position across the fill area (the fill's parent, else
    /// the slider itself), clamped to 0..1. The current value when there is nothing to measure.
    float ValueAtScreenPoint(Vector2 screenPoint) const;

    void OnPointerDown(Vector2 screenPoint) override;
    void OnDrag(Vector2 screenPoint) override;
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();

    float value_ = 0.0f;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
};

}  // namespace platform
