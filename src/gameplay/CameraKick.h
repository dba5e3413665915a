#pragma once

#include "platform/scene/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

/// A small jolt of the picture when a fruit is cut: the main camera's look-only offset
/// (Camera::viewOffset, viewRoll) dips and rolls a little and springs back, in real time. The
/// camera's transform is never touched, so the shakes of the breaker and of the gift, which
/// shake the transform, run as they always do, and aiming is unchanged.
class CameraKick : public platform::Component {
    PLATFORM_COMPONENT(CameraKick)

public:
    /// Real seconds a kick lasts.
    float duration = 0.18f;
    /// Degrees of roll at full strength.
    float roll = 1.4f;

    /// Kicks the camera this component sits on; `strength` is the dip in world units.
    void Kick(float strength);
    /// Kicks the main camera when it carries a CameraKick; otherwise nothing.
    static void KickMain(float strength);

    /// True while a kick is running.
    bool kicking() const { return age_ < duration; }

    void OnCreate() override;
    void OnLateFrame() override;
    void OnDisable() override;

private:
    void Apply(float amount);

    platform::Ref<platform::Camera> camera_;
    float age_ = 1e9f;
    float strength_ = 0.0f;
    float side_ = 1.0f;
};
