#pragma once

#include <memory>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

/// Coins that burst from a point of the screen and fly, spinning, into the coin counter of the
/// heads-up display ("TopAre/CoinBtn/icon" of the main window), which pops at each arrival. It
/// sits on a full-screen object under the Canvas and moves itself above every window while
/// coins fly, so the coins of the gift's burst are seen landing over the win window. Pure
/// presentation: the coins are paid and counted by the game, never by this layer. Real time;
/// the spread comes from the engine's effects generator. When a level is built (`level_changed`)
/// the coins still flying vanish: the level they came from is gone.
class CoinFlight final : public platform::Component {
    PLATFORM_COMPONENT(CoinFlight)

public:
    /// Real seconds a coin bursts outward before it turns for the counter.
    float spreadSeconds = 0.22f;
    /// Real seconds from the turn to the counter.
    float flySeconds = 0.5f;
    /// Real seconds between one coin's start and the next one's.
    float stagger = 0.035f;
    /// Edge of a coin in canvas units.
    float coinSize = 72.0f;

    /// The layer of the current scene, or null.
    static CoinFlight* Find();
    /// Sends `count` coins from the world point `world` seen by the main camera; nothing when
    /// the point is off the picture (no main camera, no Canvas above the layer, behind the camera).
    void LaunchAt(const platform::Vector3& world, int count, float burstRadius = 110.0f);
    /// Sends `count` coins from `canvasPoint` (canvas units from the lower-left corner).
    void Launch(platform::Vector2 canvasPoint, int count, float burstRadius = 110.0f);
    /// Ends every flight at once: the coins vanish without landing.
    void Clear();

    /// Coins still flying.
    int inFlight() const { return static_cast<int>(coins_.size()); }
    /// Coins that reached the counter since this layer was made.
    int arrived() const { return arrived_; }
    /// Where the coins land: the counter's centre in canvas units (the screen's top-left when the
    /// main window is not there).
    platform::Vector2 Target();
    /// Canvas position where the last coin to arrive was drawn last.
    platform::Vector2 lastLanding() const { return lastLanding_; }

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    struct Coin {
        platform::Ref<platform::RectTransform> rect;
        platform::Vector2 from;
        platform::Vector2 out;
        platform::Vector2 last;
        float age = 0.0f;
        float spin = 0.0f;
    };

    void Land(Coin& coin);
    void PulseCounter(float dt);

    std::vector<Coin> coins_;
    platform::Ref<platform::RectTransform> counter_;
    std::shared_ptr<const platform::Sprite> sprite_;
    bool spriteTried_ = false;
    int arrived_ = 0;
    float pulse_ = 0.0f;
    platform::Vector2 lastLanding_;
    bool listening_ = false;
};
