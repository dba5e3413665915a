/*
 * Lists the light in the render registry while it is enabled, and packs its settings with its
 * transform's forward axis into a Light.
 */
#include "platform/render/DirectionalLight.h"

#include "platform/render/RenderRegistry.h"
#include "platform/scene/Transform.h"

namespace platform {

Light DirectionalLight::ToLight() const {
    Light l;
    l.direction = transform().forward();
    l.color = color;
    l.intensity = intensity;
    l.skyAmbient = skyAmbient;
    l.groundAmbient = groundAmbient;
    return l;
}

void DirectionalLight::OnEnable() { RenderRegistry::Add(RenderRegistry::Get().lights, this); }

void DirectionalLight::OnDisable() {
    // Find can come back null, and then there is no list to leave.
    if (RenderRegistry* r = RenderRegistry::Find()) RenderRegistry::Remove(r->lights, this);
}

}  // namespace platform
