/*
 * Invokes onClick for a pointer click, dropping it while not interactable.
 */
#include "platform/ui/Button.h"

namespace platform {

void Button::OnPointerClick() {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace platform
