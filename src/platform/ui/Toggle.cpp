/*
 * Switches a toggle on and off under its group's rule and keeps the check graphic in step. Setters
 * and clicks that change the value meet in Set, which may refuse, then stores the value, turns the
 * others off and runs the listeners last. A disabled group keeps its members but imposes no rule.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/ToggleGroup.h"

namespace platform {

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::SetGroup(Ref<ToggleGroup> group) {
    if (ToggleGroup* old = group_.get(); old && old != group.get()) old->Leave(*this);
    group_ = std::move(group);
    if (ToggleGroup* g = group_.get()) g->Join(*this);
}

void Toggle::SetGraphic(Ref<Graphic> graphic) {
    // The old check may be hidden because the toggle is off, so it is shown again before being let
    // go.
    if (Graphic* old = graphic_.get(); old && old != graphic.get()) old->SetShown(true);
    graphic_ = std::move(graphic);
    UpdateCheck();
}

ToggleGroup* Toggle::RuledBy() const {
    ToggleGroup* g = group_.get();
    return g && g->enabled() ? g : nullptr;
}

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    ToggleGroup* g = RuledBy();
    if (g) g->Join(*this);
    if (!on && g && !g->allowSwitchOff() && !g->forcingOff_ && !g->AnyOtherOn(*this)) return;
    isOn_ = on;
    UpdateCheck();
    // Listeners of the other toggles may destroy this one, so the Ref is tested before its own
    // listeners run.
    Ref<Toggle> self(this);
    if (on && g) g->TurnOthersOff(*this, notify);
    if (notify && self) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick() {
    if (!IsInteractable()) return;
    if (!isOn_) {
        Set(true, true);
        return;
    }
    Ref<ToggleGroup> g(RuledBy());
    if (!g || g->allowSwitchOff()) {
        Set(false, true);
        return;
    }
    // Already the one on: it stays on. Others that are on by mistake are switched off.
    const bool reselectNotifies = g->notifyOnReselect();
    // The group's setting and this Ref are taken before any listener runs, since a listener may
    // destroy either object.
    Ref<Toggle> self(this);
    g->TurnOthersOff(*this, true);
    if (self && reselectNotifies) onValueChanged.Invoke(true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    UpdateCheck();
    if (ToggleGroup* g = group_.get()) {
        g->Join(*this);
        // Enabling a toggle that is already on settles the group without running listeners.
        if (isOn_ && RuledBy()) g->TurnOthersOff(*this, false);
    }
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->Leave(*this);
}

void Toggle::UpdateCheck() {
    if (Graphic* check = graphic_.get()) check->SetShown(isOn_);
}

}  // namespace platform
