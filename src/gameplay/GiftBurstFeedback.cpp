/*
 * Builds a burst out of plain sphere objects and moves them by hand, without physics. The first
 * OnEnable creates the chunks around this object and records each one's motion in chunks_;
 * OnLateFrame then advances them in game time, so slow motion slows them too. The list holds
 * references only: a chunk is removed by its own timed Destroy, or by OnDestroy if this object
 * goes first.
 */
#include "gameplay/GiftBurstFeedback.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/random/Random.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "ui/CoinFlight.h"

using platform::Vector3;

namespace {

constexpr float kGravity = -9.81f;
constexpr float kCoinBurstRadius = 260.0f;

}  // namespace

void GiftBurstFeedback::OnEnable() {
    // Once per copy: the burst is switched on once, where the gift was.
    if (thrown_) return;
    // Stays set for the life of the object, so switching it off and on again throws nothing more.
    thrown_ = true;
    Throw();
    if (CoinFlight* flight = CoinFlight::Find()) flight->LaunchAt(transform().position(), coins, kCoinBurstRadius);
}

void GiftBurstFeedback::Throw() {
    platform::RandomGenerator& rng = platform::Random::Effects();
    const Vector3 at = transform().position();
    for (int i = 0; i < pieces; ++i) {
        platform::GameObject* go = platform::GameObject::Create("gift_chunk");
        go->AddComponent<platform::MeshFilter>()->primitive = "sphere";
        platform::MeshRenderer* renderer = go->AddComponent<platform::MeshRenderer>();
        // Indices 2, 5, 8 and 11 take the flesh colour, so 12 pieces give 4 of flesh and 8 of
        // skin.
        renderer->material.color = i % 3 == 2 ? fleshColor : skinColor;
        renderer->material.gloss = 0.7f;
        renderer->castShadow = true;
        const float size = rng.Range(0.16f, 0.32f);
        go->transform().SetLocalScale({size, size * 0.6f, size * 0.8f});
        // Out across the picture and up, from all round the gift's outline, so the chunks spread
        // over the screen instead of filling it.
        const float angle = rng.Range(0.0f, 2.0f * platform::Mathf::PI);
        const Vector3 out{std::cos(angle), std::sin(angle), 0.0f};
        Chunk chunk;
        // The lift is added to the outward push, so a chunk thrown straight down at 5 with a lift
        // of 2 still leaves at 3 downward.
        chunk.velocity = out * rng.Range(2.5f, 5.0f) + Vector3{0.0f, rng.Range(2.0f, 4.5f), rng.Range(-0.5f, 1.5f)};
        chunk.spinAxis = Vector3::Normalize({rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f)});
        chunk.spin = rng.Range(360.0f, 900.0f);
        go->transform().SetPosition(at + out * 0.9f);
        chunk.transform = &go->transform();
        platform::Object::Destroy(go, life);
        chunks_.push_back(chunk);
    }
}

void GiftBurstFeedback::OnLateFrame() {
    const float dt = platform::Time::deltaTime();
    // The index advances only past a chunk that is kept, because erasing moves the next one into
    // the same slot.
    for (size_t i = 0; i < chunks_.size();) {
        Chunk& c = chunks_[i];
        platform::Transform* t = c.transform.get();
        if (!t) {
            chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Speed changes before position: with dt 0.1, an upward speed of 3 becomes 2.019 and the
        // chunk rises 0.2019.
        c.velocity.y += kGravity * dt;
        t->SetPosition(t->position() + c.velocity * dt);
        t->SetRotation(platform::Quaternion::AngleAxis(c.spin * dt, c.spinAxis) * t->rotation());
        ++i;
    }
}

// The chunks are not parented to this object, so they would stay behind, hanging still, if they
// were not destroyed here.
void GiftBurstFeedback::OnDestroy() {
    for (Chunk& c : chunks_)
        if (platform::Transform* t = c.transform.get()) platform::Object::Destroy(&t->gameObject());
    chunks_.clear();
}
