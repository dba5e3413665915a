#include "level/Rotate.h"

#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

void Rotate::OnStart() { angle = transform().eulerAngles(); }

void Rotate::OnFrame() {
    angle.y += platform::Time::deltaTime() * 100.0f;
    transform().SetEulerAngles(angle);
}
