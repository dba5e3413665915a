/*
 * Links transforms into a tree and works out world poses only when they are read. A local change
 * or a new parent marks the subtree stale, and the next read runs UpdateWorld, which refreshes the
 * parent first. World-space setters convert to local values and store those. SetParent also moves
 * scene objects in and out of the engine's root list and refreshes their active state.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/scene/Engine.h"
#include "platform/scene/EngineInternals.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace platform {

Transform::Transform(const Transform& o)
    : Component(o), localPosition_(o.localPosition_), localRotation_(o.localRotation_), localScale_(o.localScale_) {}

Transform::~Transform() = default;

std::unique_ptr<Component> Transform::CloneComponent() const { return std::make_unique<Transform>(*this); }

void Transform::UpdateWorld() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // This read refreshes stale ancestors first, so an up-to-date transform has only
        // up-to-date ancestors. MarkSubtreeMoved depends on that when it skips a stale child.
        const WorldPose& up = parent_->World();
        world_.matrix = up.matrix * local;
        world_.rotation = up.rotation * localRotation_;
        world_.scale = Vector3::Scale(up.scale, localScale_);
    } else {
        world_.matrix = local;
        world_.rotation = localRotation_;
        world_.scale = localScale_;
    }
    worldDirty_ = false;
    inverseDirty_ = true;
    ++worldVersion_;
}

void Transform::MarkSubtreeMoved() {
    worldDirty_ = true;
    for (Transform* c : children_)
        if (!c->worldDirty_) c->MarkSubtreeMoved();
}

void Transform::NoteLayoutChange() const { UiSystem::MarkCurrentLayoutDirty(); }

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left to get the
    // local part back.
    SetLocalRotation(parent_ ? Quaternion::Normalize(Quaternion::Inverse(parent_->rotation()) * q) : q);
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    Vector3 dir = worldPoint - position();
    // A target within about a millionth of a unit gives no usable direction, so the rotation is
    // kept.
    if (dir.SqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(dir, up));
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) throw std::out_of_range("Transform child index out of range on " + name());
    return children_[static_cast<size_t>(i)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    if (layoutWatched_) NoteLayoutChange();
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // The index counts places after the removal: moving A to 1 in [A, B, C] gives [B, A, C].
    // Clamping turns the child count that SetAsLastSibling passes, 3 here, into 2, the end.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

// Follows the first child matching each part and never backtracks, so "a/b" gives null when the
// first a has no b, even if a second a has one.
Transform* Transform::Find(const std::string& path) const {
    const Transform* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : at->children_) {
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(at == this ? nullptr : at);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // Both checks come before any change, so a throw leaves the hierarchy as it was. IsChildOf
    // counts the transform itself, so this also refuses to make it its own parent.
    if (newParent && newParent->IsChildOf(this))
        throw std::logic_error("Cannot make " + name() + " a child of its own descendant " + newParent->name());
    GameObject& go = gameObject();
    if (newParent && newParent->gameObject().isInScene() != go.isInScene())
        throw std::logic_error("Cannot mix scene objects and templates in one hierarchy: " + name());
    // Read before parent_ changes, since afterwards these would be worked out from the new parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    Engine* engine = Engine::TryCurrent();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else if (go.isInScene() && engine) {
        EngineInternals::RemoveRoot(*engine, &go);
    }
    parent_ = newParent;
    NoteLayoutChangeIfWatched();
    MarkMoved();
    if (parent_) {
        parent_->children_.push_back(this);
    } else if (go.isInScene() && engine) {
        EngineInternals::AddRoot(*engine, &go);
    }
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::One();
        // World scale 6 under a parent scale of 2 gives local 3; when the parent's is nearly zero,
        // the world value is used undivided.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        SetLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
    }
    EngineInternals::OptionalHookScope hooks;
    // Runs once the links are in place; an object without a parent is treated as if its parent
    // were active.
    go.RefreshActive(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

}  // namespace platform
