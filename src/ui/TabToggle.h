#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

/// A tab for templates: shows `target` while the Toggle on the same object is on and hides it
/// while it is off. Two tabs in one ToggleGroup switch between two panels (the shop's sword and
/// trail grids) without any code of the window knowing.
class TabToggle : public platform::Component {
    PLATFORM_COMPONENT(TabToggle)

public:
    /// The object shown while the tab is on.
    platform::Ref<platform::GameObject> target;

    void OnCreate() override;
    void OnEnable() override;

private:
    void Apply(bool on);
};
