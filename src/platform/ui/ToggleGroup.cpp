/*
 * Works out who belongs to a toggle group and switches members off as a set or around one chosen
 * toggle. Membership rests on a toggle's own group_ reference: Members() merges matching toggles
 * below this object with those in joined_, and the queries and switching methods start from its
 * result.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/Toggle.h"

namespace platform {

ToggleGroup::ToggleGroup(const ToggleGroup& o)
    : Component(o), allowSwitchOff_(o.allowSwitchOff_), notifyOnReselect_(o.notifyOnReselect_) {}

std::vector<Toggle*> ToggleGroup::Members() const {
    std::vector<Toggle*> out;
    for (Toggle* t : gameObject().GetComponentsInChildren<Toggle>(true))
        if (t->group_.get() == this) out.push_back(t);
    // Compacts joined_ in place: w trails r, so entries whose toggle is gone or now points to
    // another group are overwritten. Of three entries with a stale middle one, w ends at 2 and the
    // resize drops the tail.
    size_t w = 0;
    for (size_t r = 0; r < joined_.size(); ++r) {
        Toggle* t = joined_[r].get();
        if (!t || t->group_.get() != this) continue;
        joined_[w++] = joined_[r];
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    joined_.resize(w);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : Members())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Members())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    // Restoring the earlier value, not plain false, keeps the flag set for an outer call when this
    // one is nested inside it.
    bool was = forcingOff_;
    forcingOff_ = true;
    for (Toggle* t : Members()) {
        Ref<Toggle> keep(t);
        if (keep) keep->Set(false, notify);
    }
    forcingOff_ = was;
}

void ToggleGroup::Join(Toggle& t) {
    for (const Ref<Toggle>& r : joined_)
        if (r.get() == &t) return;
    joined_.emplace_back(&t);
}

void ToggleGroup::Leave(Toggle& t) {
    joined_.erase(std::remove_if(joined_.begin(), joined_.end(), [&](const Ref<Toggle>& r) { return r.get() == &t; }),
                  joined_.end());
}

void ToggleGroup::TurnOthersOff(Toggle& on, bool notify) {
    std::vector<Ref<Toggle>> others;
    for (Toggle* t : Members())
        if (t != &on && t->isOn()) others.emplace_back(t);
    // A listener of an earlier one may have changed the others; each is checked as it comes.
    for (const Ref<Toggle>& t : others)
        if (t && t->isOn()) t->Set(false, notify);
}

bool ToggleGroup::AnyOtherOn(const Toggle& t) const {
    for (Toggle* m : Members())
        if (m != &t && m->isOn()) return true;
    return false;
}

}  // namespace platform
