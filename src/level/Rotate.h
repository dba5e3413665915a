#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

/// Spins its object about the vertical axis at 100 degrees per second of scaled time, keeping
/// its tilt about x and z.
class Rotate : public platform::Component {
    PLATFORM_COMPONENT(Rotate)

public:
    /// The world euler angles it writes.
    platform::Vector3 angle;

    void OnStart() override;
    void OnFrame() override;

private:
    // The turns about x and z for the tilt they were worked out from; only the spin changes
    // from frame to frame.
    platform::Quaternion tiltX_, tiltZ_;
    float tiltFromX_ = 0.0f, tiltFromZ_ = 0.0f;
    bool tiltKnown_ = false;
};
