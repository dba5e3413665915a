#pragma once

#include <cstdint>
#include <functional>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/slicing/MeshSlicer.h"
#include "platform/slicing/SliceWorkers.h"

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
/// The mesh is the one of the MeshFilter on this component's object (its `mesh`, else its
/// primitive); meshes on child objects are not cut. The world plane is taken into the mesh's
/// local space with the object's transform as it is when the cut is asked for (rotation and
/// non-uniform scale included), and the cut runs on SliceWorkers.
///
/// Each piece is a new object made from the sliced one with Instantiate, so its components and
/// children come along (game components, the rigid body with its velocities, a switched-off
/// effect child), and Refs inside the copied tree point into the piece. The piece keeps the
/// original's name (no "(Clone)"), tag, layer, parent and local pose (placed right after the
/// original among its siblings), so its world pose is the original's. Its MeshFilter shows the piece's mesh (sub-mesh 1 is the cut
/// face, drawn with the MeshRenderer's `cutMaterial`), and the colliders of the original's
/// object are replaced by one BoxCollider fitted to the piece's mesh bounds, a trigger when the
/// first original collider was one (an object without colliders gets none). The piece's
/// components see their create and enable hooks only once it is complete; their start hooks
/// run in the next frame. Coroutines, tweens and timed destruction of the original do not
/// carry over. The sliced object is then destroyed at the end of the frame and the callback
/// runs, guarded. A piece carries this component too, so it can be cut again.
///
/// When the plane misses the mesh, only the side holding it gets a piece. When there is
/// nothing to cut (no MeshFilter, an empty mesh, a zero or non-finite plane) the callback gets
/// two empty Refs and the object stays as it is; a malformed mesh (an index past its vertices)
/// does the same after one error line in the log.
///
/// A sliced object destroyed (or its component removed) before the result arrives gets no
/// callback; so does a second cut of an object that an earlier result already replaced with
/// pieces. Callbacks come in the order the cuts were asked for. Without worker threads the cut
/// runs on the main thread in the next frame.
class AsyncSliceable : public Component {
    PLATFORM_COMPONENT(AsyncSliceable)

public:
    /// Called on the main thread with the pieces.
    using Callback = std::function<void(const SlicedPieces&)>;

    AsyncSliceable() = default;
    /// Copies the settings; a copy (a piece) has not been sliced yet.
    AsyncSliceable(const AsyncSliceable& o) : Component(o) {}

    /// Starts a cut of this object's mesh along `plane` (world space). `sliceId` tags the job
    /// (it names the cut in log lines). Throws std::logic_error on a template object.
    virtual void SliceAsync(const WorldSlicePlane& plane, int32_t sliceId, Callback callback);

    /// `plane` in the local space of `transform`: the SlicePlane a mesh drawn there is cut by.
    /// A transform that flattens the plane's normal to zero gives a zero normal (no cut).
    static SlicePlane LocalPlane(const Transform& transform, const WorldSlicePlane& plane);

private:
    void Complete(SliceOutcome& outcome, int32_t sliceId, const Callback& callback);

    // Set once a result replaced this object with pieces; later results are dropped.
    bool replaced_ = false;
};

}  // namespace platform
