#pragma once

#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"

/// On the player's "gift_collider": meeting the gift (tag "gift") halts the player where it is
/// and pulls the gift in front of the player in 1 s.
class GiftCollider : public platform::Component {
    PLATFORM_COMPONENT(GiftCollider)

public:
    /// Halts the player and pulls `other` in front of it when `other` is the gift.
    void OnTriggerEnter(platform::Collider& other) override;
};
