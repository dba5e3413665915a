#pragma once

#include <string>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace platform {

/// Position, rotation and scale of a game object, and its place in the hierarchy.
/// Every game object has exactly one, made with it.
class Transform final : public Component {
public:
    static const char* StaticTypeName() { return "Transform"; }
    const char* TypeName() const override { return "Transform"; }
    std::unique_ptr<Component> CloneComponent() const override;

    Transform() = default;
    /// Copies the local pose only; the copy has no parent and no children.
    Transform(const Transform& o);
    ~Transform() override;

    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        MarkMoved();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = q;
        MarkMoved();
    }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        MarkMoved();
    }
    /// Local rotation as Euler angles in degrees, each in [0, 360).
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    /// World position.
    Vector3 position() const {
        const Matrix4x4& m = World().matrix;
        return {m.m[12], m.m[13], m.m[14]};
    }
    void SetPosition(const Vector3& p);
    /// World rotation.
    Quaternion rotation() const { return World().rotation; }
    void SetRotation(const Quaternion& q);
    /// World rotation as Euler angles in degrees.
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    /// World scale, ignoring any skew from rotated non-uniform parents.
    Vector3 lossyScale() const { return World().scale; }

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }

    /// A number that changes each time the world pose is worked out anew (after this transform
    /// or an ancestor moved), so callers can keep what they derived from the pose until it does.
    uint32_t worldVersion() const {
        World();
        return worldVersion_;
    }

    /// Local-to-world matrix, scale included.
    Matrix4x4 localToWorldMatrix() const { return World().matrix; }
    Matrix4x4 worldToLocalMatrix() const { return WorldInverse(); }
    Vector3 TransformPoint(const Vector3& p) const { return World().matrix.MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const { return WorldInverse().MultiplyPoint3x4(p); }
    /// Rotates a direction from local to world space (no scale).
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    /// Moves by `delta` in world space.
    void Translate(const Vector3& delta) { SetPosition(position() + delta); }
    /// Turns to face a world point.
    void LookAt(const Vector3& worldPoint, const Vector3& up = Vector3::Up());

    /// The parent, or null at the top.
    Transform* parent() const { return parent_; }
    /// Re-parents; with keepWorld the world pose stays as it was.
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    /// The i-th child in sibling order.
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Position among the siblings.
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 0); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    /// Walks direct children by exact name along a slash path ("a/b"); inactive ones count.
    Transform* Find(const std::string& path) const;
    /// True when this is `other` or below it.
    bool IsChildOf(const Transform* other) const;
    /// The top of the hierarchy.
    Transform* root();

private:
    friend class GameObject;
    friend class Engine;
    friend class UiSystem;

    // The world pose, worked out from the parent's on the first read after a change.
    struct WorldPose {
        Matrix4x4 matrix;
        Quaternion rotation;
        Vector3 scale{1, 1, 1};
    };
    const WorldPose& World() const {
        if (worldDirty_) UpdateWorld();
        return world_;
    }
    void UpdateWorld() const;
    // The inverse of the world matrix, worked out on the first read after the world pose.
    const Matrix4x4& WorldInverse() const {
        const WorldPose& w = World();
        if (inverseDirty_) {
            inverse_ = w.matrix.Inverse();
            inverseDirty_ = false;
        }
        return inverse_;
    }
    // The local pose changed: this transform's world pose and every descendant's are stale.
    // A stale transform's descendants are all stale already, so the walk stops there.
    void MarkMoved() {
        if (layoutWatched_) layoutMoved_ = true;
        if (!worldDirty_) MarkSubtreeMoved();
    }
    void MarkSubtreeMoved();
    // The UI layout sets layoutWatched_ on the transforms it reads and clears layoutMoved_ once
    // it placed by the new pose. A new parent, sibling order or active state of a watched one
    // calls this, which has the UI lay out everything again.
    void NoteLayoutChange() const;
    // The same, when this transform or its parent is one the layout reads.
    void NoteLayoutChangeIfWatched() const {
        if (layoutWatched_ || (parent_ && parent_->layoutWatched_)) NoteLayoutChange();
    }

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable WorldPose world_;
    mutable Matrix4x4 inverse_;
    mutable uint32_t worldVersion_ = 0;
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
    mutable bool layoutWatched_ = false;
    mutable bool layoutMoved_ = false;
};

}  // namespace platform
