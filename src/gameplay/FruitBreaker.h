#pragma once

#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"

/// A trigger that ends the run: a whole fruit (`full`, with or without its "fruit" tag) reaching
/// it shakes the camera, is destroyed and `lose` is broadcast. Pieces of cut fruit and anything
/// else pass.
class FruitBreaker : public platform::Component {
    PLATFORM_COMPONENT(FruitBreaker)

public:
    /// Ends the run when `other` is a whole fruit.
    void OnTriggerEnter(platform::Collider& other) override;
};
