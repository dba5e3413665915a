#pragma once

#include "platform/physics/Collider.h"
#include "platform/render/Animator.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

/// An enemy figure that holds one random fruit and throws it at the player. When the sword is
/// in its trigger zone during a run it plays "throw" and, 0.8 s of scaled time later, lets the
/// fruit fly a homing path at the player; 3 s of real time after the throw the figure vanishes
/// in a puff (a copy of its child "particle"). It throws once, and only while the fruit in its
/// hand is well ahead of the main camera and inside its view.
///
/// The look of the throw: "throw" also starts on the throwing arm's animator, when there is one.
/// At the release both animators stop, so the figure is at rest and the fruit leaves from the
/// hand's resting place whatever the frame rate, and both play "release" (the follow-through).
class FruitBorner : public platform::Component {
    PLATFORM_COMPONENT(FruitBorner)

public:
    /// The hand: the held fruit hangs here at local position zero.
    platform::Ref<platform::Transform> bornTransform;
    /// The animator of the arm that throws (optional, for the look only).
    platform::Ref<platform::Animator> throwingArm;

    /// Finds the animator, takes a fruit in hand and plays "eat".
    void OnStart() override;
    /// Throws when the run is on, `other` is the sword and the hand still holds a fruit.
    void OnTriggerStay(platform::Collider& other) override;

    /// The fruit in the hand, or null once thrown (for tests).
    platform::Transform* heldFruit() const { return currentFruit.get(); }

private:
    bool HandInView() const;
    void GetAFruitToHand();
    void Throw(platform::Ref<platform::Transform> target);

    platform::Ref<platform::Transform> currentFruit;
    platform::Ref<platform::Animator> animator;
};
