#include "gameplay/GiftCollider.h"

#include "core/RefHolder.h"
#include "platform/tween/Tweens.h"

namespace {
constexpr float kGiftDistance = 3.68f;  // in front of the player, just beyond the sword
}  // namespace

void GiftCollider::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag("gift")) return;
    platform::Transform& player = RefHolder::Instance().player->transform();
    platform::Tweens::Kill(player, false);
    platform::Tweens::Move(other.transform(), player.position() + player.forward() * kGiftDistance, 1.0f);
}
