#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

class Toggle;

/// Makes its toggles one of many: at most one is on, and once one is on, one stays on (unless
/// `allowSwitchOff`). When another one is turned on, the one that was on is turned off and
/// notified first, then the new one is notified, so a handler that ignores the value leaves the
/// newly chosen item in effect.
///
/// The members are the toggles whose `group` is this one. The rule holds for hidden toggles too
/// (an inactive grid keeps its single choice while it is not shown); it is lifted while the group
/// component is disabled. When toggles that are on come alive together (a template with two on),
/// the first to come alive stays on and the others are switched off silently.
class ToggleGroup : public Component {
    PLATFORM_COMPONENT(ToggleGroup)

public:
    ToggleGroup() = default;
    /// Copies the settings; members join again as their copies come alive.
    ToggleGroup(const ToggleGroup& o);

    /// Whether the toggle that is on may be turned off, leaving none on.
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }
    /// Whether a click on the toggle already on notifies its listeners (with true) again.
    bool notifyOnReselect() const { return notifyOnReselect_; }
    void SetNotifyOnReselect(bool notify) { notifyOnReselect_ = notify; }

    /// The member toggles: those below this object in hierarchy order, then others that joined.
    std::vector<Toggle*> Members() const;
    /// True when a member is on.
    bool AnyTogglesOn() const;
    /// The members that are on.
    std::vector<Toggle*> ActiveToggles() const;
    /// Turns every member off (even without allowSwitchOff), notifying those that change.
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;

    void Join(Toggle& t);
    void Leave(Toggle& t);
    /// Turns every member but `on` off.
    void TurnOthersOff(Toggle& on, bool notify);
    bool AnyOtherOn(const Toggle& t) const;

    bool allowSwitchOff_ = false;
    bool notifyOnReselect_ = false;
    bool forcingOff_ = false;
    mutable std::vector<Ref<Toggle>> joined_;
};

}  // namespace platform
