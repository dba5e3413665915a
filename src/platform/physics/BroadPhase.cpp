#include "platform/physics/BroadPhase.h"

#include <algorithm>

namespace platform {

namespace {

// Insert this many items between two steps and the next step sorts from scratch.
constexpr size_t kFullSortInserts = 32;
// A new axis must spread this much more than the current one before the list is re-sorted.
constexpr float kAxisHysteresis = 1.5f;

}  // namespace

void BroadPhase::Insert(uint32_t item) {
    proxies_.push_back({0, 0, 0, 0, 0, 0, item, false});
    ++unsortedInserts_;
}

void BroadPhase::Erase(uint32_t item, uint32_t moved) {
    for (size_t k = 0; k < proxies_.size(); ++k) {
        if (proxies_[k].item == item) {
            proxies_.erase(proxies_.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    }
    if (moved == item) return;
    for (Proxy& p : proxies_) {
        if (p.item == moved) {
            p.item = item;
            break;
        }
    }
}

void BroadPhase::Prepare(const std::vector<Box>& boxes) {
    const size_t n = proxies_.size();
    if (n == 0) return;
    // Spread of the box centres per axis decides the sweep axis.
    double sum[3] = {0, 0, 0}, sumSq[3] = {0, 0, 0};
    for (const Proxy& p : proxies_) {
        const Box& b = boxes[p.item];
        for (int k = 0; k < 3; ++k) {
            const double c = 0.5 * (static_cast<double>(b.min[k]) + b.max[k]);
            sum[k] += c;
            sumSq[k] += c * c;
        }
    }
    double variance[3];
    for (int k = 0; k < 3; ++k) variance[k] = sumSq[k] - sum[k] * sum[k] / static_cast<double>(n);
    int best = axis_;
    for (int k = 0; k < 3; ++k)
        if (variance[k] > variance[best] * kAxisHysteresis + 1e-9) best = k;
    const bool axisChanged = best != axis_;
    axis_ = best;
    const int a1 = (axis_ + 1) % 3, a2 = (axis_ + 2) % 3;
    for (Proxy& p : proxies_) {
        const Box& b = boxes[p.item];
        p.lo = b.min[axis_];
        p.hi = b.max[axis_];
        p.lo1 = b.min[a1];
        p.hi1 = b.max[a1];
        p.lo2 = b.min[a2];
        p.hi2 = b.max[a2];
        p.still = b.still;
    }
    auto before = [](const Proxy& x, const Proxy& y) { return x.lo < y.lo || (x.lo == y.lo && x.item < y.item); };
    if (axisChanged || unsortedInserts_ > kFullSortInserts) {
        std::sort(proxies_.begin(), proxies_.end(), before);
    } else {
        // Nearly sorted from the last step: insertion sort is close to linear.
        for (size_t i = 1; i < n; ++i) {
            if (!before(proxies_[i], proxies_[i - 1])) continue;
            Proxy moving = proxies_[i];
            size_t j = i;
            while (j > 0 && before(moving, proxies_[j - 1])) {
                proxies_[j] = proxies_[j - 1];
                --j;
            }
            proxies_[j] = moving;
        }
    }
    unsortedInserts_ = 0;
}

}  // namespace platform
