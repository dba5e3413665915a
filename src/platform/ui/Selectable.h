#pragma once

#include "platform/math/Vector2.h"
#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Graphic.h"

namespace platform {

class RectTransform;

/// Base of the controls the pointer works (Button, Toggle, Slider): the interactable switch and
/// the tints its target graphic shows for each state. It needs a RectTransform on its object.
///
/// The pointer reaches a control through a graphic: the topmost raycast-target graphic under the
/// pointer is hit, and the nearest Selectable on it or above it in the hierarchy takes the press.
/// A control that is not interactable takes no press and no click (and still covers what lies
/// beneath it). Tints switch at once; there is no fade.
class Selectable : public Component {
public:
    static const char* StaticTypeName() { return "Selectable"; }

    /// Whether the control reacts to the pointer.
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    /// Interactable, enabled and on an active object.
    bool IsInteractable() const;
    /// The graphic that shows the state tints; the graphic on the same object when none is set.
    const Ref<Graphic>& targetGraphic() const { return targetGraphic_; }
    void SetTargetGraphic(Ref<Graphic> graphic);
    /// Tint while idle (white).
    const Color& normalColor() const { return normalColor_; }
    void SetNormalColor(const Color& c) { normalColor_ = c; ApplyTint(); }
    /// Tint while pressed (#C8C8C8).
    const Color& pressedColor() const { return pressedColor_; }
    void SetPressedColor(const Color& c) { pressedColor_ = c; ApplyTint(); }
    /// Tint while not interactable (#C8C8C880).
    const Color& disabledColor() const { return disabledColor_; }
    void SetDisabledColor(const Color& c) { disabledColor_ = c; ApplyTint(); }
    /// True between a press on this control and the release.
    bool isPressed() const { return pressed_; }

    /// The pointer went down on this control (the UI system checked it is interactable).
    virtual void OnPointerDown(Vector2 screenPoint);
    /// The pointer moved while held after going down on this control.
    virtual void OnDrag(Vector2 screenPoint);
    /// The pointer that went down on this control was released (anywhere).
    virtual void OnPointerUp();
    /// A press and a release on this control: a click.
    virtual void OnPointerClick() {}

    void OnEnable() override;
    void OnDisable() override;

protected:
    Selectable() = default;
    /// Copies the settings; the pressed state starts fresh.
    Selectable(const Selectable& o);
    /// Puts the tint of the current state on the target graphic.
    void ApplyTint();
    /// The RectTransform on this object, or null.
    RectTransform* rectTransform() const;

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    Color normalColor_;
    Color pressedColor_ = Color::FromBytes(0xC8, 0xC8, 0xC8);
    Color disabledColor_ = Color::FromBytes(0xC8, 0xC8, 0xC8, 0x80);
    bool pressed_ = false;
};

}  // namespace platform
