#pragma once

#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/Color.h"
#include "platform/render/RenderList.h"
#include "platform/scene/Component.h"

namespace platform {

/// Bursts of camera-facing particles, simulated on the CPU in world space.
///
/// Play() emits `burstCount` particles at once and, for `duration` seconds, `emissionRate`
/// more per second (a looping system starts over, burst included, every `duration`). Each
/// particle leaves the object's position in a random direction inside a cone of half-angle
/// `spreadAngle` around the object's up axis (180 sends them every way), at a random speed,
/// lives a random lifetime, falls with `gravityMultiplier` times gravity, and blends its size
/// and colour from start to end over its life. Time is scaled game time (real time with
/// `unscaledTime`); the simulation runs in
/// the late frame step, after tweens have moved the object. Random draws come from
/// Random::Effects(), so effects never shift the game's own sequence.
///
/// Copies made by Instantiate take the settings only: they start empty and not playing.
class ParticleSystem final : public Component {
    PLATFORM_COMPONENT(ParticleSystem)

public:
    /// One live particle.
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        /// Multiplies the size over life (drawn from `sizeVariation` at birth).
        float sizeScale = 1.0f;
    };

    /// Seconds the emission lasts after Play (one loop of a looping system).
    float duration = 1.0f;
    /// Starts over every `duration` until Stop.
    bool looping = false;
    /// Plays whenever the component becomes enabled and active.
    bool playOnEnable = false;
    /// Particles emitted at once when the emission starts (and at each loop).
    int burstCount = 20;
    /// Particles per second while the emission lasts.
    float emissionRate = 0.0f;
    /// Range of a particle's life in seconds.
    float lifetimeMin = 0.6f;
    float lifetimeMax = 1.0f;
    /// Range of a particle's start speed in units per second.
    float startSpeedMin = 2.0f;
    float startSpeedMax = 4.0f;
    /// Half-angle in degrees of the cone of start directions around the object's up axis.
    float spreadAngle = 30.0f;
    /// Edge length at birth and at death, in world units.
    float startSize = 0.25f;
    float endSize = 0.05f;
    /// Each particle's size is the size over life times a random factor in 1 ± sizeVariation
    /// (0..1), so a burst of drops holds big and small ones.
    float sizeVariation = 0.0f;
    /// Colour at birth and at death.
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    /// Particles are born this far out from the object's position, along their direction (0: at
    /// the position), so a burst can start at the surface of what it bursts from.
    float emitRadius = 0.0f;
    /// Runs in real time instead of scaled game time (slow motion does not slow it).
    bool unscaledTime = false;
    /// Multiplies gravity (0, -9.81, 0); 0 floats.
    float gravityMultiplier = 0.0f;
    /// Most particles alive at once; further emission waits for room.
    int maxParticles = 200;

    /// Starts the emission (burst first). Does nothing while it is already emitting; after the
    /// emission ended (or Stop) it starts a new one while older particles live on.
    void Play();
    /// Ends the emission; live particles finish their lives.
    void Stop();
    /// Removes every live particle.
    void Clear();
    /// Emits `count` particles now (up to maxParticles), whether playing or not.
    void Emit(int count);
    /// True from Play until the emission has ended and the last particle has died (or Stop).
    bool isPlaying() const { return state_.playing; }
    /// True while new particles are being made.
    bool isEmitting() const { return state_.emitting; }
    /// Live particles.
    int particleCount() const { return static_cast<int>(state_.particles.size()); }
    const std::vector<Particle>& particles() const { return state_.particles; }

    /// Advances every particle and the emission by `dt` seconds (the late frame step does this).
    void Simulate(float dt);
    /// Appends one quad per live particle.
    void AppendQuads(std::vector<ParticleQuad>& out) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    void EmitOne();

    // What a copy does not take: it starts empty and not playing.
    struct State {
        std::vector<Particle> particles;
        bool playing = false;
        bool emitting = false;
        float elapsed = 0.0f;
        float rateCarry = 0.0f;

        State() = default;
        State(const State&) {}
        State& operator=(const State&) = delete;
    };

    State state_;
};

}  // namespace platform
