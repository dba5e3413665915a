/*
 * Adds a configured Image or Text to an object the caller supplies, and loads sprites for such
 * images. LoadSprite gives null on failure and Picture accepts null, so the result of one can go
 * straight into the other.
 */
#include "ui/UiDecor.h"

#include "platform/content/ContentStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Guard.h"
#include "platform/ui/TextAnchor.h"

platform::Image& UiDecor::Picture(platform::RectTransform& rect, const platform::Color& color,
                                  std::shared_ptr<const platform::Sprite> sprite) {
    platform::Image* image = rect.gameObject().AddComponent<platform::Image>();
    image->SetColor(color);
    image->SetRaycastTarget(false);
    if (sprite) image->SetSprite(std::move(sprite));
    return *image;
}

platform::Text& UiDecor::Caption(platform::RectTransform& rect, int size, const platform::Color& color) {
    platform::Text* text = rect.gameObject().AddComponent<platform::Text>();
    text->SetFontSize(size);
    text->SetBold(true);
    text->SetAlignment(platform::TextAnchor::MiddleCenter);
    text->SetColor(color);
    text->SetRaycastTarget(false);
    return *text;
}

std::shared_ptr<const platform::Sprite> UiDecor::LoadSprite(const std::string& key) {
    std::shared_ptr<const platform::Sprite> sprite;
    // An exception inside the lambda leaves the sprite unassigned, so the null it started with is
    // returned.
    platform::RunGuarded([&] { sprite = platform::ContentStore::Current().LoadSprite(key); });
    return sprite;
}
