/*
 * Forwards each query to the clock state of whichever engine is current at the call, so nothing is
 * cached here; only the two setters write, and both limit what they store.
 */
#include "platform/time/Time.h"

#include "platform/scene/Engine.h"

namespace platform {

namespace {
TimeState& T() { return Engine::Current().time(); }
}  // namespace

float Time::time() { return static_cast<float>(T().time); }
float Time::deltaTime() { return T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtime); }
double Time::realtimeSinceStartupAsDouble() { return T().realtime; }
double Time::timeAsDouble() { return T().time; }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0.0f ? 0.0f : scale; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Anything not above 0.0001, NaN included, becomes 0.0001, so the step stays positive.
void Time::SetFixedDeltaTime(float dt) { T().fixedDeltaTime = dt > 0.0001f ? dt : 0.0001f; }
int64_t Time::frameCount() { return T().frameCount; }

}  // namespace platform
