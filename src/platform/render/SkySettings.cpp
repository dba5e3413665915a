/*
 * Copies the component's colours and fog range into a Sky and lists the component in the registry
 * while enabled.
 */
#include "platform/render/SkySettings.h"

#include "platform/render/RenderRegistry.h"

namespace platform {

Sky SkySettings::ToSky() const {
    Sky s;
    s.top = top;
    s.horizon = horizon;
    s.bottom = bottom;
    s.fogStart = fogStart;
    s.fogEnd = fogEnd;
    return s;
}

void SkySettings::OnEnable() { RenderRegistry::Add(RenderRegistry::Get().skies, this); }

void SkySettings::OnDisable() {
    // Nothing needs removing when no registry exists.
    if (RenderRegistry* r = RenderRegistry::Find()) RenderRegistry::Remove(r->skies, this);
}

}  // namespace platform
