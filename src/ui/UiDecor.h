#pragma once

#include <memory>
#include <string>

#include "platform/render/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

/// Builders for the pictures and captions the game's own screens draw in code (not from a
/// window template). They never catch the pointer, so a press on them reaches the button under
/// them, or nothing.
class UiDecor {
public:
    /// An Image on `rect`'s object in `color`, showing `sprite` when there is one.
    static platform::Image& Picture(platform::RectTransform& rect, const platform::Color& color,
                                    std::shared_ptr<const platform::Sprite> sprite = nullptr);
    /// A bold Text of `size` in `color` on `rect`'s object, centred in it.
    static platform::Text& Caption(platform::RectTransform& rect, int size, const platform::Color& color);
    /// The content store's sprite `key`, or null when it cannot be loaded (the error is logged;
    /// a picture without its sprite still draws, as a plain rectangle of its colour).
    static std::shared_ptr<const platform::Sprite> LoadSprite(const std::string& key);
};
