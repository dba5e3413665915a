#pragma once

#include <cstdint>

namespace platform {

/// The clocks of the current engine. Real time comes from the system's steady clock in the
/// window build and from a simulated clock in headless runs and tests.
class Time {
public:
    /// Scaled seconds since start.
    static float time();
    /// Scaled seconds of this frame (the fixed step inside physics steps), capped at 1/3 s.
    static float deltaTime();
    /// Real seconds of this frame.
    static float unscaledDeltaTime();
    /// Real seconds since start.
    static float realtimeSinceStartup();
    /// Real seconds since start in double precision (for deadlines).
    static double realtimeSinceStartupAsDouble();
    /// Scaled seconds since start in double precision.
    static double timeAsDouble();
    /// Game speed: 1 normal, 0.1 slow motion.
    static float timeScale();
    static void SetTimeScale(float scale);
    /// Length of one physics step in scaled seconds (0.02 by default).
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float dt);
    /// Frames started since the engine was made.
    static int64_t frameCount();
};

/// The per-engine clock state behind Time.
struct TimeState {
    double time = 0.0;
    double realtime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    double fixedAccumulator = 0.0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace platform
