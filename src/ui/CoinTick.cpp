/*
 * Compares counts once per frame, so several CountShown calls within one frame give at most one
 * tick.
 */
#include "ui/CoinTick.h"

#include "core/GM.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

CoinTick* CoinTick::Find() { return platform::GameObject::FindObjectOfType<CoinTick>(); }

void CoinTick::CountShown(int32_t count) {
    told_ = count;
    heard_ = true;
}

void CoinTick::OnFrame() {
    if (!heard_) return;
    const bool rose = seen_ && told_ > shown_;
    shown_ = told_;
    seen_ = true;
    if (!rose) return;
    const double t = platform::Time::realtimeSinceStartupAsDouble();
    // A rise inside the interval is dropped, not postponed, since shown_ has already caught up. A
    // negative lastTick_ means no tick yet.
    if (lastTick_ >= 0.0 && t - lastTick_ < interval) return;
    lastTick_ = t;
    ++ticks_;
    if (GM::Exists()) GM::Instance().PlayEffect("coin", volume);
}
