#pragma once

#include "platform/render/Color.h"
#include "platform/render/RenderList.h"
#include "platform/scene/Component.h"

namespace platform {

/// The background gradient and the distance fog. The first one enabled sets the sky; without
/// one the renderer's default sky is used.
class SkySettings : public Component {
    PLATFORM_COMPONENT(SkySettings)

public:
    /// Colour straight up.
    Color top = Sky{}.top;
    /// Colour at the horizon; also the fog colour.
    Color horizon = Sky{}.horizon;
    /// Colour straight down.
    Color bottom = Sky{}.bottom;
    /// Fog starts at this distance from the camera and is full at fogEnd; no fog when
    /// fogEnd <= fogStart.
    float fogStart = Sky{}.fogStart;
    float fogEnd = Sky{}.fogEnd;

    /// The sky as the renderer takes it.
    Sky ToSky() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
