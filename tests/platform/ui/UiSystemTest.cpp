/*
 * Drives the UI with a virtual pointer and checks which button listeners run, which tint a button
 * shows and what lands in the draw list. A test places buttons under a "bg" rect, presses or
 * clicks at a point computed from a rect, and lets engine frames pass, because the pointer input
 * is handled frame by frame. Listeners append names to the shared `clicks` list, so one comparison
 * covers who was clicked, how often and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Debug.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class UiSystemTest : public UiFixture {
protected:
    // A button under "bg" at `pos` that counts its clicks in `clicks[name]`.
    Button& AddCountingButton(const std::string& name, Vector2 pos) {
        Button& b = AddControl<Button>(*bg_, name, pos);
        // The lambda copies `name`, since the parameter is only a reference and the click comes
        // after this call has returned.
        b.onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }

    void SetUp() override {
        // The base SetUp goes first, because the canvas that `bg_` hangs under comes from the
        // fixture. Anchors from {0, 0} to {1, 1} with zero offsets stretch the rect over its whole
        // parent, so a button at {0, 0} sits in the middle of the screen.
        UiFixture::SetUp();
        bg_ = &AddRect(canvasObject(), "bg", {0, 0}, {1, 1}, {0, 0}, {0, 0}).gameObject();
    }

    // The lookup result is dereferenced unchecked, so the component's object must carry a
    // RectTransform.
    RectTransform& RectOf(const Component& c) { return *c.gameObject().GetComponent<RectTransform>(); }

    std::vector<std::string> clicks;
    GameObject* bg_ = nullptr;
};

}  // namespace

TEST_F(UiSystemTest, AClickRunsEachListenerOnce) {
    Button& next = AddCountingButton("next_btn", {0, 0});
    int second = 0;
    next.onClick.AddListener([&] { ++second; });
    const Vector2 at = ui().ScreenPointOf(*canvasObject().transform().Find("bg/next_btn")->gameObject().GetComponent<RectTransform>());
    engine().virtualPointer().Click(at);
    // A click is a press and a release spread over two frames: after the first one the button is
    // held and no listener has run yet.
    engine().RunFrames(1);
    EXPECT_TRUE(clicks.empty()) << "the release shows in the next frame";
    EXPECT_TRUE(next.isPressed());
    // Runs more frames than the release needs, so a listener that fired again later would show up
    // as a second entry.
    engine().RunFrames(5);
    EXPECT_EQ(clicks, (std::vector<std::string>{"next_btn"}));
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(next.isPressed());
}

TEST_F(UiSystemTest, APressReleasedOnAnotherButtonClicksNothing) {
    Button& a = AddCountingButton("a", {-300, 0});
    Button& b = AddCountingButton("b", {300, 0});
    engine().virtualPointer().Press(ui().ScreenPointOf(RectOf(a)));
    engine().RunFrames(1);
    // The press belongs to `a` and the release lands on `b`. A click needs both on the same
    // button, so neither listener runs, and `a` must still drop its pressed state.
    engine().virtualPointer().MoveTo(ui().ScreenPointOf(RectOf(b)));
    engine().RunFrames(1);
    engine().virtualPointer().Release();
    engine().RunFrames(2);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(a.isPressed());
}

TEST_F(UiSystemTest, LeavingAndComingBackBeforeTheReleaseStillClicks) {
    Button& a = AddCountingButton("a", {-300, 0});
    const Vector2 on = ui().ScreenPointOf(RectOf(a));
    engine().virtualPointer().Press(on);
    engine().RunFrames(1);
    engine().virtualPointer().MoveTo({1000, 1800});
    // This frame lets the UI see the pointer away from the button. The return and the release then
    // come with no frame between them, and the press must have survived the trip.
    engine().RunFrames(1);
    engine().virtualPointer().MoveTo(on);
    engine().virtualPointer().Release();
    engine().RunFrames(2);
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
}

TEST_F(UiSystemTest, TheTopmostGraphicDecidesWhoTakesThePress) {
    Button& under = AddCountingButton("under", {0, 0});
    ClickOn(RectOf(under));
    ASSERT_EQ(clicks, (std::vector<std::string>{"under"}));

    // A label on the button passes the press on to it.
    RectTransform& label = AddRect(under.gameObject(), "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    label.gameObject().AddComponent<Text>()->SetText("Next");
    // The label stretches over the button, so this point hits the Text first and the click has to
    // climb to the Button on its parent.
    ClickOn(label);
    EXPECT_EQ(clicks, (std::vector<std::string>{"under", "under"}));

    // A later sibling covering it takes the pointer; a plain picture takes it and does nothing.
    RectTransform& cover = AddRect(*bg_, "cover", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* coverImage = cover.gameObject().AddComponent<Image>();
    // The count stays at 2: the Image is hit first, and neither it nor its parent `bg_` has a
    // Button to take the click.
    ClickOn(RectOf(under));
    EXPECT_EQ(clicks.size(), 2u);

    // Not a raycast target: the pointer goes through.
    coverImage->SetRaycastTarget(false);
    ClickOn(RectOf(under));
    EXPECT_EQ(clicks.size(), 3u);

    // A button on top that is not interactable takes no click and still covers.
    coverImage->SetRaycastTarget(true);
    Button* coverButton = cover.gameObject().AddComponent<Button>();
    coverButton->SetInteractable(false);
    coverButton->onClick.AddListener([this] { clicks.push_back("cover"); });
    ClickOn(RectOf(under));
    EXPECT_EQ(clicks.size(), 3u);
    // SelectableAt reports the covering button although it is not interactable, which is why the
    // press does not fall through to `under`.
    EXPECT_EQ(ui().SelectableAt(ui().ScreenPointOf(RectOf(under))), coverButton);
}

TEST_F(UiSystemTest, NoClickWhenNotInteractableDisabledOrUnderAnInactiveObject) {
    Button& b = AddCountingButton("b", {0, 0});
    // Taken while the button is active, so the later clicks aim at the same place whatever state
    // the objects are in.
    const Vector2 at = ui().ScreenPointOf(RectOf(b));

    b.SetInteractable(false);
    ClickOn(RectOf(b));
    // Each blocking state is undone before the next one is set, so every ignored click has a
    // single cause.
    b.SetInteractable(true);
    b.SetEnabled(false);
    engine().virtualPointer().Click(at);
    engine().RunFrames(2);
    b.SetEnabled(true);
    bg_->SetActive(false);
    engine().virtualPointer().Click(at);
    engine().RunFrames(2);
    EXPECT_TRUE(clicks.empty());

    // The same button must work again afterwards; without this, a click that misses the button
    // would pass the check above too.
    bg_->SetActive(true);
    ClickOn(RectOf(b));
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
}

TEST_F(UiSystemTest, TurningNotInteractableWhileHeldCancelsTheClick) {
    Button& b = AddCountingButton("b", {0, 0});
    engine().virtualPointer().Press(ui().ScreenPointOf(RectOf(b)));
    engine().RunFrames(1);
    // The press was accepted while the button was interactable, so that state has to be looked at
    // again before the release counts as a click.
    b.SetInteractable(false);
    engine().virtualPointer().Release();
    engine().RunFrames(1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiSystemTest, AClickHandlerMayDestroyItsOwnWindow) {
    Button& b = AddControl<Button>(*bg_, "close_btn", {0, 0});
    // The handler destroys the button whose onClick is still running. After ClickOn both `b` and
    // `bg_` dangle, so the test looks the window up by name and uses neither again.
    b.onClick.AddListener([this] { Object::DestroyImmediate(bg_); });
    ClickOn(RectOf(b));
    EXPECT_EQ(canvasObject().transform().Find("bg"), nullptr);
    engine().RunFrames(2);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(UiSystemTest, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    Button& b = AddCountingButton("b", {0, 0});
    // Drops the counting listener, so `clicks` holds only what the listener below adds. The
    // throwing one is registered first: "second" appears only if an exception ends that one
    // listener and not the whole round.
    b.onClick.RemoveAllListeners();
    b.onClick.AddListener([] { throw std::runtime_error("handler failed"); });
    b.onClick.AddListener([this] { clicks.push_back("second"); });
    ClickOn(RectOf(b));
    EXPECT_EQ(clicks, (std::vector<std::string>{"second"}));
    ASSERT_EQ(Debug::ErrorCount(), 1);
    EXPECT_NE(Debug::CapturedTexts().back().find("handler failed"), std::string::npos);
}

TEST_F(UiSystemTest, PressedTintShowsOnlyWhileHeld) {
    Button& b = AddCountingButton("b", {0, 0});
    Image& image = *b.gameObject().GetComponent<Image>();
    EXPECT_EQ(image.tint(), b.normalColor());
    engine().virtualPointer().Press(ui().ScreenPointOf(RectOf(b)));
    engine().RunFrames(1);
    EXPECT_EQ(image.tint(), b.pressedColor());
    engine().virtualPointer().Release();
    engine().RunFrames(1);
    EXPECT_EQ(image.tint(), b.normalColor());
    // The disabled tint is expected at once, with no frame run in between.
    b.SetInteractable(false);
    EXPECT_EQ(image.tint(), b.disabledColor());
}

TEST_F(UiSystemTest, AHigherSortingOrderCanvasIsOnTop) {
    Button& low = AddCountingButton("low", {0, 0});
    GameObject* overlayGo = GameObject::Create("Overlay");
    overlayGo->AddComponent<Canvas>()->SetSortingOrder(5);
    overlayGo->AddComponent<RectTransform>();
    Button& high = AddControl<Button>(*overlayGo, "high", {0, 0});
    high.onClick.AddListener([this] { clicks.push_back("high"); });
    // Both buttons share the same point. With 10 against the overlay's 5 the fixture's canvas is
    // on top and "low" is clicked; with 0 against 5 the click goes to "high".
    canvas().SetSortingOrder(10);
    ClickOn(RectOf(low));
    canvas().SetSortingOrder(0);
    ClickOn(RectOf(low));
    EXPECT_EQ(clicks, (std::vector<std::string>{"low", "high"}));
}

TEST_F(UiSystemTest, TheDrawListIsBuiltOnlyWhenAsked) {
    Button& b = AddCountingButton("b", {0, 0});
    b.gameObject().GetComponent<Image>()->SetColor(Color::FromHex("#FF000080"));
    RectTransform& label = AddRect(b.gameObject(), "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Text* text = label.gameObject().AddComponent<Text>();
    text->SetText("Level 3");
    text->SetFontSize(40);
    text->SetAlignment(TextAnchor::MiddleCenter);
    engine().RunFrames(1);
    EXPECT_EQ(ui().drawList().size(), 0u) << "headless: nothing is built";

    engine().SetScreenSize(540, 960);
    ui().SetDrawEnabled(true);
    engine().RunFrames(1);
    const auto& cmds = ui().drawList().commands();
    ASSERT_EQ(cmds.size(), 2u);
    // The parent comes before its child: the button's picture is command 0 and the label command
    // 1. get_if gives null for another kind of command, so the asserts must pass before either
    // pointer is read.
    const auto* quad = std::get_if<UiDrawList::Quad>(&cmds[0]);
    const auto* run = std::get_if<UiDrawList::TextRun>(&cmds[1]);
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(quad->color, Color::FromHex("#FF000080"));
    // At half a pixel per unit, 100 x 50 pixels are 200 x 100 units. The middle is 220 + 50 = 270
    // and 455 + 25 = 480, the centre of the 540 x 960 screen.
    EXPECT_EQ(quad->rect, (Rect{220, 455, 100, 50}));
    EXPECT_EQ(run->text, "Level 3");
    EXPECT_FLOAT_EQ(run->fontSize, 20.0f) << "40 units at half a pixel per unit";
    EXPECT_EQ(run->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(run->rect, quad->rect);

    // The next frame changes the list, so `cmds`, `quad` and `run` are not used from here on. With
    // the Image off, only the label's text is left.
    b.gameObject().GetComponent<Image>()->SetEnabled(false);
    engine().RunFrames(1);
    EXPECT_EQ(ui().drawList().size(), 1u);
}
