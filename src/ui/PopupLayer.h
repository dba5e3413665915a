#pragma once

#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

/// Short captions that pop up where something happened in the world ("+30" over a cut fruit),
/// rise and fade. It sits on a full-screen object under the Canvas; each caption is a child with
/// a dark shadow under a bright text (one font, so all captions share a draw). Captions run in
/// real time, so slow motion does not hold them on screen.
class PopupLayer : public platform::Component {
    PLATFORM_COMPONENT(PopupLayer)

public:
    /// Real seconds a caption lives.
    float life = 0.8f;
    /// Canvas units a caption rises over its life.
    float rise = 150.0f;
    /// Em size of the captions in canvas units.
    int fontSize = 76;

    /// The layer of the current scene, or null.
    static PopupLayer* Find();
    /// Pops `caption` up over the world point `world`, seen by the main camera; nothing when the
    /// point is off the picture (no main camera, no Canvas above the layer, behind the camera).
    void ShowAt(const platform::Vector3& world, const std::string& caption, const platform::Color& color);
    /// Pops `caption` up at `canvasPoint` (canvas units from the lower-left corner).
    void Show(platform::Vector2 canvasPoint, const std::string& caption, const platform::Color& color);

    /// Captions on screen.
    int count() const { return static_cast<int>(popups_.size()); }
    /// The text of the newest caption, or null.
    const platform::Text* newest() const;

    void OnFrame() override;

private:
    struct Popup {
        platform::Ref<platform::RectTransform> rect;
        platform::Ref<platform::Text> text;
        platform::Ref<platform::Text> shadow;
        platform::Vector2 from;
        platform::Color color;
        float age = 0.0f;
    };

    std::vector<Popup> popups_;
};
