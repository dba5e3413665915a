#pragma once

#include <cstdint>
#include <functional>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace platform {

/// A world-space cutting plane: the points x with Dot(normal, x) + distance == 0.
struct WorldSlicePlane {
    /// Unit normal; the positive side is where Dot(normal, x) + distance > 0.
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
};

/// The two pieces of an asynchronous cut, either empty when the plane missed that side.
struct SlicedPieces {
    /// The piece on the side where Dot(normal, x) + distance < 0.
    Ref<GameObject> negative;
    /// The piece on the side where Dot(normal, x) + distance > 0.
    Ref<GameObject> positive;
};

/// Cuts its object's mesh along a plane off the main thread and reports the two pieces on the
/// main thread in a later frame.
///
/// Each piece is a new object made from the sliced one: its components copied (so game
/// components and the rigid body come along), the new mesh, a collider fitted to that mesh,
/// the same world pose. The sliced object itself is destroyed. A sliced object destroyed
/// before the result arrives gets no callback. Without worker threads the cut runs on the main
/// thread in the next frame.
class AsyncSliceable : public Component {
    PLATFORM_COMPONENT(AsyncSliceable)

public:
    /// Called on the main thread with the pieces.
    using Callback = std::function<void(const SlicedPieces&)>;

    /// Starts a cut of this object's mesh along `plane` (world space). `sliceId` tags the job.
    virtual void SliceAsync(const WorldSlicePlane& plane, int32_t sliceId, Callback callback);
};

}  // namespace platform
