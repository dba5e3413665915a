/*
 * Turns an image into at most one quad for the draw list, combining its colour, sprite and filled
 * part with the placement and clip that the RectTransform holds from the last layout pass.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"

namespace platform {

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite_ || !rt) return;
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({static_cast<float>(sprite_->width), static_cast<float>(sprite_->height)});
}

void Image::AddDrawCommands(UiDrawList& list, const RectTransform& rt) const {
    UiDrawList::Quad q;
    q.color = drawnColor();
    if (q.color.a <= 0.0f) return;
    Rect local = rt.rect();
    if (sprite_) q.uv = sprite_->uv;
    if (type_ == Type::Filled) {
        if (fillAmount_ <= 0.0f) return;
        // Rectangle and uv shrink by one factor from their left edges, so the picture is cut, not
        // squeezed: at 0.25 a 200 unit wide image draws 50 units showing its left quarter.
        local.width *= fillAmount_;
        q.uv.width *= fillAmount_;
        q.fillAmount = fillAmount_;
    }
    rt.ScreenBoxOf(local, q.corners, q.rect, q.rotation);
    q.sprite = sprite_;
    q.clipped = rt.hasClip();
    q.clip = rt.clipRect();
    list.Add(std::move(q));
}

}  // namespace platform
