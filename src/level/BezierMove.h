#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

/// Flies its object along a quadratic Bézier curve toward `End`, re-aiming every frame: each
/// step moves to a sample of a curve that starts where the object is now, so the flight follows
/// a moving target and bends a little sideways and up or down by a random offset.
class BezierMove final : public platform::Component {
    PLATFORM_COMPONENT(BezierMove)

public:
    /// The target the object flies to.
    platform::Ref<platform::Transform> End;
    /// Seconds per step.
    float speed = 0.01f;

    /// Sets IsFind to true again (nothing in the game calls it).
    void Stop() { IsFind = true; }

    void OnStart() override;
    void OnFrame() override;

    /// The curve's control point (for tests).
    const platform::Vector3& controlPoint() const { return Move; }
    /// Index of the current step's sample.
    int32_t stepIndex() const { return i; }
    /// True while stepping goes on.
    bool stepping() const { return IsFind; }
    /// The samples of the current frame.
    const std::vector<platform::Vector3>& samples() const;

private:
    void Bezier_Creat();
    void Bezier_Move();
    // The k-th sample of the current frame's curve.
    platform::Vector3 Sample(int32_t k) const;

    platform::Vector3 Move;
    // The current frame's curve: its ends and control point. A step reads one sample of it, so
    // the 99 samples are only written out when someone asks for them all.
    platform::Vector3 from_, through_, to_;
    bool sampled_ = false;
    mutable std::vector<platform::Vector3> line;
    mutable bool lineFilled_ = false;
    int32_t i = 0;
    bool IsFind = true;
    float time = 0.0f;
    platform::Vector3 offset;
};
