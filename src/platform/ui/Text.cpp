/*
 * Turns a text into one run for the draw list, or none when the string is empty or the drawn
 * colour is fully transparent.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"

namespace platform {

void Text::AddDrawCommands(UiDrawList& list, const RectTransform& rt) const {
    if (text_.empty()) return;
    UiDrawList::TextRun t;
    t.color = drawnColor();
    if (t.color.a <= 0.0f) return;
    rt.ScreenBoxOf(rt.rect(), t.corners, t.rect, t.rotation);
    // Only the vertical axis sets the font size: with c = 0 and d = 2, size 32 becomes 64 pixels.
    const Affine2D& m = rt.localToScreen();
    // Pixels per canvas unit along the rectangle's own vertical axis.
    t.fontSize = static_cast<float>(fontSize_) * std::sqrt(m.c * m.c + m.d * m.d);
    t.text = text_;
    t.alignment = alignment_;
    t.wrap = wrap_;
    t.bold = bold_;
    t.clipped = rt.hasClip();
    t.clip = rt.clipRect();
    list.Add(std::move(t));
}

}  // namespace platform
