#pragma once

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

    /// Starts the grace period: uncuttable now, cuttable 0.3 s of real time later.
    void OnStart() override;
    /// Adds the frame's real time to `seenSeconds` while the fruit is inside the main camera's view.
    void OnFrame() override;

    /// Real seconds the fruit has spent inside the main camera's view since its throw.
    float seenSeconds() const { return seen_; }

private:
    friend class FruitSliceable;

    void EnableCanSlice();
    static platform::Task EnableCanSliceRoutine(platform::Ref<Fruit> self);

    float seen_ = 0.0f;
};
