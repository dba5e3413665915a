/*
 * Shows short-lived captions and animates them by hand. ShowAt converts a world point to a canvas
 * point and passes it to Show, which builds the objects and appends a record to popups_. OnFrame
 * then ages each record, derives position, scale and opacity from that age, and removes the record
 * at the end of its life.
 */
#include "ui/PopupLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "ui/UiDecor.h"

using platform::Color;
using platform::RectTransform;
using platform::Text;
using platform::Vector2;

namespace {

constexpr Vector2 kBox{420.0f, 140.0f};
constexpr Vector2 kShadowOffset{5.0f, -6.0f};
constexpr float kPopSeconds = 0.14f;
constexpr Color kShadow = Color::FromBytes(0x4A, 0x1E, 0x0C, 0xC0);

// The caption's scale: it springs from small past full size and settles.
float PopScale(float age) {
    if (age >= kPopSeconds * 2.0f) return 1.0f;
    // Grows from 0.55 at age 0 to 1.2 at 0.14 s, then shrinks back to 1 at 0.28 s; at 0.07 s the
    // scale is 0.875.
    if (age < kPopSeconds) return 0.55f + 0.65f * (age / kPopSeconds);
    return 1.2f - 0.2f * ((age - kPopSeconds) / kPopSeconds);
}

}  // namespace

PopupLayer* PopupLayer::Find() { return platform::GameObject::FindObjectOfType<PopupLayer>(); }

void PopupLayer::ShowAt(const platform::Vector3& world, const std::string& caption, const Color& color) {
    const platform::Canvas* canvas = gameObject().GetComponentInParent<platform::Canvas>();
    Vector2 at;
    if (canvas && canvas->WorldToCanvasPoint(world, at)) Show(at, caption, color);
}

void PopupLayer::Show(Vector2 canvasPoint, const std::string& caption, const Color& color) {
    RectTransform& rect = RectTransform::Create(transform(), "popup", {0, 0}, {0, 0}, canvasPoint, kBox);
    RectTransform& under = RectTransform::Create(rect.transform(), "shadow", {0, 0}, {1, 1}, kShadowOffset, {});
    Popup popup;
    popup.rect = &rect;
    popup.shadow = &UiDecor::Caption(under, fontSize, kShadow);
    popup.text = &UiDecor::Caption(rect, fontSize, color);
    popup.from = canvasPoint;
    popup.color = color;
    popup.shadow->SetText(caption);
    popup.text->SetText(caption);
    // Scaled at once, so the caption does not start at full size before OnFrame first reaches it.
    rect.transform().SetLocalScale({PopScale(0.0f), PopScale(0.0f), 1.0f});
    popups_.push_back(popup);
}

const Text* PopupLayer::newest() const { return popups_.empty() ? nullptr : popups_.back().text.get(); }

void PopupLayer::OnFrame() {
    const float dt = platform::Time::unscaledDeltaTime();
    for (size_t i = 0; i < popups_.size();) {
        Popup& p = popups_[i];
        p.age += dt;
        RectTransform* rect = p.rect.get();
        // Drops the record if its object was destroyed elsewhere. The age test also keeps t below
        // 1 and a life of 0 out of the division below.
        if (!rect || p.age >= life) {
            if (rect) platform::Object::Destroy(&rect->gameObject());
            // The erase moves the next caption into slot i, so i stays put here and advances only
            // past a caption that is kept.
            popups_.erase(popups_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float t = p.age / life;
        // Cubic ease-out, fast at first and slowing towards the top: at half its life a caption
        // has covered 1 - 0.125 = 0.875 of its rise, about 131 of 150 units.
        const float up = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
        rect->SetAnchoredPosition({p.from.x, p.from.y + rise * up});
        const float s = PopScale(p.age);
        rect->transform().SetLocalScale({s, s, 1.0f});
        // Full strength for the first half, then fading out.
        const float alpha = t < 0.5f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.5f) * 2.0f);
        if (Text* text = p.text.get()) text->SetColor(p.color.WithAlpha(p.color.a * alpha));
        if (Text* shadow = p.shadow.get()) shadow->SetColor(kShadow.WithAlpha(kShadow.a * alpha));
        ++i;
    }
}
