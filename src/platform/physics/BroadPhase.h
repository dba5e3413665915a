#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"

namespace platform {

/// Sort-and-sweep over world boxes: the boxes stay sorted by their lower end on one axis (the
/// axis along which the box centres spread most), so that each step only insertion-sorts a
/// nearly sorted list and compares boxes whose ranges on that axis meet.
///
/// Items are the dense slot numbers of the owner's table; when the owner moves its last item
/// into a freed slot it says so in Erase.
class BroadPhase {
public:
    /// A world axis-aligned box. Two boxes marked `still` are never paired: the owner has no use
    /// for contacts between things that cannot move.
    struct Box {
        Vector3 min;
        Vector3 max;
        bool still = false;
    };

    /// The item in slot `item` takes part from the next FindPairs.
    void Insert(uint32_t item);
    /// The item in slot `item` left; the owner moved its item from slot `moved` into `item`
    /// (moved == item when the freed slot was the last one).
    void Erase(uint32_t item, uint32_t moved);
    /// Calls onPair(i, j) once for each pair of items whose boxes overlap or touch, unless both
    /// are still; boxes[k] is the box of item k.
    template <typename OnPair>
    void FindPairs(const std::vector<Box>& boxes, OnPair&& onPair);
    /// Axis the list is sorted on (0, 1 or 2).
    int axis() const { return axis_; }
    /// Number of items.
    size_t size() const { return proxies_.size(); }

private:
    struct Proxy {
        float lo, hi;        // range on the sweep axis
        float lo1, hi1;      // the other two axes
        float lo2, hi2;
        uint32_t item;
        bool still;
    };

    // Refreshes the proxies from the boxes, picks the axis and sorts.
    void Prepare(const std::vector<Box>& boxes);

    std::vector<Proxy> proxies_;
    int axis_ = 0;
    size_t unsortedInserts_ = 0;
};

template <typename OnPair>
void BroadPhase::FindPairs(const std::vector<Box>& boxes, OnPair&& onPair) {
    Prepare(boxes);
    const size_t n = proxies_.size();
    const Proxy* p = proxies_.data();
    for (size_t i = 0; i < n; ++i) {
        const Proxy& a = p[i];
        for (size_t j = i + 1; j < n && p[j].lo <= a.hi; ++j) {
            const Proxy& b = p[j];
            if (a.still && b.still) continue;
            if (b.lo1 <= a.hi1 && a.lo1 <= b.hi1 && b.lo2 <= a.hi2 && a.lo2 <= b.hi2) onPair(a.item, b.item);
        }
    }
}

}  // namespace platform
