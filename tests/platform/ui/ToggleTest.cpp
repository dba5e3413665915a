/*
 * Follows toggles through clicks and code and checks both their state and the order of their
 * notifications. Listeners write to one shared trace, which the cases clear after setting up so
 * that it holds only the step under test. Toggles sit in a grid carrying a ToggleGroup, which
 * keeps a single one on; the later cases hide, disable and copy that grid to see that the rule
 * holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class ToggleTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        grid_ = &AddRect(canvasObject(), "grid", {0, 0}, {1, 1}, {0, 0}, {0, 0}).gameObject();
        group_ = grid_->AddComponent<ToggleGroup>();
    }

    // A toggle named `name` in the grid that writes "<name>:on" / "<name>:off" to the trace.
    Toggle& AddItem(const std::string& name, float x, bool inGroup = true) {
        Toggle& t = AddControl<Toggle>(*grid_, name, {x, 0});
        if (inGroup) t.SetGroup(group_);
        // The name is captured by value, as the listener outlives this call's argument.
        t.onValueChanged.AddListener([this, name](bool on) { trace.push_back(name + (on ? ":on" : ":off")); });
        return t;
    }

    // Goes through the pointer, so interactability and the group's rules apply as they do for a
    // player.
    void Tap(const Toggle& t) { ClickOn(*t.gameObject().GetComponent<RectTransform>()); }

    // Shared by the listeners of a test, so the order between different toggles can be checked
    // too.
    std::vector<std::string> trace;
    GameObject* grid_ = nullptr;
    ToggleGroup* group_ = nullptr;
};

}  // namespace

TEST_F(ToggleTest, AClickFlipsAToggleAndSetIsOnNotifiesOnlyOnChange) {
    Toggle& t = AddItem("solo", 0, false);
    Tap(t);
    Tap(t);
    t.SetIsOn(false);
    t.SetIsOn(true);
    t.SetIsOn(true);
    // Changes the value but adds nothing, which leaves three entries for seven steps counting the
    // two taps and the repeated sets.
    t.SetIsOnWithoutNotify(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"solo:on", "solo:off", "solo:on"}));
    EXPECT_FALSE(t.isOn());
}

TEST_F(ToggleTest, ANotInteractableToggleIgnoresClicks) {
    Toggle& t = AddItem("locked", 0);
    t.SetInteractable(false);
    Tap(t);
    EXPECT_FALSE(t.isOn());
    EXPECT_TRUE(trace.empty());
    t.SetIsOn(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"locked:on"})) << "code may still set it";
}

TEST_F(ToggleTest, SwitchingFromAToBNotifiesAOffThenBOn) {
    // The offsets of -300 and 300 keep the two apart, so a tap is meant for just one of them.
    Toggle& a = AddItem("A", -300);
    Toggle& b = AddItem("B", 300);
    a.SetIsOn(true);
    trace.clear();
    Tap(b);
    EXPECT_EQ(trace, (std::vector<std::string>{"A:off", "B:on"}));
    EXPECT_FALSE(a.isOn());
    EXPECT_TRUE(b.isOn());

    trace.clear();
    a.SetIsOn(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"B:off", "A:on"})) << "the same from code";
}

TEST_F(ToggleTest, TheOneOnStaysOnWhenTappedOrSwitchedOff) {
    Toggle& a = AddItem("A", -300);
    AddItem("B", 300);
    a.SetIsOn(true);
    trace.clear();
    Tap(a);
    // The group overrules code as well as taps: the call is ignored, without an off and on pair in
    // the trace.
    a.SetIsOn(false);
    EXPECT_TRUE(a.isOn());
    EXPECT_TRUE(trace.empty());

    group_->SetNotifyOnReselect(true);
    Tap(a);
    EXPECT_EQ(trace, (std::vector<std::string>{"A:on"}));
    EXPECT_TRUE(a.isOn());

    trace.clear();
    group_->SetAllowSwitchOff(true);
    // Reselect notices are still enabled here, but with switching off allowed the tap turns A off
    // instead of reporting it again.
    Tap(a);
    EXPECT_EQ(trace, (std::vector<std::string>{"A:off"}));
    EXPECT_FALSE(group_->AnyTogglesOn());
}

TEST_F(ToggleTest, SetAllTogglesOffClearsTheGroup) {
    Toggle& a = AddItem("A", -300);
    a.SetIsOn(true);
    // Clears even the last one on, although the group still refuses to let a single toggle be
    // switched off.
    group_->SetAllTogglesOff();
    EXPECT_FALSE(a.isOn());
    EXPECT_EQ(trace, (std::vector<std::string>{"A:on", "A:off"}));
}

TEST_F(ToggleTest, AHiddenGridKeepsItsSingleChoice) {
    Toggle& a = AddItem("A", -300);
    Toggle& b = AddItem("B", 300);
    a.SetIsOn(true);
    grid_->SetActive(false);
    trace.clear();
    // The group works while inactive: A goes off at once and not when the grid is shown again.
    b.SetIsOn(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"A:off", "B:on"}));
    grid_->SetActive(true);
    EXPECT_FALSE(a.isOn());
    EXPECT_TRUE(b.isOn());
}

TEST_F(ToggleTest, TwoOnWhenShownKeepsTheFirstSilently) {
    Toggle& a = AddItem("A", -300);
    Toggle& b = AddItem("B", 300);
    grid_->SetActive(false);
    group_->SetEnabled(false);  // lifts the rule, as a template being built has it
    a.SetIsOnWithoutNotify(true);
    b.SetIsOnWithoutNotify(true);
    // The order matters: both toggles are already on when the group comes back, and the grid is
    // still hidden, so the conflict is settled on showing. A, the first added, stays on and B goes
    // off with no notification.
    group_->SetEnabled(true);
    grid_->SetActive(true);
    EXPECT_TRUE(a.isOn());
    EXPECT_FALSE(b.isOn());
    EXPECT_TRUE(trace.empty());
}

TEST_F(ToggleTest, TheCheckMarkShowsTheValue) {
    Toggle& t = AddItem("solo", 0, false);
    RectTransform& mark = AddRect(t.gameObject(), "Checkmark");
    Image* check = mark.gameObject().AddComponent<Image>();
    t.SetGraphic(check);
    // Setting the graphic brings it in line with the value straight away, before a click or a
    // frame.
    EXPECT_FALSE(check->shown());
    Tap(t);
    EXPECT_TRUE(check->shown());
    // The draw list is examined here, so drawing is turned on and a frame run to fill it.
    ui().SetDrawEnabled(true);
    engine().RunFrames(1);
    EXPECT_EQ(ui().drawList().size(), 2u) << "background and check mark";
    t.SetIsOn(false);
    engine().RunFrames(1);
    EXPECT_EQ(ui().drawList().size(), 1u);
}

TEST_F(ToggleTest, ACopiedGridFormsItsOwnGroup) {
    Toggle& a = AddItem("A", -300);
    AddItem("B", 300);
    a.SetIsOn(true);
    GameObject* copy = Instantiate(*grid_, &canvasObject().transform());
    Toggle* ca = copy->transform().Find("A")->gameObject().GetComponent<Toggle>();
    Toggle* cb = copy->transform().Find("B")->gameObject().GetComponent<Toggle>();
    // The reference is redirected to the group inside the copy; were it still the original's,
    // switching the copied B on would turn the original A off.
    EXPECT_EQ(ca->group().get(), copy->GetComponent<ToggleGroup>());
    EXPECT_EQ(ca->onValueChanged.listenerCount(), 0u) << "listeners stay with the original";
    trace.clear();
    cb->SetIsOn(true);
    EXPECT_FALSE(ca->isOn());
    EXPECT_TRUE(a.isOn()) << "the original group is untouched";
    EXPECT_TRUE(trace.empty());
}
