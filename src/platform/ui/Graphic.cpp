/*
 * Combines colour with tint and has the object's RectTransform, if any, refresh its links on
 * enable and disable.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

Color Graphic::drawnColor() const {
    // Alpha multiplies too: 0.5 under a tint of 0.5 draws at 0.25.
    return Color{color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
}

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Graphic::OnEnable() {
    if (RectTransform* rt = rectTransform()) rt->RefreshLinks();
}

void Graphic::OnDisable() {
    if (RectTransform* rt = rectTransform()) rt->RefreshLinks(this);
}

}  // namespace platform
