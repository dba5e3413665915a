/*
 * Checks that decorative pictures and captions never take a press away from a control beneath
 * them, and that a picture whose sprite cannot be found is still drawn in its colour.
 */
#include <gtest/gtest.h>

#include "platform/log/Debug.h"
#include "platform/ui/Button.h"
#include "support/UiFixture.h"
#include "ui/UiDecor.h"

using namespace platform;

namespace {

class UiDecorTest : public UiFixture {};

}  // namespace

// Decor drawn over a button (a later sibling, not its child), picture or caption, lets the press
// through to the button.
TEST_F(UiDecorTest, APressOnDecorReachesTheButtonUnderIt) {
    for (bool caption : {false, true}) {
        Button& button = AddControl<Button>(canvasObject(), "button", {0, 0}, {400, 200});
        int clicks = 0;
        button.onClick.AddListener([&clicks] { ++clicks; });
        RectTransform& over = AddRect(canvasObject(), "decor", {0, 0}, {1, 1}, {}, {});
        if (caption) {
            UiDecor::Caption(over, 40, Color::White()).SetText("GO");
        } else {
            UiDecor::Picture(over, Color::White());
        }
        // The click is aimed at the decor and not at the button, so a count of 1 means the press
        // passed through.
        ClickOn(over);
        EXPECT_EQ(clicks, 1) << (caption ? "caption" : "picture");
        // The listener refers to this pass's counter, so the button must go before that variable
        // does.
        Object::DestroyImmediate(&button.gameObject());
        Object::DestroyImmediate(&over.gameObject());
    }
}

TEST_F(UiDecorTest, AMissingSpriteIsLoggedAndThePictureDrawsPlain) {
    Debug::ClearCapture();
    RectTransform& rect = AddRect(canvasObject(), "plain");
    Image& image = UiDecor::Picture(rect, Color::FromHex("#F5B400"), UiDecor::LoadSprite("ui/no_such_picture"));
    EXPECT_EQ(image.sprite(), nullptr);
    EXPECT_EQ(image.color(), Color::FromHex("#F5B400"));
    // Exactly one error: the load reports it, and drawing without a sprite adds none.
    EXPECT_EQ(Debug::ErrorCount(), 1);
}
