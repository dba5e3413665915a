#pragma once

#include "platform/render/Color.h"
#include "platform/render/RenderList.h"
#include "platform/scene/Component.h"

namespace platform {

/// The sun: light travelling along its transform's forward axis, plus the hemisphere ambient.
/// The first one enabled lights the scene; without one the renderer's default light is used.
class DirectionalLight : public Component {
    PLATFORM_COMPONENT(DirectionalLight)

public:
    /// Colour of the light.
    Color color = Light{}.color;
    /// Multiplies `color`.
    float intensity = Light{}.intensity;
    /// Ambient reaching surfaces that face up.
    Color skyAmbient = Light{}.skyAmbient;
    /// Ambient reaching surfaces that face down.
    Color groundAmbient = Light{}.groundAmbient;

    /// The light as the renderer takes it (direction from the transform's forward).
    Light ToLight() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
