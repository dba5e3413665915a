#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Image.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class ImageTest : public UiFixture {
protected:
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
    EXPECT_EQ(rt.anchorMax(), rt.anchorMin());
    EXPECT_EQ(rt.sizeDelta(), (Vector2{64, 32}));
    EXPECT_EQ(rt.anchoredPosition(), (Vector2{30, 40}));
    ui().Layout();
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
    EXPECT_EQ(q.rect, (Rect{340, 940, 100, 40}));
    EXPECT_EQ(q.uv, (Rect{0, 0, 0.25f, 1}));
    EXPECT_EQ(q.sprite->key, "icons/trail3");

    image->SetFillAmount(0);
    engine().RunFrames(1);
    EXPECT_EQ(ui().drawList().size(), 0u);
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
