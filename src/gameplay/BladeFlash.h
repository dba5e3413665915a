#pragma once

#include <utility>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

/// A brief flash along the blade when it cuts: the glow of the sword's shown models rises to
/// `color` and fades back to their own within `duration` seconds of real time. It sits on the
/// sword's root and lights whichever trail variant is shown.
class BladeFlash : public platform::Component {
    PLATFORM_COMPONENT(BladeFlash)

public:
    /// Real seconds of a flash.
    float duration = 0.16f;
    /// Glow added at the flash's peak.
    platform::Color color{0.5f, 0.47f, 0.38f, 0.0f};

    /// Starts a flash (again from the peak if one is running).
    void Flash();
    /// Flashes every shown sword.
    static void FlashAll();

    /// How strong the flash is now, 0..1.
    float level() const;

    void OnLateFrame() override;
    void OnDisable() override;

private:
    void Restore();

    std::vector<std::pair<platform::Ref<platform::MeshRenderer>, platform::Color>> lit_;
    float age_ = 1e9f;
};
