#pragma once

#include "platform/scene/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class ToggleGroup;

/// An on/off control. A click flips it; its change listeners hear the new value, and only when
/// the value really changed. In a ToggleGroup it is one of many (see ToggleGroup).
class Toggle final : public Selectable {
    PLATFORM_COMPONENT(Toggle)

public:
    /// Runs with the new value after each change.
    Event<bool> onValueChanged;

    /// Whether the toggle is on (off by default).
    bool isOn() const { return isOn_; }
    /// Sets the value; listeners run only if it changed. In a group, turning this on first turns
    /// the one that was on off (its listeners run first); turning the last one off is refused
    /// unless the group allows it.
    void SetIsOn(bool on);
    /// Sets the value without running any listener (the group's rule still holds).
    void SetIsOnWithoutNotify(bool on);
    /// The group this toggle belongs to, or empty.
    const Ref<ToggleGroup>& group() const { return group_; }
    /// Joins a group (leaving the old one). The group's rule applies from the next change.
    void SetGroup(Ref<ToggleGroup> group);
    /// The check mark: shown while on, hidden while off.
    const Ref<Graphic>& graphic() const { return graphic_; }
    void SetGraphic(Ref<Graphic> graphic);

    /// A click: flips the toggle if it is interactable. In a group that does not allow switching
    /// off, a click on the toggle that is on keeps it on and runs no listener, unless the group
    /// asks for it (ToggleGroup::notifyOnReselect), when its listeners hear `true` again.
    void OnPointerClick() override;

    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;

    void Set(bool on, bool notify);
    void UpdateCheck();
    /// The group when its rule applies (it exists and is enabled).
    ToggleGroup* RuledBy() const;

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;
};

}  // namespace platform
