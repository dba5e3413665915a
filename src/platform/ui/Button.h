#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace platform {

/// A control that runs its click listeners when pressed and released on it.
class Button final : public Selectable {
    PLATFORM_COMPONENT(Button)

public:
    /// Runs on each click.
    Event<> onClick;

    /// Runs the click listeners if the button is interactable.
    void OnPointerClick() override;
};

}  // namespace platform
