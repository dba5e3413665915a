/*
 * Gives points ids so that a point within eps of an earlier one gets that one's id. Weld looks
 * through the grid cells near the point; each filled slot heads a chain of the ids in its cell,
 * linked through next_. A slot is filled only while its gen equals gen_, which Use raises to empty
 * the table. Reset must come before the first Weld, because the table has no slots until then.
 */
#include "platform/slicing/PointWelder.h"

#include <algorithm>
#include <cfloat>

namespace platform::slicing {
namespace {

constexpr uint32_t kInvalid = 0xFFFFFFFFu;

size_t NextPow2(size_t v) {
    size_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

uint32_t Mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return static_cast<uint32_t>(k);
}

}  // namespace

void PointWelder::Reset(float eps, float cellSize, size_t expected) {
    eps2_ = eps * eps;
    // A cell size that is zero, negative, infinite or NaN falls back to cells of side 1.
    invCell_ = cellSize > 0.0f && cellSize < FLT_MAX ? 1.0f / cellSize : 1.0f;
    reach_ = eps * invCell_;
    points_.clear();
    next_.clear();
    cells_ = 0;
    Use(NextPow2(std::max<size_t>(64, expected * 2)));
}

uint32_t PointWelder::Weld(const Vector3& p) {
    const float q[3] = {Clamp(p.x * invCell_), Clamp(p.y * invCell_), Clamp(p.z * invCell_)};
    int32_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        // With q at 2.95 and reach_ at 0.1 the range is cells 2 to 3, so a neighbour across the
        // border is found.
        lo[a] = Floor(q[a] - reach_);
        hi[a] = Floor(q[a] + reach_);
    }
    for (int32_t x = lo[0]; x <= hi[0]; ++x)
        for (int32_t y = lo[1]; y <= hi[1]; ++y)
            for (int32_t z = lo[2]; z <= hi[2]; ++z) {
                const uint32_t s = Find(x, y, z);
                if (s == kInvalid) continue;
                for (uint32_t id = slots_[s].head; id != kInvalid; id = next_[id])
                    if ((points_[id] - p).SqrMagnitude() <= eps2_) return id;
            }
    const uint32_t id = static_cast<uint32_t>(points_.size());
    points_.push_back(p);
    next_.push_back(kInvalid);
    // The table stays at most half full, so probing meets an empty slot and ends. With 32 cells in
    // 64 slots the next new point doubles it (66 > 64); Rebuild links that point too, as it is
    // already stored.
    if ((cells_ + 1) * 2 > mask_ + 1)
        Rebuild((mask_ + 1) * 2);
    else
        Link(id, Floor(q[0]), Floor(q[1]), Floor(q[2]));
    return id;
}

int32_t PointWelder::Floor(float v) {
    const int32_t i = static_cast<int32_t>(v);
    // The cast rounds towards zero: -1.5 becomes -1, and the comparison takes off one more for -2.
    return i - (v < static_cast<float>(i));
}

uint32_t PointWelder::Hash(int32_t x, int32_t y, int32_t z) {
    return Mix(static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ULL ^
               static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xC2B2AE3D27D4EB4FULL ^
               static_cast<uint64_t>(static_cast<uint32_t>(z)));
}

uint32_t PointWelder::Find(int32_t x, int32_t y, int32_t z) const {
    for (uint32_t h = Hash(x, y, z) & mask_;; h = (h + 1) & mask_) {
        const Slot& s = slots_[h];
        if (s.gen != gen_) return kInvalid;
        if (s.x == x && s.y == y && s.z == z) return h;
    }
}

void PointWelder::Link(uint32_t id) {
    const Vector3& p = points_[id];
    Link(id, Floor(Clamp(p.x * invCell_)), Floor(Clamp(p.y * invCell_)), Floor(Clamp(p.z * invCell_)));
}

void PointWelder::Link(uint32_t id, int32_t x, int32_t y, int32_t z) {
    uint32_t h = Hash(x, y, z) & mask_;
    for (; slots_[h].gen == gen_; h = (h + 1) & mask_) {
        Slot& s = slots_[h];
        if (s.x == x && s.y == y && s.z == z) {
            next_[id] = s.head;
            s.head = id;
            return;
        }
    }
    slots_[h] = {x, y, z, gen_, id};
    next_[id] = kInvalid;
    ++cells_;
}

void PointWelder::Rebuild(size_t size) {
    Use(size);
    cells_ = 0;
    for (uint32_t id = 0; id < points_.size(); ++id) Link(id);
}

void PointWelder::Use(size_t size) {
    if (slots_.size() < size) slots_.resize(size, Slot{0, 0, 0, 0, kInvalid});
    mask_ = static_cast<uint32_t>(size - 1);
    // When the counter wraps to 0, old stamps could match again, so they are all cleared and
    // counting restarts at 1.
    if (++gen_ == 0) {
        for (Slot& s : slots_) s.gen = 0;
        gen_ = 1;
    }
}

}  // namespace platform::slicing
