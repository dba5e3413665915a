/*
 * Derives the whole display from one start time and one duration. Open records both and shows the
 * panel, left() turns the elapsed real time into a fraction, and OnFrame uses that fraction for
 * the bar's length and colour. Reaching zero does not hide the bar; only Close does.
 */
#include "ui/GiftWindowBar.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "ui/UiDecor.h"

using platform::Color;
using platform::Image;
using platform::RectTransform;

namespace {

constexpr platform::Vector2 kPanel{560.0f, 150.0f};
constexpr platform::Vector2 kBar{520.0f, 46.0f};
constexpr Color kFull = Color::FromBytes(0x5C, 0xD6, 0x3A);
constexpr Color kHalf = Color::FromBytes(0xFF, 0xC8, 0x2E);
constexpr Color kEmpty = Color::FromBytes(0xFF, 0x4D, 0x2E);

}  // namespace

GiftWindowBar* GiftWindowBar::Find() { return platform::GameObject::FindObjectOfType<GiftWindowBar>(); }

void GiftWindowBar::OnCreate() {
    const std::shared_ptr<const platform::Sprite> pill = UiDecor::LoadSprite("ui/pill");
    RectTransform& panel = RectTransform::Create(transform(), "gift_window", {0.5f, 1}, {0.5f, 1}, {0, -300}, kPanel);
    RectTransform& caption = RectTransform::Create(panel.transform(), "caption", {0, 1}, {1, 1}, {0, -40}, {0, 80});
    UiDecor::Caption(caption, 60, Color::White()).SetText("SLICE IT!");
    RectTransform& track = RectTransform::Create(panel.transform(), "track", {0.5f, 0}, {0.5f, 0}, {0, 34}, kBar);
    UiDecor::Picture(track, Color::FromBytes(0x2A, 0x1A, 0x10, 0xB0), pill);
    // Stretched anchors with a delta of -10 make the fill smaller than its track, 510 by 36 inside
    // 520 by 46, which leaves a rim visible.
    RectTransform& fill = RectTransform::Create(track.transform(), "fill", {0, 0}, {1, 1}, {}, {-10, -10});
    Image& bar = UiDecor::Picture(fill, kFull, pill);
    bar.SetType(Image::Type::Filled);
    panel_ = &panel;
    fill_ = &bar;
    panel.gameObject().SetActive(false);
}

void GiftWindowBar::Open(float seconds) {
    // The floor keeps left() from dividing by zero when the duration is zero or negative.
    seconds_ = std::max(seconds, 1e-3f);
    openedAt_ = platform::Time::realtimeSinceStartupAsDouble();
    shown_ = true;
    if (RectTransform* panel = panel_.get()) panel->gameObject().SetActive(true);
    // Refreshes at once, so a reopened bar does not show the previous window's last length and
    // colour.
    OnFrame();
}

void GiftWindowBar::Close() {
    shown_ = false;
    if (RectTransform* panel = panel_.get()) panel->gameObject().SetActive(false);
}

float GiftWindowBar::left() const {
    if (!shown_) return 0.0f;
    const double gone = platform::Time::realtimeSinceStartupAsDouble() - openedAt_;
    return std::clamp(1.0f - static_cast<float>(gone) / seconds_, 0.0f, 1.0f);
}

void GiftWindowBar::OnFrame() {
    if (!shown_) return;
    const float k = left();
    if (Image* fill = fill_.get()) {
        fill->SetFillAmount(k);
        // Two blends meet at the yellow of 0.5, so the colour has no jump: 0.75 is midway between
        // green and yellow, 0.25 midway between yellow and red.
        fill->SetColor(k > 0.5f ? Color::Lerp(kHalf, kFull, (k - 0.5f) * 2.0f) : Color::Lerp(kEmpty, kHalf, k * 2.0f));
    }
}
