/*
 * Checks that a slider keeps its value within 0 to 1, passes it on to its fill and reports
 * changes. The fixture puts a 400-unit slider in the middle of the canvas, spanning x 340..740,
 * with a fill nested in a full-size area. A value set by code or dragged by the pointer shows
 * either in the fill's right anchor or, for a filled image, in its fill amount.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/ui/Slider.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class SliderTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        RectTransform& rt = AddRect(canvasObject(), "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
        slider_ = rt.gameObject().AddComponent<Slider>();
        RectTransform& area = AddRect(rt.gameObject(), "Fill Area", {0, 0}, {1, 1}, {0, 0}, {0, 0});
        area.gameObject().AddComponent<Image>();
        fill_ = &AddRect(area.gameObject(), "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
        fill_->gameObject().AddComponent<Image>();
        slider_->SetFillRect(fill_);
        // Attached last, so the set-up itself leaves nothing in `heard`.
        slider_->onValueChanged.AddListener([this](float v) { heard.push_back(v); });
    }

    Slider* slider_ = nullptr;
    RectTransform* fill_ = nullptr;
    std::vector<float> heard;
};

}  // namespace

TEST_F(SliderTest, TheValueIsClampedToZeroToOne) {
    const struct {
        float in, out;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}, {1.0f, 1.0f}};
    // The order matters for the list below: the first five results each differ from the value
    // before, while the last 1.0 repeats the one infinity gave and so goes unheard.
    for (const auto& c : cases) {
        slider_->SetValue(c.in);
        EXPECT_EQ(slider_->value(), c.out) << c.in;
        EXPECT_EQ(fill_->anchorMax().x, c.out) << "the fill follows";
    }
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 0.0f, 1.0f, 0.0f, 1.0f})) << "only changes are heard";
}

TEST_F(SliderTest, TheFillCoversTheValuesShareOfTheArea) {
    slider_->SetValueWithoutNotify(0.33f);
    ui().Layout();
    // 0.33 of the 400 units is 132, growing from the slider's left edge at 340.
    EXPECT_NEAR(fill_->canvasRect().width, 132, 1e-3f);
    EXPECT_EQ(fill_->canvasRect().x, 340);
    EXPECT_TRUE(heard.empty());
}

TEST_F(SliderTest, AFilledImageFillGetsTheValueAsItsFillAmount) {
    Image* image = fill_->gameObject().GetComponent<Image>();
    image->SetType(Image::Type::Filled);
    // Full anchors are restored first, so that a later 1 shows the value went to the fill amount
    // and not to the anchors.
    fill_->SetAnchors({0, 0}, {1, 1});
    slider_->SetValue(0.6f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.6f);
    EXPECT_EQ(fill_->anchorMax().x, 1) << "anchors untouched";
}

TEST_F(SliderTest, ThePointerDragsTheValueUnlessNotInteractable) {
    engine().virtualPointer().Press({440, 960});  // a quarter across the 400-unit slider
    engine().RunFrames(1);
    EXPECT_FLOAT_EQ(slider_->value(), 0.25f);
    // Past the right end at 740, yet the held pointer keeps dragging and the value stops at 1.
    engine().virtualPointer().MoveTo({1000, 960});
    engine().RunFrames(1);
    EXPECT_FLOAT_EQ(slider_->value(), 1.0f);
    engine().virtualPointer().Release();
    engine().RunFrames(1);

    slider_->SetInteractable(false);
    // On a slider that reacts, this press would give (540 - 340) / 400 = 0.5.
    engine().virtualPointer().Press({540, 960});
    engine().RunFrames(2);
    EXPECT_FLOAT_EQ(slider_->value(), 1.0f);
}
