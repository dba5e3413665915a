#pragma once

#include <memory>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace platform {

/// A rectangle of colour, showing a picture when it has one (tinted by the colour).
class Image final : public Graphic {
    PLATFORM_COMPONENT(Image)

public:
    /// How the picture fills the rectangle.
    enum class Type {
        /// The whole picture stretched over the whole rectangle.
        Simple,
        /// Only the left `fillAmount` of the rectangle and of the picture (a progress bar).
        Filled,
    };

    /// The picture, or null for a plain colour.
    const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }
    /// How the picture fills the rectangle (Simple by default).
    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    /// Shown part for Type::Filled, 0..1 (clamped; NaN counts as 0).
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    /// Makes the rectangle the picture's size in pixels (one pixel per canvas unit). The anchors
    /// are joined at anchorMin first, so the size no longer follows the parent. Does nothing
    /// without a picture.
    void SetNativeSize();

    void AddDrawCommands(UiDrawList& list, const RectTransform& rt) const override;

private:
    std::shared_ptr<const Sprite> sprite_;
    Type type_ = Type::Simple;
    float fillAmount_ = 1.0f;
};

}  // namespace platform
