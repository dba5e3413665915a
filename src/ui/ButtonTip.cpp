/*
 * Runs a notice by a real-time deadline: Show sets it, OnFrame hides the tip once it has passed,
 * and OnDisable hides the tip early.
 */
#include "ui/ButtonTip.h"

#include "platform/time/Time.h"
#include "ui/WindowLookup.h"

void ButtonTip::OnCreate() {
    tip_ = &WindowLookup::Find(transform(), "tip");
    label_ = &WindowLookup::Get<platform::Text>(transform(), "tip/label");
    tip_->gameObject().SetActive(false);
}

void ButtonTip::Show(const std::string& text) {
    label_->SetText(text);
    tip_->gameObject().SetActive(true);
    // Overwriting the deadline extends the notice: calls at 10.0 and 11.0 seconds hide it at 12.5,
    // not 11.5.
    hideAt_ = platform::Time::realtimeSinceStartupAsDouble() + kSeconds;
}

// Before OnCreate has bound the tip, this answers false.
bool ButtonTip::showing() const { return tip_ && tip_->gameObject().activeSelf(); }

std::string ButtonTip::text() const { return label_ ? label_->text() : std::string(); }

void ButtonTip::OnFrame() {
    if (showing() && platform::Time::realtimeSinceStartupAsDouble() >= hideAt_) tip_->gameObject().SetActive(false);
}

// A window hidden with a notice up opens again without it.
void ButtonTip::OnDisable() {
    if (tip_) tip_->gameObject().SetActive(false);
}
