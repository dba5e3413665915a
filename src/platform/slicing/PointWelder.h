#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"

namespace platform::slicing {

// Merges points closer than eps into one id (ids are consecutive from 0). Space is cut into
// cubic cells much larger than eps, hashed into an open-addressed table; a query visits the
// cells its eps-box touches, which is usually just one. Slots carry a generation stamp, so
// starting a new set costs nothing however large the table grew on an earlier call.
class PointWelder {
public:
    /// Starts a new, empty set: points within `eps` of each other merge; `cellSize` (much larger
    /// than eps) sizes the hash cells; `expected` is how many points are likely.
    void Reset(float eps, float cellSize, size_t expected);

    /// The id of a point already in the set within eps of `p`, else the next id, for `p`.
    uint32_t Weld(const Vector3& p);

    /// Number of ids handed out.
    size_t Count() const { return points_.size(); }
    /// The point that got `id` first.
    const Vector3& Point(uint32_t id) const { return points_[id]; }

private:
    struct Slot {
        int32_t x, y, z;
        uint32_t gen;
        uint32_t head;
    };

    // Keeps cell coordinates inside int32 (NaN lands at the low end).
    static float Clamp(float v) { return v > -1e9f ? (v < 1e9f ? v : 1e9f) : -1e9f; }
    // floor() of a clamped value, without the library call std::floor is on baseline x86-64.
    static int32_t Floor(float v);
    static uint32_t Hash(int32_t x, int32_t y, int32_t z);

    uint32_t Find(int32_t x, int32_t y, int32_t z) const;

    void Link(uint32_t id);

    void Link(uint32_t id, int32_t x, int32_t y, int32_t z);

    void Rebuild(size_t size);

    void Use(size_t size);

    std::vector<Slot> slots_;
    std::vector<Vector3> points_;
    std::vector<uint32_t> next_;
    uint32_t mask_ = 0;
    uint32_t gen_ = 0;
    size_t cells_ = 0;
    float eps2_ = 0.0f;
    float invCell_ = 1.0f;
    float reach_ = 0.0f;
};

}  // namespace platform::slicing
