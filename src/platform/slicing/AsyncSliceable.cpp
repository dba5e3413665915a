#include "platform/slicing/AsyncSliceable.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/log/Debug.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Guard.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

std::string DescribeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return DescribeException(e);
    } catch (...) {
        return "unknown exception";
    }
}

// A switched-off scene object that copies are made under; gone when the scope ends, even when
// a copy throws half-way.
struct StagingHolder {
    StagingHolder() : object(GameObject::Create("AsyncSliceable staging")) { object->SetActive(false); }
    ~StagingHolder() { Object::DestroyImmediate(object); }
    StagingHolder(const StagingHolder&) = delete;
    StagingHolder& operator=(const StagingHolder&) = delete;
    GameObject* object;
};

// Copies `original` into a piece showing `mesh`. The copy is made under a switched-off holder,
// so its components are created and enabled only once the piece is complete; it then moves to
// the original's parent with the original's local pose, i.e. to the same world pose, and under
// a parent takes the sibling place right after `after`.
GameObject* MakePiece(GameObject& original, std::shared_ptr<const Mesh> mesh, const Transform& after) {
    StagingHolder holder;
    GameObject* piece = GameObject::Instantiate(original, &holder.object->transform());
    piece->SetName(original.name());

    MeshFilter* filter = piece->GetComponent<MeshFilter>();
    if (!filter) filter = piece->AddComponent<MeshFilter>();
    filter->primitive.clear();
    filter->mesh = mesh;

    std::vector<Collider*> colliders = piece->GetComponents<Collider>();
    if (!colliders.empty()) {
        const bool trigger = colliders.front()->isTrigger;
        for (Collider* c : colliders) Object::DestroyImmediate(c);
        BoxCollider* box = piece->AddComponent<BoxCollider>();
        box->center = mesh->bounds.center;
        box->size = mesh->bounds.size();
        box->isTrigger = trigger;
    }

    Transform* parent = original.transform().parent();
    piece->transform().SetParent(parent, false);
    if (parent && after.parent() == parent) piece->transform().SetSiblingIndex(after.GetSiblingIndex() + 1);
    return piece;
}

}  // namespace

SlicePlane AsyncSliceable::LocalPlane(const Transform& transform, const WorldSlicePlane& plane) {
    // A local point p sits at M p = A p + t in the world, so n . (A p + t) + d = 0 becomes
    // (A^T n) . p = -(n . t + d): the normal goes through the transpose of the linear part (the
    // inverse-transpose of the world-to-local map), which needs no inverse and stays defined
    // for a flattened scale.
    const Matrix4x4 m = transform.localToWorldMatrix();
    const Vector3 local = m.Transpose().MultiplyVector(plane.normal);
    const Vector3 origin = m.MultiplyPoint3x4(Vector3::Zero());
    const float length = local.Magnitude();
    if (!(length > 1e-12f) || !std::isfinite(length)) return SlicePlane{Vector3::Zero(), 0.0f};
    return SlicePlane{local / length, -(Vector3::Dot(plane.normal, origin) + plane.distance) / length};
}

void AsyncSliceable::SliceAsync(const WorldSlicePlane& plane, int32_t sliceId, Callback callback) {
    GameObject& go = gameObject();
    if (!go.isInScene())
        throw std::logic_error("AsyncSliceable::SliceAsync on template '" + go.name() + "': only scene objects are cut");
    std::shared_ptr<const Mesh> mesh;
    if (MeshFilter* filter = go.GetComponent<MeshFilter>()) mesh = filter->sharedMesh();
    const SlicePlane local = LocalPlane(go.transform(), plane);
    Ref<AsyncSliceable> self(this);
    SliceWorkers::Current().Submit(std::move(mesh), local,
                                   [self, sliceId, callback = std::move(callback)](SliceOutcome& outcome) {
                                       AsyncSliceable* s = self.get();
                                       if (s) s->Complete(outcome, sliceId, callback);
                                   });
}

void AsyncSliceable::Complete(SliceOutcome& outcome, int32_t sliceId, const Callback& callback) {
    GameObject& original = gameObject();
    if (replaced_ || original.isDestroying()) return;
    if (outcome.error) {
        Debug::LogError("AsyncSliceable on '" + original.name() + "': slice " + std::to_string(sliceId) +
                        " failed: " + DescribeError(outcome.error));
    }
    SlicedPieces pieces;
    SliceResult& cut = outcome.pieces;
    if (cut.negative || cut.positive) {
        Ref<AsyncSliceable> self(this);
        replaced_ = true;
        if (cut.negative) pieces.negative = MakePiece(original, std::move(cut.negative), original.transform());
        // The first piece's hooks may have destroyed the original; then it has no second piece.
        if (cut.positive && self && !original.isDestroying()) {
            const Transform& after = pieces.negative ? pieces.negative->transform() : original.transform();
            pieces.positive = MakePiece(original, std::move(cut.positive), after);
        }
        if (self && !original.isDestroying()) Object::Destroy(&original);
    }
    if (callback) RunGuarded([&] { callback(pieces); });
}

}  // namespace platform
