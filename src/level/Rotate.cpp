#include "level/Rotate.h"

#include <cstring>

#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

void Rotate::OnStart() { angle = transform().eulerAngles(); }

// SetEulerAngles(angle), with Quaternion::Euler's arithmetic in its order; the tilt's two turns
// are kept while its angles stay bit for bit the same.
void Rotate::OnFrame() {
    using platform::Quaternion;
    angle.y += platform::Time::deltaTime() * 100.0f;
    if (!tiltKnown_ || std::memcmp(&angle.x, &tiltFromX_, sizeof(float)) != 0 ||
        std::memcmp(&angle.z, &tiltFromZ_, sizeof(float)) != 0) {
        tiltX_ = Quaternion::AngleAxis(angle.x, {1, 0, 0});
        tiltZ_ = Quaternion::AngleAxis(angle.z, {0, 0, 1});
        tiltFromX_ = angle.x;
        tiltFromZ_ = angle.z;
        tiltKnown_ = true;
    }
    transform().SetRotation(Quaternion::AngleAxis(angle.y, {0, 1, 0}) * tiltX_ * tiltZ_);
}
