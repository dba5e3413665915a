/*
 * Animates coins as a list of small records, each holding its image, path points and age. Launch
 * adds records, OnFrame ages and moves them through a burst and then a curve to the counter, and
 * Land removes the image and starts the counter's pop. Clear empties the list without landing
 * anything, and is also called when the level changes. Times use the unscaled frame delta, so a
 * changed time scale does not alter the flight.
 */
#include "ui/CoinFlight.h"

#include <algorithm>
#include <cmath>

#include "core/CallBack.h"
#include "core/EventCenter.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "ui/Main_Window.h"
#include "ui/UiDecor.h"

using platform::RectTransform;
using platform::Vector2;

namespace {

constexpr float kPulseSeconds = 0.18f;
constexpr float kPulseGrowth = 0.3f;

// Fast at first and slow at the end: t = 0.5 already gives 0.875. InQuad is slow at first, giving
// 0.25 there.
float OutCubic(float t) { return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); }
float InQuad(float t) { return t * t; }

Vector2 Lerp(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

CoinFlight* CoinFlight::Find() { return platform::GameObject::FindObjectOfType<CoinFlight>(); }

void CoinFlight::OnCreate() {
    EventCenter::AddListener(EventType::level_changed, CallBack<>(this, &CoinFlight::Clear));
    listening_ = true;
}

void CoinFlight::OnDestroy() {
    // The flag makes the removal happen at most once, and only if OnCreate had subscribed.
    if (!listening_) return;
    listening_ = false;
    if (EventCenter::ListenerCount(EventType::level_changed) > 0)
        EventCenter::RemoveListener(EventType::level_changed, CallBack<>(this, &CoinFlight::Clear));
}

void CoinFlight::Clear() {
    for (Coin& coin : coins_)
        if (RectTransform* rect = coin.rect.get()) platform::Object::Destroy(&rect->gameObject());
    coins_.clear();
}

Vector2 CoinFlight::Target() {
    // The icon is looked up only while the reference is empty, so a main window that appears later
    // is still found.
    if (!counter_) {
        if (Main_Window* hud = platform::GameObject::FindObjectOfType<Main_Window>())
            if (platform::Transform* icon = hud->transform().Find("TopAre/CoinBtn/icon"))
                counter_ = icon->gameObject().GetComponent<RectTransform>();
    }
    const platform::Canvas* canvas = gameObject().GetComponentInParent<platform::Canvas>();
    if (!canvas) return {};
    if (const RectTransform* icon = counter_.get()) return canvas->ScreenToCanvasPoint(icon->ScreenCenter());
    return {0.0f, canvas->size().y};
}

void CoinFlight::LaunchAt(const platform::Vector3& world, int count, float burstRadius) {
    const platform::Canvas* canvas = gameObject().GetComponentInParent<platform::Canvas>();
    Vector2 at;
    if (canvas && canvas->WorldToCanvasPoint(world, at)) Launch(at, count, burstRadius);
}

void CoinFlight::Launch(Vector2 canvasPoint, int count, float burstRadius) {
    // The flag allows one load attempt only; if it yields no sprite, coins are drawn as plain
    // yellow pictures instead of trying again at each launch.
    if (!spriteTried_) {
        spriteTried_ = true;
        sprite_ = UiDecor::LoadSprite("icons/coin");
    }
    // Above every window while coins fly (OnFrame keeps it there).
    transform().SetAsLastSibling();
    platform::RandomGenerator& rng = platform::Random::Effects();
    for (int i = 0; i < count; ++i) {
        RectTransform& rect = RectTransform::Create(transform(), "coin", {0, 0}, {0, 0}, canvasPoint, {coinSize, coinSize});
        UiDecor::Picture(rect, sprite_ ? platform::Color::White() : platform::Color::FromBytes(0xFF, 0xC8, 0x2E), sprite_);
        const float angle = rng.Range(0.0f, 2.0f * platform::Mathf::PI);
        // The lower bound keeps coins from bunching at the centre: a radius of 110 gives reaches
        // from 49.5 to 110.
        const float reach = burstRadius * rng.Range(0.45f, 1.0f);
        Coin coin;
        coin.rect = &rect;
        coin.from = canvasPoint;
        coin.last = canvasPoint;
        coin.out = {canvasPoint.x + std::cos(angle) * reach, canvasPoint.y + std::sin(angle) * reach};
        // A negative age is a waiting time. With a stagger of 0.035 the third coin starts at -0.07
        // and moves 0.07 seconds after the first.
        coin.age = -stagger * static_cast<float>(i);
        coin.spin = rng.Range(9.0f, 14.0f);
        // Zero scale keeps a waiting coin invisible until OnFrame first places it.
        rect.transform().SetLocalScale({0.0f, 0.0f, 1.0f});
        coins_.push_back(coin);
    }
}

// Destroys only the image; the caller must still erase the record from coins_.
void CoinFlight::Land(Coin& coin) {
    ++arrived_;
    lastLanding_ = coin.last;
    pulse_ = kPulseSeconds;
    if (RectTransform* rect = coin.rect.get()) platform::Object::Destroy(&rect->gameObject());
}

void CoinFlight::PulseCounter(float dt) {
    if (pulse_ <= 0.0f) return;
    pulse_ = std::max(0.0f, pulse_ - dt);
    if (RectTransform* icon = counter_.get()) {
        // As pulse_ runs from 0.18 down to 0, the sine rises from 0 to 1 and falls back, so the
        // scale peaks at 1.3 halfway. Clamping pulse_ at 0 makes the last step restore a scale of
        // exactly 1.
        const float s = 1.0f + kPulseGrowth * std::sin(platform::Mathf::PI * pulse_ / kPulseSeconds);
        icon->transform().SetLocalScale({s, s, 1.0f});
    }
}

void CoinFlight::OnFrame() {
    const float dt = platform::Time::unscaledDeltaTime();
    // Runs before the empty check, so the pop started by the last coin can finish after the list
    // is empty.
    PulseCounter(dt);
    if (coins_.empty()) return;
    // A window opened after the launch (the win window, at the gift's burst) goes under the coins.
    if (const platform::Transform* parent = transform().parent())
        if (parent->childCount() > 0 && parent->GetChild(parent->childCount() - 1) != &transform()) transform().SetAsLastSibling();
    // Asked anew each frame, so coins follow a counter that moves.
    const Vector2 target = Target();
    const float total = spreadSeconds + flySeconds;
    // The index advances only past coins that stay, because erasing one shifts the next into the
    // same slot.
    for (size_t i = 0; i < coins_.size();) {
        Coin& c = coins_[i];
        c.age += dt;
        RectTransform* rect = c.rect.get();
        // A coin whose image is already gone is dropped without counting as arrived.
        if (!rect || c.age >= total) {
            if (rect) Land(c);
            coins_.erase(coins_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (c.age < 0.0f) {
            ++i;
            continue;
        }
        Vector2 at;
        float size = 1.0f;
        if (c.age < spreadSeconds) {
            const float t = c.age / spreadSeconds;
            at = Lerp(c.from, c.out, OutCubic(t));
            size = 0.5f + 0.6f * OutCubic(t);
        } else {
            // Out of the burst and into the counter along a bend that starts sideways.
            const float t = InQuad((c.age - spreadSeconds) / flySeconds);
            const Vector2 bend{c.out.x, target.y};
            // Nested blends trace a quadratic curve from the burst point to the counter, with bend
            // as its control point.
            at = Lerp(Lerp(c.out, bend, t), Lerp(bend, target, t), t);
            // Starts at the 1.1 where the burst ended, so the size does not jump, and shrinks to
            // 0.75.
            size = 1.1f - 0.35f * t;
        }
        rect->SetAnchoredPosition(at);
        c.last = at;
        // A coin turning over: its width follows the turn.
        const float turn = std::fabs(std::cos(c.age * c.spin));
        // The width never falls below a quarter, so a coin seen edge-on does not vanish.
        rect->transform().SetLocalScale({size * (0.25f + 0.75f * turn), size, 1.0f});
        ++i;
    }
}
