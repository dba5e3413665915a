/*
 * Simulates particles on the CPU and turns them into quads. Play resets the emission and fires its
 * burst, Simulate then moves the live particles and emits more in each late frame, and AppendQuads
 * reads the result without changing it. Play, Simulate and outside callers all spawn through Emit,
 * which enforces the particle cap. Enabling registers the system in RenderRegistry; disabling
 * takes it out and drops its particles.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/random/Random.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace platform {

namespace {

constexpr float kGravity = -9.81f;

}  // namespace

void ParticleSystem::Play() {
    if (state_.emitting) return;
    state_.playing = true;
    state_.emitting = true;
    state_.elapsed = 0.0f;
    state_.rateCarry = 0.0f;
    Emit(burstCount);
}

void ParticleSystem::Stop() {
    state_.playing = false;
    state_.emitting = false;
}

void ParticleSystem::Clear() { state_.particles.clear(); }

void ParticleSystem::Emit(int count) {
    int room = std::max(0, maxParticles - particleCount());
    count = std::min(count, room);
    if (count <= 0) return;
    // A burst makes room once rather than growing the list particle by particle (and a
    // steady trickle still grows it geometrically).
    std::vector<Particle>& list = state_.particles;
    const size_t needed = list.size() + static_cast<size_t>(count);
    if (needed > list.capacity()) list.reserve(std::max(needed, list.capacity() * 2));
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    RandomGenerator& rng = Random::Effects();
    // A uniform direction on the spherical cap of half-angle spreadAngle around local up.
    float spread = Mathf::Clamp(spreadAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    // Equal steps in the cosine cover equal areas of a sphere, so drawing it evenly avoids
    // crowding near the axis. At a spread of 180 degrees the cosine runs from 1 down to -1, the
    // whole sphere.
    float cosTheta = 1.0f - rng.Value() * (1.0f - std::cos(spread));
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = rng.Range(0.0f, 2.0f * Mathf::PI);
    Vector3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
    Particle p;
    const Vector3 direction = transform().rotation() * local;
    p.position = transform().position() + direction * std::max(0.0f, emitRadius);
    p.velocity = direction * rng.Range(startSpeedMin, std::max(startSpeedMin, startSpeedMax));
    // The floor keeps AppendQuads from dividing by a zero lifetime.
    p.lifetime = std::max(1e-3f, rng.Range(lifetimeMin, std::max(lifetimeMin, lifetimeMax)));
    float variation = Mathf::Clamp(sizeVariation, 0.0f, 1.0f);
    if (variation > 0.0f) p.sizeScale = rng.Range(1.0f - variation, 1.0f + variation);
    state_.particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    const float fall = kGravity * gravityMultiplier * dt;
    for (size_t i = 0; i < state_.particles.size();) {
        Particle& p = state_.particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, and i stays put because that one has not been
            // stepped yet. List order is not kept.
            p = state_.particles.back();
            state_.particles.pop_back();
            continue;
        }
        p.velocity.y += fall;
        p.position += p.velocity * dt;
        ++i;
    }
    if (state_.emitting) {
        // The floor lets the loop below use up dt even when duration is zero or negative.
        float window = std::max(duration, 1e-3f);
        float left = dt;
        // A long dt is cut at each window end: looping with duration 1 and dt 2.5 from elapsed 0,
        // the steps are 1, 1 and 0.5, with a burst after each of the first two.
        while (state_.emitting && left > 0.0f) {
            float step = std::max(0.0f, std::min(left, window - state_.elapsed));
            state_.rateCarry += std::max(0.0f, emissionRate) * step;
            // The fraction carries over: at 0.4 particles per step the carry reaches 0.4, 0.8,
            // then 1.2, so the third step emits one and keeps 0.2.
            int n = static_cast<int>(state_.rateCarry);
            state_.rateCarry -= static_cast<float>(n);
            Emit(n);
            state_.elapsed += step;
            left -= step;
            if (state_.elapsed >= window) {
                if (looping) {
                    state_.elapsed = 0.0f;
                    Emit(burstCount);
                } else {
                    state_.emitting = false;
                }
            }
        }
    }
    if (state_.playing && !state_.emitting && state_.particles.empty()) state_.playing = false;
}

void ParticleSystem::AppendQuads(std::vector<ParticleQuad>& out) const {
    for (const Particle& p : state_.particles) {
        // Simulate removes a particle once its age reaches its lifetime, so t stays below 1 and
        // the unclamped blend does not overshoot endSize.
        float t = p.age / p.lifetime;
        ParticleQuad q;
        q.position = p.position;
        q.size = Mathf::LerpUnclamped(startSize, endSize, t) * p.sizeScale;
        q.color = Color::Lerp(startColor, endColor, t);
        out.push_back(q);
    }
}

void ParticleSystem::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Get().particleSystems, this);
    if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
    if (RenderRegistry* r = RenderRegistry::Find()) RenderRegistry::Remove(r->particleSystems, this);
    Stop();
    Clear();
}

void ParticleSystem::OnLateFrame() { Simulate(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

}  // namespace platform
