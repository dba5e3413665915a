/*
 * Keeps a collider registered with the physics world while it is enabled, and reduces its
 * transform to the centre, unit axes and scale that world shapes are built from. ReadFrame serves
 * a cached frame and goes to ComputeFrame when the transform's version or the local centre has
 * changed. The owning body is not cached here: each call walks up the parents again.
 */
#include "platform/physics/Collider.h"

#include <cmath>
#include <cstring>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

// Some unit vector perpendicular to the unit vector v.
Vector3 PerpendicularTo(const Vector3& v) {
    // Crossing Up with a nearly vertical v would give almost zero, which has no direction to
    // normalise, so Right takes over there.
    return Vector3::Cross(v, std::fabs(v.y) < 0.9f ? Vector3::Up() : Vector3::Right()).Normalized();
}

}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            auto* body = dynamic_cast<Rigidbody*>(c.get());
            if (body && body->isActiveAndEnabled()) return body;
        }
    }
    return nullptr;
}

void Collider::OnEnable() { Engine::Current().GetSystem<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
    // Unlike OnEnable, this copes with a missing engine or physics world by doing nothing.
    if (Engine* engine = Engine::TryCurrent())
        if (PhysicsWorld* world = engine->FindSystem<PhysicsWorld>()) world->RemoveCollider(*this);
}

const Collider::Frame& Collider::ReadFrame() const {
    const uint32_t version = transform().worldVersion();
    if (!frameRead_ || version != frameVersion_ || std::memcmp(&center, &frameCenter_, sizeof center) != 0) {
        ComputeFrame();
        frameVersion_ = version;
        frameCenter_ = center;
        frameRead_ = true;
    }
    return frame_;
}

void Collider::ComputeFrame() const {
    const Matrix4x4 m = transform().localToWorldMatrix();
    Frame& f = frame_;
    f.center = m.MultiplyPoint3x4(center);
    Vector3 columns[3];
    bool degenerate = false;
    for (int i = 0; i < 3; ++i) {
        columns[i] = {m.At(0, i), m.At(1, i), m.At(2, i)};
        f.scale[i] = columns[i].Magnitude();
        degenerate = degenerate || f.scale[i] < 1e-12f;
    }
    // An axis scaled to nothing has no direction, so the axes come from the rotation while scale
    // keeps the measured lengths.
    if (degenerate) {
        const Quaternion q = transform().rotation();
        f.axes[0] = q * Vector3::Right();
        f.axes[1] = q * Vector3::Up();
        f.axes[2] = q * Vector3::Forward();
        return;
    }
    // Orthonormalise: a rotated parent with non-uniform scale skews the columns slightly, and the
    // box tests need a true frame.
    f.axes[0] = columns[0] / f.scale[0];
    Vector3 y = columns[1] - f.axes[0] * Vector3::Dot(f.axes[0], columns[1]);
    float ym = y.Magnitude();
    f.axes[1] = ym > 1e-12f ? y / ym : PerpendicularTo(f.axes[0]);
    // Built from the first two axes alone, so a mirrored z column does not flip it.
    f.axes[2] = Vector3::Cross(f.axes[0], f.axes[1]);
}

}  // namespace platform
