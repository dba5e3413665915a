#pragma once

#include <cstdint>

#include "platform/async/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

class FruitSliceable;

/// The thrown state of a fruit, added by the thrower at the throw: the fruit cannot be cut
/// for 0.3 s of real time from its start hook, so the sword that triggered the throw does not
/// cut it in the thrower's hand. Pieces of a cut carry it too and get the same grace period.
class Fruit final : public platform::Component {
    PLATFORM_COMPONENT(Fruit)

public:
    /// The target the fruit was thrown at (read by nothing).
    platform::Ref<platform::Transform> targetTransform;
    /// Only while true does a sword contact cut the fruit.
    bool canSlice = false;

    /// Makes the fruit uncuttable for good: the contact that starts its cut calls it, so a stroke
    /// that touches the fruit again before its pieces exist pays nothing, and a grace period
    /// that is still running does not make it cuttable again.
    void EndCuts();

    /// Starts the grace period: uncuttable now, cuttable 0.3 s of real time later.
    void OnStart() override;
    /// Adds the frame's real time to `seenSeconds` while the fruit is inside the main camera's view.
    void OnFrame() override;

    /// Real seconds the fruit has spent inside the main camera's view since its throw.
    float seenSeconds() const { return seen_; }

private:
    friend class FruitSliceable;

    void EnableCanSlice();
    static platform::Task EnableCanSliceRoutine(platform::Ref<Fruit> self, uint32_t cutsEnded);

    float seen_ = 0.0f;
    uint32_t cutsEnded_ = 0;  // counts EndCuts calls; a grace period started before one ends without effect
};
