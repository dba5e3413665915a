/*
 * Copies the state of the Toggle beside it onto the target's active flag, on every enable and on
 * each value change.
 */
#include "ui/TabToggle.h"

#include "platform/scene/MissingReferenceError.h"
#include "platform/ui/Toggle.h"

void TabToggle::OnCreate() {
    auto* toggle = gameObject().GetComponent<platform::Toggle>();
    if (!toggle) throw platform::MissingReferenceError("TabToggle on '" + name() + "' has no Toggle beside it.");
    // The listener holds a Ref, not a bare pointer, so a change after this component is gone does
    // nothing.
    toggle->onValueChanged.AddListener([self = platform::Ref<TabToggle>(this)](bool on) {
        if (self) self->Apply(on);
    });
}

void TabToggle::OnEnable() {
    if (auto* toggle = gameObject().GetComponent<platform::Toggle>()) Apply(toggle->isOn());
}

void TabToggle::Apply(bool on) {
    if (target) target->SetActive(on);
}
