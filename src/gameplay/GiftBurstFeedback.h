#pragma once

#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

/// What the gift's burst throws besides its particles: on the gift's "boomEffect" child, whose
/// copy the burst switches on where the gift was, it flings chunks of the gift (skin and flesh)
/// that tumble and fall for `life` seconds, and sends a shower of coins to the counter.
/// Presentation only: the chunks have no colliders and no bodies, so nothing in play meets them.
class GiftBurstFeedback : public platform::Component {
    PLATFORM_COMPONENT(GiftBurstFeedback)

public:
    /// Chunks thrown.
    int pieces = 12;
    /// Coins sent to the counter.
    int coins = 14;
    /// Seconds the chunks fly.
    float life = 1.6f;
    /// Colours of the chunks: the skin, and every third one the flesh.
    platform::Color skinColor{1.0f, 0.7f, 0.24f, 1.0f};
    platform::Color fleshColor{1.0f, 0.85f, 0.5f, 1.0f};

    void OnEnable() override;
    void OnLateFrame() override;
    void OnDestroy() override;

    /// Chunks still flying.
    int chunksFlying() const { return static_cast<int>(chunks_.size()); }

private:
    struct Chunk {
        platform::Ref<platform::Transform> transform;
        platform::Vector3 velocity;
        platform::Vector3 spinAxis;
        float spin = 0.0f;
    };

    void Throw();

    std::vector<Chunk> chunks_;
    bool thrown_ = false;
};
