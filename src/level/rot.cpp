/*
 * Sets up a rigid body, then splits its control: OnFrame applies taps and records whether the body
 * rises, and OnPhysicsStep turns that flag into a spin.
 */
#include "level/rot.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using platform::Vector3;

void rot::OnStart() {
    rigidbody = gameObject().GetComponent<platform::Rigidbody>();
    platform::Rigidbody& body = *rigidbody;
    body.mass = 1.0f;
    body.drag = 0.0f;
    body.angularDrag = 0.0f;
    body.useGravity = true;
    body.constraints = static_cast<platform::RigidbodyConstraints>(48);
}

void rot::OnPhysicsStep() {
    float z = transform().eulerAngles().z;
    if (isUp) {
        speed = max;
    } else {
        // Distance from 270 degrees in quarter turns, capped at 1: with the default speeds, 270
        // gives 10, 225 gives 15, and 180 or less gives 20.
        float f = platform::Mathf::Clamp((270.0f - std::fabs(z)) / 90.0f, -1.0f, 1.0f);
        speed = min + std::fabs(f) * (max - min);
    }
    rigidbody->angularVelocity = {0.0f, 0.0f, -speed};
}

void rot::OnFrame() {
    platform::Rigidbody& body = *rigidbody;
    if (platform::Input::GetMouseButtonDown(0)) body.velocity = {0.0f, upSpeed, 0.0f};
    isUp = body.velocity.y > 0.0f;
}
