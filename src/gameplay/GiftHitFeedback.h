#pragma once

#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/render/Color.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "ui/GiftWindowBar.h"

class GiftFruit;

/// What the gift shows when a stroke pays: on the gift beside its GiftFruit, it hears the same
/// sword contacts and, for each one that the open window pays, squashes the gift's look (the
/// child "look", so the gift's own position shake is untouched), flashes its skin, splashes the
/// juice of the child "juice", pops "+20" and sends coins to the counter. When the window opens
/// it shows the window's bar (GiftWindowBar) and hides it when the window closes or the gift
/// goes first. Presentation only, in real time.
class GiftHitFeedback : public platform::Component {
    PLATFORM_COMPONENT(GiftHitFeedback)

public:
    /// Real seconds a squash lasts.
    float squashSeconds = 0.38f;
    /// How far a hit squashes the look (a fraction of its height).
    float squash = 0.22f;
    /// Real seconds of the skin's flash.
    float flashSeconds = 0.12f;
    /// Coins that fly to the counter on each hit.
    int coins = 2;
    /// Colour of the "+20" (white reads on the golden gift).
    platform::Color captionColor = platform::Color::White();

    void OnCreate() override;
    /// Runs after GiftFruit's own contact handler (it is added after it), so it sees the window
    /// as that handler left it.
    void OnTriggerEnter(platform::Collider& other) override;
    void OnLateFrame() override;
    void OnDisable() override;

    /// Paid hits it has shown.
    int hitsShown() const { return hits_; }
    /// The look's current scale relative to its rest.
    platform::Vector3 lookScale() const;

private:
    void ShowHit();
    void CloseBar();

    platform::Ref<GiftFruit> gift_;
    platform::Ref<GiftWindowBar> bar_;
    platform::Ref<platform::Transform> look_;
    platform::Ref<platform::ParticleSystem> juice_;
    platform::Ref<platform::MeshRenderer> skin_;
    platform::Vector3 rest_ = platform::Vector3::One();
    platform::Color skinGlow_;
    float age_ = 1e9f;
    int hits_ = 0;
};
