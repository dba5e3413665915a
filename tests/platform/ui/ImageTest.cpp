/*
 * Checks the size, drawing and colours of an `Image` on a 1080 by 1920 canvas, by reading the
 * laid-out rectangles and the draw list. The last test drives the colour of both an image and a
 * text through a `TweenAnimation`. Layout results are read after `Layout()` or a frame, since
 * setters alone do not move the rectangles being checked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class ImageTest : public UiFixture {
protected:
    // Carries just a key and a pixel size, which is all these tests read from a sprite.
    std::shared_ptr<const Sprite> Icon(int w, int h) {
        auto s = std::make_shared<Sprite>();
        s->key = "icons/trail3";
        s->width = w;
        s->height = h;
        return s;
    }
};

}  // namespace

TEST_F(ImageTest, SetNativeSizeTakesThePicturesPixelSize) {
    RectTransform& rt = AddRect(canvasObject(), "item", {0.2f, 0.1f}, {0.8f, 0.9f}, {30, 40}, {-10, -10});
    Image* image = rt.gameObject().AddComponent<Image>();
    image->SetNativeSize();
    EXPECT_EQ(rt.sizeDelta(), (Vector2{-10, -10})) << "no picture: nothing changes";

    image->SetSprite(Icon(64, 32));
    image->SetNativeSize();
    // The anchors must collapse to one point, because with spread anchors `sizeDelta` is added to
    // the stretched size instead of being the size.
    EXPECT_EQ(rt.anchorMax(), rt.anchorMin());
    EXPECT_EQ(rt.sizeDelta(), (Vector2{64, 32}));
    EXPECT_EQ(rt.anchoredPosition(), (Vector2{30, 40}));
    ui().Layout();
    // The anchor is at 0.2 * 1080 = 216 and 0.1 * 1920 = 192. The position is added, and half the
    // size is taken off for the centred pivot.
    EXPECT_EQ(rt.canvasRect(), (Rect{216 + 30 - 32, 192 + 40 - 16, 64, 32}));

    engine().SetScreenSize(540, 960);
    ui().Layout();
    EXPECT_EQ(rt.screenRect().size(), (Vector2{32, 16})) << "canvas units, scaled to the screen";
}

TEST_F(ImageTest, AFilledImageDrawsTheLeftPartOfItsPicture) {
    RectTransform& rt = AddRect(canvasObject(), "bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
    Image* image = rt.gameObject().AddComponent<Image>();
    image->SetSprite(Icon(200, 20));
    image->SetType(Image::Type::Filled);
    image->SetFillAmount(0.25f);
    ui().SetDrawEnabled(true);
    engine().RunFrames(1);
    ASSERT_EQ(ui().drawList().size(), 1u);
    const auto& q = std::get<UiDrawList::Quad>(ui().drawList().commands()[0]);
    // The full bar is 400 wide around x = 540, so it starts at 340. A quarter fill keeps that left
    // edge and cuts both width and texture range to 0.25.
    EXPECT_EQ(q.rect, (Rect{340, 940, 100, 40}));
    EXPECT_EQ(q.uv, (Rect{0, 0, 0.25f, 1}));
    EXPECT_EQ(q.sprite->key, "icons/trail3");

    image->SetFillAmount(0);
    engine().RunFrames(1);
    // An empty fill adds no quad at all, not one of zero width.
    EXPECT_EQ(ui().drawList().size(), 0u);
    // Amounts above 1 are clamped when set.
    image->SetFillAmount(7);
    EXPECT_EQ(image->fillAmount(), 1);
}

TEST_F(ImageTest, TheDrawnColourIsTheColourTimesTheTint) {
    RectTransform& rt = AddRect(canvasObject(), "img");
    Image* image = rt.gameObject().AddComponent<Image>();
    image->SetColor(Color{1, 0.5f, 0.25f, 1});
    image->SetTint(Color{0.5f, 0.5f, 1, 0.5f});
    EXPECT_EQ(image->drawnColor(), (Color{0.5f, 0.25f, 0.25f, 0.5f}));
}

// A window's dimmed backdrop and captions fade with a TweenAnimation: pictures and texts both
// take the colour and alpha kinds.
TEST_F(ImageTest, AnAlphaTweenFadesPicturesAndTexts) {
    RectTransform& a = AddRect(canvasObject(), "backdrop");
    RectTransform& b = AddRect(canvasObject(), "caption");
    Graphic* graphics[] = {a.gameObject().AddComponent<Image>(), b.gameObject().AddComponent<Text>()};
    for (Graphic* g : graphics) {
        g->SetColor(Color{0.2f, 0.4f, 0.6f, 1});
        auto* fade = g->gameObject().AddComponent<TweenAnimation>();
        fade->kind = TweenAnimation::Kind::Alpha;
        // The alpha kind uses just the fourth component, so the zeros in the others must not reach
        // the colour.
        fade->from = {0, 0, 0, 0};
        fade->to = {0, 0, 0, 0.8f};
        fade->duration = 0.5f;
        fade->ease = Ease::Linear;
        fade->Restart();
    }
    engine().RunFor(0.25f);
    for (Graphic* g : graphics) {
        // Half of the 0.5 s is over, so linear easing gives half of 0.8.
        EXPECT_NEAR(g->color().a, 0.4f, 1e-3) << g->gameObject().name();
        EXPECT_EQ(g->color().b, 0.6f) << "only the alpha changes";
    }
    // Goes 0.05 s past the end, where the alpha must stay at its final value.
    engine().RunFor(0.3f);
    for (Graphic* g : graphics) EXPECT_NEAR(g->color().a, 0.8f, 1e-4);
}
