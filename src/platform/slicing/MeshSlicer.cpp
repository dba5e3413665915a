#include "platform/slicing/MeshSlicer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ORCHARD_SLICER_AVX2 1
#endif

namespace platform {
namespace {

constexpr uint32_t kInvalid = 0xFFFFFFFFu;
// Each input vertex gets one code word: its side in the top two bits, below them its index in
// that side's output (or, for a vertex on the plane, its slot in the on-plane table).
constexpr uint32_t kSideShift = 30;
constexpr uint32_t kIndexMask = (1u << kSideShift) - 1u;
constexpr uint32_t kOn = 0, kNeg = 1, kPos = 2;

#if defined(__SSE2__)
// For each side and 4-bit lane mask: the code of every set lane as if the side's count so far
// were zero (the side bits and the lane's rank among the set lanes before it; zero in the other
// lanes), and the number of set lanes. Constant-initialised, so it is ready before any other
// code of the program runs.
struct LaneCodes {
    alignas(16) uint32_t code[3][16][4];
    uint32_t total[16];
};
constexpr LaneCodes MakeLaneCodes() {
    LaneCodes t{};
    for (uint32_t side = 0; side < 3; ++side)
        for (unsigned m = 0; m < 16; ++m) {
            uint32_t seen = 0;
            for (unsigned k = 0; k < 4; ++k) {
                if ((m >> k) & 1u) t.code[side][m][k] = (side << kSideShift) | seen++;
            }
            t.total[m] = seen;
        }
    return t;
}
constexpr LaneCodes kLaneCodes = MakeLaneCodes();
// The codes of one side's lanes in a group of four: its count so far plus the table's codes.
__m128i LaneCode(uint32_t side, unsigned mask, __m128 lanes, uint32_t count) {
    const __m128i base = _mm_and_si128(_mm_castps_si128(lanes), _mm_set1_epi32(static_cast<int>(count)));
    return _mm_add_epi32(base, _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneCodes.code[side][mask])));
}
#endif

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

// Merges points closer than eps into one id (ids are consecutive from 0). Space is cut into
// cubic cells much larger than eps, hashed into an open-addressed table; a query visits the
// cells its eps-box touches, which is usually just one. Slots carry a generation stamp, so
// starting a new set costs nothing however large the table grew on an earlier call.
class PointWelder {
public:
    void Reset(float eps, float cellSize, size_t expected) {
        eps2_ = eps * eps;
        invCell_ = cellSize > 0.0f && cellSize < FLT_MAX ? 1.0f / cellSize : 1.0f;
        reach_ = eps * invCell_;
        points_.clear();
        next_.clear();
        cells_ = 0;
        Use(NextPow2(std::max<size_t>(64, expected * 2)));
    }

    uint32_t Weld(const Vector3& p) {
        const float q[3] = {Clamp(p.x * invCell_), Clamp(p.y * invCell_), Clamp(p.z * invCell_)};
        int32_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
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
        if ((cells_ + 1) * 2 > mask_ + 1)
            Rebuild((mask_ + 1) * 2);
        else
            Link(id, Floor(q[0]), Floor(q[1]), Floor(q[2]));
        return id;
    }

    size_t Count() const { return points_.size(); }
    const Vector3& Point(uint32_t id) const { return points_[id]; }

private:
    struct Slot {
        int32_t x, y, z;
        uint32_t gen;
        uint32_t head;
    };

    // Keeps cell coordinates inside int32 (NaN lands at the low end).
    static float Clamp(float v) { return v > -1e9f ? (v < 1e9f ? v : 1e9f) : -1e9f; }
    // floor() of a clamped value, inline (std::floor is a library call on baseline x86-64).
    static int32_t Floor(float v) {
        const int32_t i = static_cast<int32_t>(v);
        return i - (v < static_cast<float>(i));
    }
    static uint32_t Hash(int32_t x, int32_t y, int32_t z) {
        return Mix(static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ULL ^
                   static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xC2B2AE3D27D4EB4FULL ^
                   static_cast<uint64_t>(static_cast<uint32_t>(z)));
    }

    uint32_t Find(int32_t x, int32_t y, int32_t z) const {
        for (uint32_t h = Hash(x, y, z) & mask_;; h = (h + 1) & mask_) {
            const Slot& s = slots_[h];
            if (s.gen != gen_) return kInvalid;
            if (s.x == x && s.y == y && s.z == z) return h;
        }
    }

    void Link(uint32_t id) {
        const Vector3& p = points_[id];
        Link(id, Floor(Clamp(p.x * invCell_)), Floor(Clamp(p.y * invCell_)), Floor(Clamp(p.z * invCell_)));
    }

    void Link(uint32_t id, int32_t x, int32_t y, int32_t z) {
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

    void Rebuild(size_t size) {
        Use(size);
        cells_ = 0;
        for (uint32_t id = 0; id < points_.size(); ++id) Link(id);
    }

    void Use(size_t size) {
        if (slots_.size() < size) slots_.resize(size, Slot{0, 0, 0, 0, kInvalid});
        mask_ = static_cast<uint32_t>(size - 1);
        if (++gen_ == 0) {
            for (Slot& s : slots_) s.gen = 0;
            gen_ = 1;
        }
    }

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

// The output indices of a vertex lying on the plane, made when a piece first uses it, and its
// welded cap point.
struct OnPlaneVertex {
    uint32_t neg, pos, cap;
};

// A vertex made where a straddling edge crosses the plane: its index in both pieces and its
// welded cap point.
struct SplitVertex {
    uint32_t neg, pos, cap;
};

// A cut edge: its ends, its split vertex, and the next edge cut at the same negative end.
struct SplitEdge {
    uint32_t neg, pos, next;
    SplitVertex vertex;
};

// A directed edge of the cap outline, wound as the negative piece's cap walks it.
struct CapSegment {
    uint32_t a, b;
};

// An edge that lies in the plane, seen from one triangle: +1 when it runs lo -> hi in the
// negative cap's direction, -1 when it runs hi -> lo.
struct PlaneEdge {
    uint32_t lo, hi;
    int32_t weight;
};

// A triangle left for the careful cut: its vertices and their codes (see Cutter::Classify).
struct MixedTriangle {
    uint32_t v[3];
    uint32_t code[3];
};

struct IndexRange {
    uint32_t start, count, group;
};

struct Loop {
    uint32_t start, count;
    double area;
    int32_t parent;  // outer ring a hole belongs to, -1 for none
    bool reversed;   // triangulated in reverse order (and its triangles flipped back)
    bool outer;
    bool flat;       // encloses no area beyond rounding noise
};

// A corner of a ring being fanned.
struct FanCorner {
    double x, y;
    uint32_t point;
};

struct HoleRing {
    double maxX;
    uint32_t rightmost;
};

struct EarNode {
    double x, y;
    uint32_t point;
    uint32_t prev, next;
    bool removed;
};

// Per-thread working memory, kept between cuts.
struct Scratch {
    std::vector<IndexRange> ranges;
    std::vector<uint32_t> code;
    std::vector<float> dist;  // signed distance of every vertex from the plane
    std::vector<OnPlaneVertex> onPlane;
    std::vector<uint32_t> cutTris[2];  // per side: indices of earlier cut faces, written after the skin
    // Vertices a piece adds after its share of the input. They keep their size between cuts
    // (the cut counts what it uses), so making room for them seldom has to fill anything.
    std::vector<MeshVertex> extras[2];
    std::vector<MixedTriangle> straddlers;  // triangles of a range left for the careful cut
    std::vector<SplitEdge> splits;
    std::vector<uint32_t> splitHead;  // per input vertex: its first split, kInvalid for none
    PointWelder welder;
    std::vector<Vector3> points;               // cap outline points
    std::vector<uint32_t> pointOfWeld;         // welder id -> point
    std::vector<uint32_t> splitOfPoint;        // point -> split vertex, or kInvalid
    std::vector<uint32_t> degree, remap;
    std::vector<CapSegment> segments;
    std::vector<PlaneEdge> planeEdges;
    std::vector<uint32_t> outStart, outFill, outFrom, outTarget;
    std::vector<uint8_t> used;
    std::vector<uint32_t> path, loopPoints;
    std::vector<Loop> loops;
    std::vector<double> px, py;
    std::vector<EarNode> nodes;
    std::vector<FanCorner> fan;
    std::vector<uint32_t> blockers, twins, pointCount, stamp, cellStart, cellFill, cellItems;
    std::vector<uint8_t> blocking;
    std::vector<HoleRing> holes;
    std::vector<std::pair<double, uint32_t>> candidates;
    std::vector<uint32_t> capTris, capVertex, capPoints;
};

// Pieces whose last owner let go, kept with their buffers for the next cuts: a cut's output then
// lands in memory that is already mapped (and often still cached) rather than in fresh pages
// the system has to fault in. Bounded in count and bytes; anything beyond is freed. The pool
// is never destroyed, so a piece released during shutdown still finds it.
class MeshPool {
public:
    static MeshPool& Get() {
        static MeshPool* pool = new MeshPool;
        return *pool;
    }

    // A mesh, recycled when one is at hand, that returns here when released. A recycled one
    // still holds its last vertices and indices, for the caller to size and overwrite.
    std::shared_ptr<Mesh> Take() {
        Mesh* mesh = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                mesh = free_.back();
                free_.pop_back();
                bytes_ -= Bytes(*mesh);
            }
        }
        if (!mesh) mesh = new Mesh;
        return std::shared_ptr<Mesh>(mesh, [](Mesh* m) { Get().Give(m); });
    }

private:
    static constexpr size_t kMaxMeshes = 8;
    static constexpr size_t kMaxBytes = size_t{8} << 20;

    static size_t Bytes(const Mesh& m) {
        return m.vertices.capacity() * sizeof(MeshVertex) + m.indices.capacity() * sizeof(uint32_t) +
               m.subMeshes.capacity() * sizeof(Mesh::SubMesh);
    }

    // Vertices and indices keep their size and stale contents: the next cut overwrites them,
    // and a vector resized within its old size fills nothing.
    void Give(Mesh* mesh) {
        mesh->subMeshes.clear();
        mesh->bounds = Bounds{};
        mesh->version = 0;
        const size_t bytes = Bytes(*mesh);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (free_.size() < kMaxMeshes && bytes_ + bytes <= kMaxBytes) {
                free_.push_back(mesh);
                bytes_ += bytes;
                return;
            }
        }
        delete mesh;
    }

    MeshPool() { free_.reserve(kMaxMeshes); }

    std::mutex mutex_;
    std::vector<Mesh*> free_;
    size_t bytes_ = 0;
};

Scratch& LocalScratch() {
    thread_local Scratch scratch;
    return scratch;
}

double Cross(const EarNode& o, const EarNode& a, const EarNode& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool SamePlace(const EarNode& a, const EarNode& b) { return a.x == b.x && a.y == b.y; }

// Turns the outline segments (directed as the negative piece's cap walks them) into cap
// triangles: traces the segments into loops, sorts the loops into outer rings (counter-
// clockwise in the plane's (u, v) coordinates) and holes (clockwise), bridges every hole into
// its ring and ear-clips the result.
class CapBuilder {
public:
    CapBuilder(Scratch& s, const Vector3& normal, float weldEps)
        : s_(s), points_(s.points), normal_(normal), noise_(weldEps) {}

    void Build() {
        s_.capTris.clear();
        s_.capPoints.clear();
        if (s_.segments.empty()) return;
        Project();
        TraceLoops();
        if (s_.loops.empty()) return;
        Classify();
        s_.pointCount.resize(points_.size());
        for (uint32_t i = 0; i < s_.loops.size(); ++i) {
            if (s_.loops[i].flat)
                TriangulateFlat(s_.loops[i]);
            else if (s_.loops[i].outer && !Fan(i))
                Triangulate(i);
        }
        NumberCapVertices();
    }

private:
    // Plane coordinates (u, v) of every cap point, with Cross(u, v) = normal so the negative
    // cap's outer rings run counter-clockwise; doubles keep the triangulation's predicates
    // steady.
    void Project() {
        const Vector3 n = normal_;
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        const Vector3 axis = (ax <= ay && ax <= az) ? Vector3{1, 0, 0} : (ay <= az ? Vector3{0, 1, 0} : Vector3{0, 0, 1});
        const Vector3 u = Vector3::Cross(axis, n).Normalized();
        const Vector3 v = Vector3::Cross(n, u);
        const uint32_t count = static_cast<uint32_t>(points_.size());
        const Vector3 origin = points_[0];
        s_.px.resize(count);
        s_.py.resize(count);
        for (uint32_t id = 0; id < count; ++id) {
            const Vector3& p = points_[id];
            const double dx = static_cast<double>(p.x) - origin.x, dy = static_cast<double>(p.y) - origin.y,
                         dz = static_cast<double>(p.z) - origin.z;
            s_.px[id] = dx * u.x + dy * u.y + dz * u.z;
            s_.py[id] = dx * v.x + dy * v.y + dz * v.z;
        }
    }

    // Chains the outline segments into closed walks, one per boundary of each region of the
    // section. Where several segments leave a point (regions or holes touching there), the
    // walk takes the one turning furthest left, which keeps it on the boundary of the region
    // it is tracing: a hole that touches its ring joins the ring's walk, two regions touching
    // at a point get a walk each. A walk that runs out of segments is an open chain (an open
    // mesh) and gets no cap.
    void TraceLoops() {
        const uint32_t count = static_cast<uint32_t>(points_.size());
        const uint32_t segments = static_cast<uint32_t>(s_.segments.size());
        s_.loops.clear();
        s_.loopPoints.clear();
        if (TraceSimpleLoops()) return;
        s_.loops.clear();
        s_.loopPoints.clear();
        s_.outStart.assign(count + 1, 0);
        for (const CapSegment& sg : s_.segments) ++s_.outStart[sg.a + 1];
        for (uint32_t p = 0; p < count; ++p) s_.outStart[p + 1] += s_.outStart[p];
        s_.outFill.assign(s_.outStart.begin(), s_.outStart.end() - 1);
        s_.outFrom.resize(segments);
        s_.outTarget.resize(segments);
        for (const CapSegment& sg : s_.segments) {
            const uint32_t k = s_.outFill[sg.a]++;
            s_.outFrom[k] = sg.a;
            s_.outTarget[k] = sg.b;
        }
        s_.used.assign(segments, 0);
        for (uint32_t first = 0; first < segments; ++first)
            if (!s_.used[first]) Trace(first);
    }

    // The usual outline, where no point has two segments leaving it, walked without choices.
    // Returns false, having traced nothing for certain, when some point has more.
    bool TraceSimpleLoops() {
        const uint32_t count = static_cast<uint32_t>(points_.size());
        s_.outTarget.assign(count, kInvalid);
        uint32_t* next = s_.outTarget.data();
        for (const CapSegment& sg : s_.segments) {
            if (next[sg.a] != kInvalid) return false;
            next[sg.a] = sg.b;
        }
        std::vector<uint32_t>& walk = s_.loopPoints;
        for (const CapSegment& sg : s_.segments) {
            if (next[sg.a] == kInvalid) continue;  // walked already
            const size_t begin = walk.size();
            uint32_t at = sg.a;
            while (next[at] != kInvalid) {
                walk.push_back(at);
                const uint32_t to = next[at];
                next[at] = kInvalid;
                at = to;
            }
            if (at == sg.a)
                AddLoop(begin);
            else
                walk.resize(begin);
        }
        return true;
    }

    void Trace(uint32_t first) {
        std::vector<uint32_t>& path = s_.path;
        path.clear();
        s_.used[first] = 1;
        path.push_back(s_.outFrom[first]);
        uint32_t e = first;
        for (;;) {
            const uint32_t at = s_.outTarget[e];
            const uint32_t begin = s_.outStart[at], end = s_.outStart[at + 1];
            uint32_t next = kInvalid;
            if (end - begin == 1) {
                if (!s_.used[begin] || begin == first) next = begin;
            } else {
                const double dx = s_.px[at] - s_.px[s_.outFrom[e]], dy = s_.py[at] - s_.py[s_.outFrom[e]];
                double bestTurn = -std::numeric_limits<double>::infinity();
                for (uint32_t k = begin; k < end; ++k) {
                    if (s_.used[k] && k != first) continue;
                    const double ox = s_.px[s_.outTarget[k]] - s_.px[at], oy = s_.py[s_.outTarget[k]] - s_.py[at];
                    const double turn = std::atan2(dx * oy - dy * ox, dx * ox + dy * oy);
                    if (turn > bestTurn) {
                        bestTurn = turn;
                        next = k;
                    }
                }
            }
            if (next == kInvalid) return;
            if (next == first) break;
            s_.used[next] = 1;
            path.push_back(at);
            e = next;
        }
        const size_t begin = s_.loopPoints.size();
        s_.loopPoints.insert(s_.loopPoints.end(), path.begin(), path.end());
        AddLoop(begin);
    }

    // Keeps the closed walk at the end of loopPoints, from `begin`, as a loop with its area and
    // flatness when it has three or more points; drops it otherwise.
    void AddLoop(size_t begin) {
        const uint32_t* path = s_.loopPoints.data() + begin;
        const size_t count = s_.loopPoints.size() - begin;
        if (count < 3) {
            s_.loopPoints.resize(begin);
            return;
        }
        s_.loops.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(count), 0.0, -1, false, false, false});
        Loop& loop = s_.loops.back();
        // The perimeter is measured along the axes (at most 1.42 times the true one): it only
        // scales the rounding allowance, and needs no square root per point.
        double a = 0.0, perimeter = 0.0;
        for (size_t i = 0, j = count - 1; i < count; j = i++) {
            const double xi = s_.px[path[i]], yi = s_.py[path[i]], xj = s_.px[path[j]], yj = s_.py[path[j]];
            a += xj * yi - xi * yj;
            perimeter += std::fabs(xi - xj) + std::fabs(yi - yj);
        }
        loop.area = 0.5 * a;
        loop.flat = std::fabs(loop.area) <= noise_ * perimeter;
    }

    bool Contains(const Loop& loop, double x, double y) const {
        bool inside = false;
        const uint32_t* pts = &s_.loopPoints[loop.start];
        for (uint32_t i = 0, j = loop.count - 1; i < loop.count; j = i++) {
            const double xi = s_.px[pts[i]], yi = s_.py[pts[i]], xj = s_.px[pts[j]], yj = s_.py[pts[j]];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    }

    // Outer rings wind counter-clockwise, holes clockwise; each hole belongs to the smallest
    // outer ring around it. A section whose total area is negative comes from a mesh turned
    // inside out: everything is read reversed. A hole inside no ring is capped on its own.
    // Flat loops (a wall of no thickness, a sliver below rounding) take no part.
    void Classify() {
        double total = 0.0;
        for (const Loop& loop : s_.loops)
            if (!loop.flat) total += loop.area;
        const bool flip = total < 0.0;
        for (Loop& loop : s_.loops) {
            if (loop.flat) continue;
            if (flip) {
                loop.area = -loop.area;
                loop.reversed = true;
            }
            loop.outer = loop.area > 0.0;
        }
        const uint32_t count = static_cast<uint32_t>(s_.loops.size());
        s_.stamp.assign(points_.size(), 0);
        uint32_t stamp = 0;
        for (uint32_t h = 0; h < count; ++h) {
            Loop& hole = s_.loops[h];
            if (hole.flat || hole.outer) continue;
            double best = 0.0;
            for (uint32_t o = 0; o < count; ++o) {
                const Loop& ring = s_.loops[o];
                if (ring.flat || !ring.outer || ring.area <= -hole.area) continue;
                if (hole.parent >= 0 && ring.area >= best) continue;
                // Probe with a hole point that is not on the ring: a hole may touch its ring.
                ++stamp;
                for (uint32_t i = 0; i < ring.count; ++i) s_.stamp[s_.loopPoints[ring.start + i]] = stamp;
                uint32_t i = 0;
                while (i < hole.count && s_.stamp[s_.loopPoints[hole.start + i]] == stamp) ++i;
                double x, y;
                if (i < hole.count) {
                    x = s_.px[s_.loopPoints[hole.start + i]];
                    y = s_.py[s_.loopPoints[hole.start + i]];
                } else {
                    const uint32_t p0 = s_.loopPoints[hole.start], p1 = s_.loopPoints[hole.start + 1];
                    x = 0.5 * (s_.px[p0] + s_.px[p1]);
                    y = 0.5 * (s_.py[p0] + s_.py[p1]);
                }
                if (Contains(ring, x, y)) {
                    hole.parent = static_cast<int32_t>(o);
                    best = ring.area;
                }
            }
        }
        for (Loop& loop : s_.loops)
            if (!loop.flat && !loop.outer && loop.parent < 0) {
                loop.outer = true;
                loop.reversed = !loop.reversed;
                loop.area = -loop.area;
            }
    }

    // Links the loop's points into a ring of ear nodes; returns the first node and, through
    // rightmost, the node with the largest u.
    uint32_t BuildRing(const Loop& loop, uint32_t& rightmost) {
        const uint32_t first = static_cast<uint32_t>(s_.nodes.size());
        const uint32_t* pts = &s_.loopPoints[loop.start];
        rightmost = first;
        for (uint32_t i = 0; i < loop.count; ++i) {
            const uint32_t id = pts[loop.reversed ? loop.count - 1 - i : i];
            const uint32_t self = first + i;
            s_.nodes.push_back({s_.px[id], s_.py[id], id, i == 0 ? first + loop.count - 1 : self - 1,
                                i + 1 == loop.count ? first : self + 1, false});
            if (s_.nodes[self].x > s_.nodes[rightmost].x) rightmost = self;
        }
        return first;
    }

    void Triangulate(uint32_t outerIndex) {
        s_.nodes.clear();
        const Loop& outer = s_.loops[outerIndex];
        uint32_t rightmost = 0;
        const uint32_t start = BuildRing(outer, rightmost);
        s_.holes.clear();
        for (const Loop& loop : s_.loops)
            if (!loop.flat && !loop.outer && loop.parent == static_cast<int32_t>(outerIndex)) {
                BuildRing(loop, rightmost);
                s_.holes.push_back({s_.nodes[rightmost].x, rightmost});
            }
        double minX = s_.nodes[0].x, maxX = minX, minY = s_.nodes[0].y, maxY = minY;
        for (const EarNode& n : s_.nodes) {
            minX = std::min(minX, n.x), maxX = std::max(maxX, n.x);
            minY = std::min(minY, n.y), maxY = std::max(maxY, n.y);
        }
        bridgeTouch_ = std::max(noise_, 1e-6 * std::sqrt((maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY)));
        // Right to left, so a hole's bridge tends to land on the ring rather than on another
        // hole's bridge.
        std::sort(s_.holes.begin(), s_.holes.end(),
                  [](const HoleRing& a, const HoleRing& b) { return a.maxX > b.maxX; });
        for (const HoleRing& hole : s_.holes) Join(FindBridge(hole.rightmost, start), hole.rightmost);
        // Nodes that share a point (bridge ends, points where a walk touches itself) get the
        // ear test's closer look.
        for (const EarNode& n : s_.nodes) s_.pointCount[n.point] = 0;
        for (const EarNode& n : s_.nodes) ++s_.pointCount[n.point];
        s_.twins.clear();
        for (uint32_t i = 0; i < s_.nodes.size(); ++i)
            if (s_.pointCount[s_.nodes[i].point] > 1) s_.twins.push_back(i);
        EarClip(start, outer.reversed);
    }

    // A ring without holes that is star-shaped from one of its corners is fanned from there,
    // skipping the ear clipper. The corner must turn left by more than rounding noise, and so
    // must its neighbours; every ray from the corner must lie within the corner's own angle
    // (less than a half turn) and turn left from the one before, so the rays sweep that angle
    // once and the triangles neither overlap nor leave gaps. Convex sections, the usual cut,
    // pass; any other ring goes to the ear clipper. Returns whether it fanned.
    bool Fan(uint32_t outerIndex) {
        for (const Loop& loop : s_.loops)
            if (!loop.flat && !loop.outer && loop.parent == static_cast<int32_t>(outerIndex)) return false;
        const Loop& ring = s_.loops[outerIndex];
        const uint32_t n = ring.count;
        // The ring's corners in winding order.
        s_.fan.resize(n);
        FanCorner* f = s_.fan.data();
        const uint32_t* pts = &s_.loopPoints[ring.start];
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t id = pts[ring.reversed ? n - 1 - i : i];
            f[i] = {s_.px[id], s_.py[id], id};
        }
        // A corner turning left by more than rounding noise, from its two edges (as Convex).
        const double noise2 = 8.0 * noise_ * noise_;
        auto convexAt = [&](uint32_t i) {
            const FanCorner& a = f[i == 0 ? n - 1 : i - 1];
            const FanCorner& b = f[i];
            const FanCorner& c = f[i + 1 == n ? 0 : i + 1];
            const double ax = b.x - a.x, ay = b.y - a.y, bx = c.x - b.x, by = c.y - b.y;
            const double ab = ax * ax + ay * ay, bc = bx * bx + by * by;
            const double cross = ax * by - ay * bx;
            const double cc = cross * cross;
            return cross > 0 && cc > 1e-10 * ab * bc && cc > noise2 * (ab + bc);
        };
        // The apex: the first corner that is convex along with both its neighbours, so that no
        // straight run of outline points leads away from it.
        uint32_t apex = kInvalid;
        for (uint32_t i = 0; i < n && apex == kInvalid; ++i)
            if (convexAt(i) && convexAt(i + 1 == n ? 0 : i + 1) && convexAt(i == 0 ? n - 1 : i - 1)) apex = i;
        if (apex == kInvalid) return false;
        const double ox = f[apex].x, oy = f[apex].y;
        const uint32_t firstAt = apex + 1 == n ? 0 : apex + 1, lastAt = apex == 0 ? n - 1 : apex - 1;
        const double fx = f[firstAt].x - ox, fy = f[firstAt].y - oy;
        const double lx = f[lastAt].x - ox, ly = f[lastAt].y - oy;
        double bx = fx, by = fy, ob = bx * bx + by * by;
        uint32_t b = firstAt;
        for (uint32_t k = 1; k + 1 < n; ++k) {
            const uint32_t c = b + 1 == n ? 0 : b + 1;
            const double cx = f[c].x - ox, cy = f[c].y - oy;
            const double oc = cx * cx + cy * cy;
            // Every ray within the apex's angle, each turning left from the one before by more
            // than the rounding of this test: the rays then sweep the angle once, and the fan
            // covers the ring exactly, thin triangles along a very short edge included.
            if (fx * cy - fy * cx < 0.0 || cx * ly - cy * lx < 0.0) return false;
            if (!(bx * cy - by * cx > 1e-12 * (ob + oc))) return false;
            bx = cx, by = cy, ob = oc, b = c;
        }
        const size_t base = s_.capTris.size();
        s_.capTris.resize(base + 3 * static_cast<size_t>(n - 2));
        uint32_t* out = s_.capTris.data() + base;
        const uint32_t o = f[apex].point;
        const bool flip = ring.reversed;
        for (uint32_t k = 1, bi = firstAt; k + 1 < n; ++k) {
            const uint32_t ci = bi + 1 == n ? 0 : bi + 1;
            out[0] = o;
            out[1] = flip ? f[ci].point : f[bi].point;
            out[2] = flip ? f[bi].point : f[ci].point;
            out += 3;
            bi = ci;
        }
        return true;
    }

    // A loop with no area to speak of, capped in its own order so the piece stays closed.
    void TriangulateFlat(const Loop& loop) {
        s_.nodes.clear();
        s_.twins.clear();
        uint32_t rightmost = 0;
        EarClip(BuildRing(loop, rightmost), false);
    }

    // A corner that turns left by more than rounding noise. Outlines are full of points that
    // lie on one straight line in exact arithmetic (a cut crossing a quad's diagonal); treating
    // those as flat keeps them from becoming the tips of zero-area ears.
    bool Convex(const EarNode& a, const EarNode& b, const EarNode& c) const {
        const double cross = Cross(a, b, c);
        if (cross <= 0) return false;
        const double ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        const double bc = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
        return cross * cross > 1e-10 * ab * bc && cross * cross > 8.0 * noise_ * noise_ * (ab + bc);
    }

    // A corner where the outline turns back on itself without enclosing anything.
    bool IsSpike(uint32_t ib) const {
        const EarNode& b = s_.nodes[ib];
        const EarNode& a = s_.nodes[b.prev];
        const EarNode& c = s_.nodes[b.next];
        if ((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) >= 0) return false;
        return !Convex(a, b, c) && !Reflex(a, b, c);
    }

    // A corner that turns right by more than rounding noise (the mirror of Convex).
    bool Reflex(const EarNode& a, const EarNode& b, const EarNode& c) const {
        const double cross = Cross(a, b, c);
        if (cross >= 0) return false;
        const double ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        const double bc = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
        return cross * cross > 1e-10 * ab * bc && cross * cross > 8.0 * noise_ * noise_ * (ab + bc);
    }

    // Whether the diagonal from node a towards point b starts inside the polygon at a.
    bool LocallyInside(uint32_t ia, const EarNode& b) const {
        const EarNode& a = s_.nodes[ia];
        const EarNode& prev = s_.nodes[a.prev];
        const EarNode& next = s_.nodes[a.next];
        if (Cross(prev, a, next) >= 0) return Cross(a, next, b) >= 0 && Cross(a, prev, b) <= 0;
        return Cross(a, next, b) >= 0 || Cross(a, prev, b) <= 0;
    }

    // The ring node a bridge from hole node m goes to: the nearest one whose corner the bridge
    // enters and whose segment to m stays clear of every edge (of the ring and of the holes not
    // yet joined). Testing clearance with a small tolerance keeps a bridge from grazing a point
    // that rounding put a hair off a straight run.
    uint32_t FindBridge(uint32_t m, uint32_t start) {
        const EarNode& hm = s_.nodes[m];
        std::vector<std::pair<double, uint32_t>>& candidates = s_.candidates;
        candidates.clear();
        uint32_t p = start;
        do {
            const EarNode& r = s_.nodes[p];
            candidates.push_back({(r.x - hm.x) * (r.x - hm.x) + (r.y - hm.y) * (r.y - hm.y), p});
            p = r.next;
        } while (p != start);
        std::sort(candidates.begin(), candidates.end());
        for (const auto& c : candidates) {
            const EarNode& r = s_.nodes[c.second];
            if (LocallyInside(c.second, hm) && LocallyInside(m, r) && Clear(hm, r)) return c.second;
        }
        return candidates.front().second;
    }

    // Whether segment a-b meets no edge of the group's rings other than at its own ends.
    bool Clear(const EarNode& a, const EarNode& b) const {
        const double lab = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        for (const EarNode& u : s_.nodes) {
            const EarNode& v = s_.nodes[u.next];
            if (SamePlace(u, a) || SamePlace(u, b) || SamePlace(v, a) || SamePlace(v, b)) continue;
            const double luv = std::sqrt((v.x - u.x) * (v.x - u.x) + (v.y - u.y) * (v.y - u.y));
            const double tab = bridgeTouch_ * lab, tuv = bridgeTouch_ * luv;
            const double d1 = Cross(u, v, a), d2 = Cross(u, v, b), d3 = Cross(a, b, u), d4 = Cross(a, b, v);
            if ((d1 > tuv && d2 > tuv) || (d1 < -tuv && d2 < -tuv)) continue;
            if ((d3 > tab && d4 > tab) || (d3 < -tab && d4 < -tab)) continue;
            if (std::fabs(d3) <= tab && std::fabs(d4) <= tab) {
                // Along one line: they meet only if their extents along it overlap.
                const double dx = b.x - a.x, dy = b.y - a.y;
                const double tu = (u.x - a.x) * dx + (u.y - a.y) * dy, tv = (v.x - a.x) * dx + (v.y - a.y) * dy;
                const double slack = bridgeTouch_ * lab;
                if (std::max(tu, tv) < -slack || std::min(tu, tv) > lab * lab + slack) continue;
            }
            return false;
        }
        return true;
    }

    // Cuts the ring open at node a and the hole open at node b and joins them with a
    // two-way bridge: ... a -> b -> (hole) -> b' -> a' -> ...
    void Join(uint32_t a, uint32_t b) {
        const uint32_t a2 = static_cast<uint32_t>(s_.nodes.size());
        const uint32_t b2 = a2 + 1;
        EarNode na = s_.nodes[a], nb = s_.nodes[b];
        const uint32_t an = na.next, bp = nb.prev;
        s_.nodes.push_back({na.x, na.y, na.point, b2, an, false});
        s_.nodes.push_back({nb.x, nb.y, nb.point, bp, a2, false});
        s_.nodes[a].next = b;
        s_.nodes[b].prev = a;
        s_.nodes[an].prev = a2;
        s_.nodes[bp].next = b2;
    }

    // An ear: a convex corner whose triangle leaves area behind and holds no reflex corner.
    // Only a reflex corner can lie inside an ear (a straight run of flat points crossing it
    // would have to end inside too), and clipping only ever narrows a corner, so a corner that
    // stops being reflex never becomes reflex again: the candidates only shrink, and a convex
    // section clips in linear time. Points of a straight run that a diagonal would merely
    // graze are kept off by the flat-remainder rule.
    bool IsEar(uint32_t ib, uint32_t remaining) {
        const EarNode& b = s_.nodes[ib];
        const EarNode& a = s_.nodes[b.prev];
        const EarNode& c = s_.nodes[b.next];
        if (!Convex(a, b, c) || !LeavesArea(a, b, c, remaining)) return false;
        if (remaining == 4) {
            // The other diagonal, if this one would leave a flat last triangle.
            const EarNode& d = s_.nodes[c.next];
            if (!Convex(a, c, d) || !Convex(c, d, a) || !Convex(d, a, c)) return false;
        }
        return !Blocked(ib);
    }

    // Not an ear that leaves only a flat remainder (the points of one straight side, which
    // could then only be closed with zero-area triangles).
    bool LeavesArea(const EarNode& a, const EarNode& b, const EarNode& c, uint32_t remaining) const {
        return remaining <= 3 || areaLeft_ - 0.5 * Cross(a, b, c) > flatArea_;
    }

    // Whether a reflex corner lies inside, on, or within rounding noise of the ear at ib (a
    // diagonal grazing it would leave a zero-width spike), or a node sharing a corner's point
    // reaches into the ear.
    bool Blocked(uint32_t ib) {
        if (activeBlockers_ == 0 && s_.twins.empty()) return false;
        const EarNode& b = s_.nodes[ib];
        const EarNode& a = s_.nodes[b.prev];
        const EarNode& c = s_.nodes[b.next];
        double ab = -1.0, bc = 0.0, ca = 0.0;  // edge tolerances, worked out on first need
        const double x0 = std::min({a.x, b.x, c.x}) - touch_, x1 = std::max({a.x, b.x, c.x}) + touch_;
        const double y0 = std::min({a.y, b.y, c.y}) - touch_, y1 = std::max({a.y, b.y, c.y}) + touch_;
        const uint32_t cx0 = CellOf(x0, gridX_), cx1 = CellOf(x1, gridX_);
        const uint32_t cy0 = CellOf(y0, gridY_), cy1 = CellOf(y1, gridY_);
        for (uint32_t cy = cy0; cy <= cy1; ++cy)
            for (uint32_t cx = cx0; cx <= cx1; ++cx) {
                const uint32_t cell = cy * gridSize_ + cx;
                for (uint32_t k = s_.cellStart[cell]; k < s_.cellStart[cell + 1]; ++k) {
                    const uint32_t ip = s_.cellItems[k];
                    if (!s_.blocking[ip]) continue;
                    const EarNode& p = s_.nodes[ip];
                    if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) continue;
                    if (p.removed || !Reflex(s_.nodes[p.prev], p, s_.nodes[p.next])) {
                        s_.blocking[ip] = 0;
                        --activeBlockers_;
                        continue;
                    }
                    if (ip == b.prev || ip == ib || ip == b.next) continue;
                    if (SamePlace(p, a) || SamePlace(p, b) || SamePlace(p, c)) continue;
                    if (ab < 0.0) {
                        ab = touch_ * std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
                        bc = touch_ * std::sqrt((c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y));
                        ca = touch_ * std::sqrt((a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y));
                    }
                    if (Cross(a, b, p) >= -ab && Cross(b, c, p) >= -bc && Cross(c, a, p) >= -ca) return true;
                }
            }
        for (const uint32_t it : s_.twins) {
            const EarNode& p = s_.nodes[it];
            if (p.removed || it == b.prev || it == ib || it == b.next) continue;
            if ((SamePlace(p, a) && Enters(a, b, c, p)) || (SamePlace(p, b) && Enters(b, c, a, p)) ||
                (SamePlace(p, c) && Enters(c, a, b, p)))
                return true;
        }
        return false;
    }

    // The corner to clip when no clean ear is left (an outline with slivers thinner than the
    // rounding noise): the first that turns left and is clear of other points and leaves area,
    // else the first that turns left and leaves area, else the first that turns left, else
    // any, so the cap still closes the piece.
    uint32_t LeastBadCorner(uint32_t cur, uint32_t remaining) {
        for (int tier = 0; tier < 3; ++tier) {
            uint32_t q = cur;
            do {
                const EarNode& b = s_.nodes[q];
                const EarNode& a = s_.nodes[b.prev];
                const EarNode& c = s_.nodes[b.next];
                if (Cross(a, b, c) > 0 && (tier == 2 || LeavesArea(a, b, c, remaining)) && (tier >= 1 || !Blocked(q)))
                    return q;
                q = b.next;
            } while (q != cur);
        }
        return cur;
    }

    // Whether node p, sitting on the ear's corner x (the ear being x, y, z counter-clockwise),
    // has an edge running into the ear's angle at x: the ear would then cover part of p's own
    // corner of the polygon.
    bool Enters(const EarNode& x, const EarNode& y, const EarNode& z, const EarNode& p) const {
        for (const EarNode* q : {&s_.nodes[p.prev], &s_.nodes[p.next]})
            if (Cross(x, y, *q) > 0 && Cross(x, z, *q) < 0) return true;
        return false;
    }

    void EmitTriangle(uint32_t ia, uint32_t ib, uint32_t ic, bool flip) {
        const uint32_t a = s_.nodes[ia].point, b = s_.nodes[ib].point, c = s_.nodes[ic].point;
        if (a == b || b == c || c == a) return;
        s_.capTris.push_back(a);
        s_.capTris.push_back(flip ? c : b);
        s_.capTris.push_back(flip ? b : c);
    }

    void Unlink(uint32_t i) {
        EarNode& n = s_.nodes[i];
        s_.nodes[n.prev].next = n.next;
        s_.nodes[n.next].prev = n.prev;
        n.removed = true;
    }

    void EarClip(uint32_t start, bool flip) {
        s_.blockers.clear();
        uint32_t remaining = 0;
        uint32_t p = start;
        double twiceArea = 0.0, minX = s_.nodes[start].x, maxX = minX, minY = s_.nodes[start].y, maxY = minY;
        do {
            const EarNode& n = s_.nodes[p];
            const EarNode& next = s_.nodes[n.next];
            if (Reflex(s_.nodes[n.prev], n, next)) s_.blockers.push_back(p);
            twiceArea += n.x * next.y - next.x * n.y;
            minX = std::min(minX, n.x), maxX = std::max(maxX, n.x);
            minY = std::min(minY, n.y), maxY = std::max(maxY, n.y);
            ++remaining;
            p = n.next;
        } while (p != start);
        areaLeft_ = 0.5 * twiceArea;
        const double span2 = (maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY);
        flatArea_ = std::max(1e-6 * span2, noise_ * std::sqrt(span2));
        touch_ = std::max(1e-6 * std::sqrt(span2), noise_);
        BuildBlockerGrid(minX, maxX, minY, maxY);
        uint32_t cur = start, stop = start;
        while (remaining > 3) {
            const uint32_t next = s_.nodes[cur].next;
            if (IsSpike(cur)) {
                // The outline runs out and straight back here (a wedge thinner than rounding,
                // cut lengthwise): close the spike with a triangle of no area and look again
                // at the corner before it, which may be a spike now too.
                const uint32_t prev = s_.nodes[cur].prev;
                EmitTriangle(prev, cur, next, flip);
                Unlink(cur);
                --remaining;
                cur = stop = prev;
                continue;
            }
            if (IsEar(cur, remaining)) {
                areaLeft_ -= 0.5 * Cross(s_.nodes[s_.nodes[cur].prev], s_.nodes[cur], s_.nodes[next]);
                EmitTriangle(s_.nodes[cur].prev, cur, next, flip);
                Unlink(cur);
                --remaining;
                // Skipping a corner after each ear keeps the ears small and local (rather than a
                // fan around one corner), which keeps the blocker look-ups cheap.
                cur = stop = s_.nodes[next].next;
                continue;
            }
            cur = next;
            if (cur != stop) continue;
            const uint32_t pick = LeastBadCorner(cur, remaining);
            const uint32_t after = s_.nodes[pick].next;
            areaLeft_ -= 0.5 * Cross(s_.nodes[s_.nodes[pick].prev], s_.nodes[pick], s_.nodes[after]);
            EmitTriangle(s_.nodes[pick].prev, pick, after, flip);
            Unlink(pick);
            --remaining;
            cur = stop = after;
        }
        if (remaining == 3) EmitTriangle(s_.nodes[cur].prev, cur, s_.nodes[cur].next, flip);
    }

    // Buckets the reflex corners (the only ones that can block an ear) into a uniform grid
    // over the ring, about two per cell.
    void BuildBlockerGrid(double minX, double maxX, double minY, double maxY) {
        const uint32_t count = static_cast<uint32_t>(s_.blockers.size());
        activeBlockers_ = count;
        gridSize_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::sqrt(0.5 * count)));
        gridX_ = {minX, maxX > minX ? gridSize_ / (maxX - minX) : 0.0, gridSize_};
        gridY_ = {minY, maxY > minY ? gridSize_ / (maxY - minY) : 0.0, gridSize_};
        s_.blocking.assign(s_.nodes.size(), 0);
        s_.cellStart.assign(static_cast<size_t>(gridSize_) * gridSize_ + 1, 0);
        for (uint32_t ip : s_.blockers) {
            s_.blocking[ip] = 1;
            ++s_.cellStart[CellOf(s_.nodes[ip].y, gridY_) * gridSize_ + CellOf(s_.nodes[ip].x, gridX_) + 1];
        }
        for (size_t c = 1; c < s_.cellStart.size(); ++c) s_.cellStart[c] += s_.cellStart[c - 1];
        s_.cellFill.assign(s_.cellStart.begin(), s_.cellStart.end() - 1);
        s_.cellItems.resize(count);
        for (uint32_t ip : s_.blockers)
            s_.cellItems[s_.cellFill[CellOf(s_.nodes[ip].y, gridY_) * gridSize_ + CellOf(s_.nodes[ip].x, gridX_)]++] = ip;
    }

    struct GridAxis {
        double origin, scale;
        uint32_t size;
    };

    static uint32_t CellOf(double v, const GridAxis& axis) {
        const double c = (v - axis.origin) * axis.scale;
        if (!(c > 0.0)) return 0;
        return c >= axis.size ? axis.size - 1 : static_cast<uint32_t>(c);
    }

    // Gives each cap point used by a triangle its vertex number and rewrites the triangles to
    // those numbers.
    void NumberCapVertices() {
        if (s_.capTris.empty()) return;
        s_.capVertex.assign(points_.size(), kInvalid);
        for (uint32_t& id : s_.capTris) {
            uint32_t& v = s_.capVertex[id];
            if (v == kInvalid) {
                v = static_cast<uint32_t>(s_.capPoints.size());
                s_.capPoints.push_back(id);
            }
            id = v;
        }
    }

    Scratch& s_;
    const std::vector<Vector3>& points_;
    Vector3 normal_;
    double noise_;           // how far rounding may move a point: the weld distance
    double areaLeft_ = 0.0;  // of the ring still to clip
    double flatArea_ = 0.0;  // below this a remainder counts as flat
    double touch_ = 0.0;     // distance at which a point counts as on an ear's edge
    uint32_t gridSize_ = 1;
    uint32_t activeBlockers_ = 0;  // reflex corners not yet found to have straightened
    GridAxis gridX_{0.0, 0.0, 1}, gridY_{0.0, 0.0, 1};
    double bridgeTouch_ = 0.0;
};

// One cut of one mesh: classification, triangle splitting, cap, output.
class Cutter {
public:
    Cutter(Scratch& s, const Mesh& mesh, const Vector3& normal, float distance, float eps)
        : s_(s), verts_(mesh.vertices.data()), vertexCount_(mesh.vertices.size()),
          indices_(mesh.indices.data()), n_(normal), dist_(distance), eps_(eps) {}

    SliceResult Run() {
        if (!Classify()) return {};
        // Welding only has to merge points that agree to within rounding (seam duplicates,
        // split points of shared edges); a tenth of the cut tolerance keeps tiny real loops.
        const float weldEps = 0.1f * eps_;
        s_.welder.Reset(weldEps, 16.0f * weldEps, 64);
        s_.points.clear();
        s_.pointOfWeld.clear();
        s_.splitOfPoint.clear();
        ResetSplitChains();
        s_.segments.clear();
        s_.planeEdges.clear();
        for (int side = 0; side < 2; ++side) {
            for (int g = 0; g < 2; ++g) used_[side][g] = 0;
            // The skin's indices go straight to the piece; a side left empty gives it back.
            piece_[side] = MeshPool::Get().Take();
        }
        for (const IndexRange& r : s_.ranges) CutRange(r);
        MakeSplitVertices();
        ResolvePlaneEdges();
        WeldLooseEnds();
        CapBuilder(s_, n_, weldEps).Build();
        return Output();
    }

private:
    // Empties the chains the last cut left (it may have ended early on a bad index).
    void ResetSplitChains() {
        for (const SplitEdge& e : s_.splits) s_.splitHead[e.neg] = kInvalid;
        s_.splits.clear();
        if (s_.splitHead.size() < vertexCount_) s_.splitHead.resize(vertexCount_, kInvalid);
    }

    // Gives every vertex its signed distance, its side and, for vertices off the plane, its
    // index in that piece (for a vertex on the plane, its slot in the on-plane table). Four
    // vertices go at a time where SSE2 is at hand; the rest go one by one, branch-free.
    bool Classify() {
        if (s_.code.size() < vertexCount_) {
            s_.code.resize(vertexCount_);
            s_.dist.resize(vertexCount_);
        }
        uint32_t* code = s_.code.data();
        float* dist = s_.dist.data();
        const MeshVertex* verts = verts_;
        const float nx = n_.x, ny = n_.y, nz = n_.z, d0 = dist_, eps = eps_;
        uint32_t count[3] = {0, 0, 0};  // on, negative, positive so far
        bool finite = true;
        size_t i = 0;
#if defined(__SSE2__)
        {
            const __m128 vnx = _mm_set1_ps(nx), vny = _mm_set1_ps(ny), vnz = _mm_set1_ps(nz), vd0 = _mm_set1_ps(d0);
            const __m128 vEps = _mm_set1_ps(eps), vNegEps = _mm_set1_ps(-eps);
            const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), vMax = _mm_set1_ps(FLT_MAX);
            __m128 bad = _mm_setzero_ps();
            for (; i + 4 <= vertexCount_; i += 4) {
                // The first four floats of each vertex are its position and one normal component.
                __m128 x = _mm_loadu_ps(&verts[i].position.x), y = _mm_loadu_ps(&verts[i + 1].position.x);
                __m128 z = _mm_loadu_ps(&verts[i + 2].position.x), w = _mm_loadu_ps(&verts[i + 3].position.x);
                _MM_TRANSPOSE4_PS(x, y, z, w);
                const __m128 d = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vnx, x), _mm_mul_ps(vny, y)), _mm_mul_ps(vnz, z)), vd0);
                _mm_storeu_ps(dist + i, d);
                bad = _mm_or_ps(bad, _mm_cmpnle_ps(_mm_and_ps(d, absMask), vMax));
                const __m128 neg = _mm_cmplt_ps(d, vNegEps), pos = _mm_cmpgt_ps(d, vEps);
                const unsigned mn = static_cast<unsigned>(_mm_movemask_ps(neg));
                const unsigned mp = static_cast<unsigned>(_mm_movemask_ps(pos));
                __m128i c = _mm_or_si128(LaneCode(kNeg, mn, neg, count[kNeg]), LaneCode(kPos, mp, pos, count[kPos]));
                count[kNeg] += kLaneCodes.total[mn];
                count[kPos] += kLaneCodes.total[mp];
                if ((mn | mp) != 15u) [[unlikely]] {
                    const unsigned mo = 15u & ~(mn | mp);
                    const __m128 on = _mm_andnot_ps(_mm_or_ps(neg, pos), _mm_castsi128_ps(_mm_set1_epi32(-1)));
                    c = _mm_or_si128(c, LaneCode(kOn, mo, on, count[kOn]));
                    count[kOn] += kLaneCodes.total[mo];
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(code + i), c);
            }
            finite = _mm_movemask_ps(bad) == 0;
        }
#endif
        for (; i < vertexCount_; ++i) {
            const Vector3& p = verts[i].position;
            const float d = nx * p.x + ny * p.y + nz * p.z - d0;
            dist[i] = d;
            finite &= std::fabs(d) <= FLT_MAX;
            const uint32_t side = d < -eps ? kNeg : (d > eps ? kPos : kOn);
            code[i] = (side << kSideShift) | count[side]++;
        }
        strict_[0] = count[kNeg];
        strict_[1] = count[kPos];
        s_.onPlane.assign(count[kOn], {kInvalid, kInvalid, kInvalid});
        return finite;
    }

    // Where the whole-triangle pass writes next: each piece's indices, the triangles left for
    // the careful cut, and the first triangle with an index past the vertices (if any).
    struct WriteHeads {
        uint32_t* neg;
        uint32_t* pos;
        MixedTriangle* mixed;
        const uint32_t* bad;
    };

    // Sends the triangle at tri, given its corners' codes, to its piece renumbered, or keeps it
    // for the careful cut.
    [[gnu::always_inline]] static inline void SortOne(uint32_t c0, uint32_t c1, uint32_t c2, const uint32_t* tri,
                                                      WriteHeads& h) {
        const uint32_t all = (c0 & c1 & c2) >> kSideShift;
        if (all == kNeg) {
            h.neg[0] = c0 & kIndexMask;
            h.neg[1] = c1 & kIndexMask;
            h.neg[2] = c2 & kIndexMask;
            h.neg += 3;
        } else if (all == kPos) {
            h.pos[0] = c0 & kIndexMask;
            h.pos[1] = c1 & kIndexMask;
            h.pos[2] = c2 & kIndexMask;
            h.pos += 3;
        } else {
            *h.mixed++ = {{tri[0], tri[1], tri[2]}, {c0, c1, c2}};
        }
    }

    // The whole-triangle pass on its own, with its write heads in registers: nothing else may
    // hold their addresses, or the compiler keeps them in memory on every triangle. Stops at
    // the first triangle with an index past the vertices.
    static WriteHeads SortWhole(const uint32_t* begin, const uint32_t* end, const uint32_t* code, size_t vertexCount,
                                WriteHeads h) {
        for (const uint32_t* ip = begin; ip != end; ip += 3) {
            if ((ip[0] >= vertexCount) | (ip[1] >= vertexCount) | (ip[2] >= vertexCount)) [[unlikely]] {
                h.bad = ip;
                return h;
            }
            SortOne(code[ip[0]], code[ip[1]], code[ip[2]], ip, h);
        }
        return h;
    }

#if defined(ORCHARD_SLICER_AVX2)
    // Writes 24 codes as a piece's indices.
    __attribute__((target("avx2"))) static void Store24(uint32_t* w, __m256i a, __m256i b, __m256i c) {
        const __m256i mask = _mm256_set1_epi32(static_cast<int>(kIndexMask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), _mm256_and_si256(a, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 8), _mm256_and_si256(b, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 16), _mm256_and_si256(c, mask));
    }

    // SortWhole eight triangles at a time: their 24 codes are gathered at once, and a block
    // wholly on one side (most blocks: the sides run in long stretches along the index order)
    // is written with three stores. Mixed blocks go triangle by triangle on the gathered codes;
    // a block with an index past the vertices, and the last few triangles, go to SortWhole.
    __attribute__((target("avx2"))) static WriteHeads SortWholeAvx2(const uint32_t* first, const uint32_t* end,
                                                                    const uint32_t* code, size_t vertexCount,
                                                                    WriteHeads h) {
        const __m256i last = _mm256_set1_epi32(static_cast<int>(vertexCount - 1));
        const int* table = reinterpret_cast<const int*>(code);
        const uint32_t* ip = first;
        for (; end - ip >= 24; ip += 24) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ip));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ip + 8));
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ip + 16));
            const __m256i top = _mm256_max_epu32(_mm256_max_epu32(a, b), _mm256_max_epu32(c, last));
            if (!_mm256_testc_si256(_mm256_cmpeq_epi32(top, last), _mm256_set1_epi32(-1))) break;
            const __m256i ca = _mm256_i32gather_epi32(table, a, 4);
            const __m256i cb = _mm256_i32gather_epi32(table, b, 4);
            const __m256i cc = _mm256_i32gather_epi32(table, c, 4);
            const __m256i all = _mm256_and_si256(_mm256_and_si256(ca, cb), cc);
            // No code has both side bits, so when all 24 have one of them they lie on that side.
            if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(all, 1))) == 0xFF) {
                Store24(h.neg, ca, cb, cc);
                h.neg += 24;
                continue;
            }
            if (_mm256_movemask_ps(_mm256_castsi256_ps(all)) == 0xFF) {
                Store24(h.pos, ca, cb, cc);
                h.pos += 24;
                continue;
            }
            alignas(32) uint32_t cs[24];
            _mm256_store_si256(reinterpret_cast<__m256i*>(cs), ca);
            _mm256_store_si256(reinterpret_cast<__m256i*>(cs + 8), cb);
            _mm256_store_si256(reinterpret_cast<__m256i*>(cs + 16), cc);
            for (uint32_t t = 0; t < 24; t += 3) SortOne(cs[t], cs[t + 1], cs[t + 2], ip + t, h);
        }
        return SortWhole(ip, end, code, vertexCount, h);
    }
#endif

    // Where a side's triangles of a group go: the skin straight into the piece, earlier cut
    // faces into scratch (they follow the whole skin in the piece).
    std::vector<uint32_t>& Indices(int side, uint32_t group) {
        return group == 0 ? piece_[side]->indices : s_.cutTris[side];
    }

    // Makes room in both sides' index buffers for `count` more indices. A pooled piece already
    // holds about what a cut of a similar mesh needed, so this seldom has to fill anything.
    void Room(uint32_t group, size_t count) {
        for (int side = 0; side < 2; ++side) {
            std::vector<uint32_t>& buf = Indices(side, group);
            if (buf.size() < used_[side][group] + count) buf.resize(used_[side][group] + count);
        }
    }

    // Triangles wholly on one side go over with their indices renumbered; triangles with a
    // vertex on the plane or on both sides are noted and cut after. The whole-triangle pass
    // goes in stretches that fit both sides' buffers as they are (each triangle puts three
    // indices on one side), so buffers only grow by what the cut turns out to need.
    void CutRange(const IndexRange& r) {
        const uint32_t g = r.group;
        if (s_.straddlers.size() < r.count / 3) s_.straddlers.resize(r.count / 3);
        const uint32_t* code = s_.code.data();
        const uint32_t* const end = indices_ + r.start + r.count;
        MixedTriangle* mixed = s_.straddlers.data();
        for (const uint32_t* ip = indices_ + r.start; ip != end;) {
            const size_t left = static_cast<size_t>(end - ip) / 3;
            size_t room = std::min(Indices(0, g).size() - used_[0][g], Indices(1, g).size() - used_[1][g]) / 3;
            if (room < std::min<size_t>(left, 256)) {
                Room(g, 3 * std::min(left, std::max<size_t>(256, left / 4)));
                room = std::min(Indices(0, g).size() - used_[0][g], Indices(1, g).size() - used_[1][g]) / 3;
            }
            const uint32_t* stop = ip + 3 * std::min(room, left);
            uint32_t* neg = Indices(0, g).data() + used_[0][g];
            uint32_t* pos = Indices(1, g).data() + used_[1][g];
            const WriteHeads start{neg, pos, mixed, nullptr};
#if defined(ORCHARD_SLICER_AVX2)
            static const bool avx2 = __builtin_cpu_supports("avx2");
            const WriteHeads heads = avx2 ? SortWholeAvx2(ip, stop, code, vertexCount_, start)
                                          : SortWhole(ip, stop, code, vertexCount_, start);
#else
            const WriteHeads heads = SortWhole(ip, stop, code, vertexCount_, start);
#endif
            if (heads.bad) CheckIndices(r);
            used_[0][g] += static_cast<size_t>(heads.neg - neg);
            used_[1][g] += static_cast<size_t>(heads.pos - pos);
            mixed = heads.mixed;
            ip = stop;
        }
        // A careful cut adds at most three vertices to each piece (two splits, or on-plane
        // copies) and six indices (a quad).
        const size_t careful = static_cast<size_t>(mixed - s_.straddlers.data());
        for (int side = 0; side < 2; ++side) {
            std::vector<MeshVertex>& extras = s_.extras[side];
            if (extras.size() < extraCount_[side] + 3 * careful)
                extras.resize(std::max(extraCount_[side] + 3 * careful, 2 * extras.size()));
        }
        Room(g, 6 * careful);
        uint32_t* wn = Indices(0, g).data() + used_[0][g];
        uint32_t* wp = Indices(1, g).data() + used_[1][g];
        for (const MixedTriangle* t = s_.straddlers.data(); t != mixed; ++t) {
            const uint32_t c0 = t->code[0], c1 = t->code[1], c2 = t->code[2];
            if ((c0 >> kSideShift) == kOn || (c1 >> kSideShift) == kOn || (c2 >> kSideShift) == kOn)
                CutTriangle(t->v, wn, wp);
            else
                CutAcross(t->v, c0, c1, c2, wn, wp);
        }
        used_[0][g] = static_cast<size_t>(wn - Indices(0, g).data());
        used_[1][g] = static_cast<size_t>(wp - Indices(1, g).data());
    }

    // Refuses a range with an index past the vertices, naming its highest index.
    void CheckIndices(const IndexRange& r) const {
        const uint32_t* ip = indices_ + r.start;
        uint32_t highest = 0;
        for (uint32_t k = 0; k < r.count; ++k) highest = std::max(highest, ip[k]);
        if (highest >= vertexCount_) [[unlikely]]
            throw std::invalid_argument("MeshSlicer::Slice: index " + std::to_string(highest) + " is past the " +
                                        std::to_string(vertexCount_) + " vertices of the mesh");
    }

    uint32_t Side(uint32_t v) const { return s_.code[v] >> kSideShift; }

    uint32_t NegIndex(uint32_t v) {
        const uint32_t c = s_.code[v];
        if ((c >> kSideShift) == kNeg) return c & kIndexMask;
        if (s_.onPlane[c].neg == kInvalid) {
            const uint32_t cap = CapPoint(v);
            s_.onPlane[c].neg = strict_[0] + static_cast<uint32_t>(extraCount_[0]);
            s_.extras[0][extraCount_[0]++] = OnPlaneCopy(v, cap);
        }
        return s_.onPlane[c].neg;
    }

    uint32_t PosIndex(uint32_t v) {
        const uint32_t c = s_.code[v];
        if ((c >> kSideShift) == kPos) return c & kIndexMask;
        if (s_.onPlane[c].pos == kInvalid) {
            const uint32_t cap = CapPoint(v);
            s_.onPlane[c].pos = strict_[1] + static_cast<uint32_t>(extraCount_[1]);
            s_.extras[1][extraCount_[1]++] = OnPlaneCopy(v, cap);
        }
        return s_.onPlane[c].pos;
    }

    // A vertex on the plane goes to a piece at its welded point's exact position, the one the
    // cap uses: skin and cap then meet bit for bit, and a later, finer cut of the piece finds
    // no hairline gap where two nearly equal points were merged.
    MeshVertex OnPlaneCopy(uint32_t v, uint32_t cap) const {
        MeshVertex copy = verts_[v];
        copy.position = s_.points[cap];
        return copy;
    }

    uint32_t NewPoint(const Vector3& p, uint32_t split) {
        s_.points.push_back(p);
        s_.splitOfPoint.push_back(split);
        return static_cast<uint32_t>(s_.points.size() - 1);
    }

    // Vertices on the plane are welded as they come: the edges between them pair up by point,
    // and a seam along such an edge must not keep the pair apart.
    uint32_t CapPoint(uint32_t onPlaneVertex) {
        OnPlaneVertex& o = s_.onPlane[s_.code[onPlaneVertex]];
        if (o.cap == kInvalid) {
            const uint32_t w = s_.welder.Weld(verts_[onPlaneVertex].position);
            if (w == s_.pointOfWeld.size()) s_.pointOfWeld.push_back(NewPoint(s_.welder.Point(w), kInvalid));
            o.cap = s_.pointOfWeld[w];
        }
        return o.cap;
    }

    // Split points start out one per cut edge. Where a UV seam or pole duplicates an edge, its
    // two split points each lack the segment the other one has: only such loose ends go through
    // the welder, and their skin vertices move to the merged point so skin and cap still meet
    // bit for bit.
    void WeldLooseEnds() {
        const uint32_t count = static_cast<uint32_t>(s_.points.size());
        if (count == 0) return;
        s_.degree.assign(count, 0);
        for (const CapSegment& sg : s_.segments) {
            ++s_.degree[sg.a];
            --s_.degree[sg.b];
        }
        bool moved = false;
        s_.remap.resize(count);
        for (uint32_t p = 0; p < count; ++p) {
            s_.remap[p] = p;
            const uint32_t split = s_.splitOfPoint[p];
            if (s_.degree[p] == 0 || split == kInvalid) continue;
            const uint32_t w = s_.welder.Weld(s_.points[p]);
            if (w == s_.pointOfWeld.size()) s_.pointOfWeld.push_back(p);
            const uint32_t to = s_.pointOfWeld[w];
            if (to == p) continue;
            s_.remap[p] = to;
            moved = true;
            const SplitVertex& sv = s_.splits[split].vertex;
            s_.extras[0][sv.neg - strict_[0]].position = s_.points[to];
            s_.extras[1][sv.pos - strict_[1]].position = s_.points[to];
        }
        if (!moved) return;
        size_t kept = 0;
        for (const CapSegment& sg : s_.segments) {
            const CapSegment m{s_.remap[sg.a], s_.remap[sg.b]};
            if (m.a != m.b) s_.segments[kept++] = m;
        }
        s_.segments.resize(kept);
    }

    // The vertex where the edge between a negative and a positive vertex meets the plane: made
    // once per edge, shared by both triangles on it.
    SplitVertex Split(uint32_t vNeg, uint32_t vPos) {
        // The edges already cut at the negative end are chained from it; a vertex has few.
        uint32_t& head = s_.splitHead[vNeg];
        for (uint32_t k = head; k != kInvalid; k = s_.splits[k].next)
            if (s_.splits[k].pos == vPos) return s_.splits[k].vertex;
        // Numbers only for now: the vertex itself is worked out with all the others at once in
        // MakeSplitVertices, where the divisions and square roots of many splits overlap.
        const uint32_t id = static_cast<uint32_t>(s_.splits.size());
        const SplitVertex sv{strict_[0] + static_cast<uint32_t>(extraCount_[0]++),
                             strict_[1] + static_cast<uint32_t>(extraCount_[1]++), NewPoint(Vector3{}, id)};
        s_.splits.push_back({vNeg, vPos, head, sv});
        head = id;
        return sv;
    }

    // Every split vertex, interpolated from its edge's negative end: every triangle sharing the
    // edge's positions (across a UV seam too) gets bit-identical points.
    void MakeSplitVertices() {
        const float* dist = s_.dist.data();
        for (size_t k = 0; k < s_.splits.size(); ++k) {
            const SplitEdge& e = s_.splits[k];
            const SplitVertex& sv = e.vertex;
            const MeshVertex& a = verts_[e.neg];
            const MeshVertex& b = verts_[e.pos];
            const float da = dist[e.neg], db = dist[e.pos];
            const float t = da / (da - db);
            MeshVertex m;
            m.position = a.position + (b.position - a.position) * t;
            // Normalised with one division instead of three; an interpolated normal too short
            // to trust becomes zero, as Vector3::Normalize makes it.
            const Vector3 n = a.normal + (b.normal - a.normal) * t;
            const float length = std::sqrt(Vector3::Dot(n, n));
            m.normal = length > 1e-5f ? n * (1.0f / length) : Vector3{};
            m.uv = a.uv + (b.uv - a.uv) * t;
            s_.extras[0][sv.neg - strict_[0]] = m;
            s_.extras[1][sv.pos - strict_[1]] = m;
            s_.points[sv.cap] = m.position;
        }
    }

    void AddSegment(uint32_t a, uint32_t b) {
        if (a != b) s_.segments.push_back({a, b});
    }

    void AddPlaneEdge(uint32_t a, uint32_t b) {
        if (a == b) return;
        if (a < b)
            s_.planeEdges.push_back({a, b, 1});
        else
            s_.planeEdges.push_back({b, a, -1});
    }

    // A triangle with one vertex alone on one side of the plane and two on the other, none on
    // it (nearly every cut triangle): a triangle on the lone vertex's side, a quad (two
    // triangles) on the other. The sides of its corners are all but random from one triangle
    // to the next, so the case is picked by table and selects rather than by branches.
    void CutAcross(const uint32_t* tri, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t*& wn, uint32_t*& wp) {
        // Which corners are negative (neither 0 nor 7 here) gives the lone corner.
        static constexpr uint8_t kLone[8] = {0, 0, 1, 2, 2, 1, 0, 0};
        static constexpr uint8_t kLoneNeg[8] = {0, 1, 1, 0, 1, 0, 0, 0};
        const uint32_t negs = ((c0 >> kSideShift) & 1u) | (((c1 >> kSideShift) & 1u) << 1) | (((c2 >> kSideShift) & 1u) << 2);
        const uint32_t k = kLone[negs];
        const bool loneNeg = kLoneNeg[negs] != 0;
        const uint32_t v[5] = {tri[0], tri[1], tri[2], tri[0], tri[1]};
        const uint32_t c[5] = {c0, c1, c2, c0, c1};
        const uint32_t x = v[k], y = v[k + 1], z = v[k + 2];
        const SplitVertex q1 = loneNeg ? Split(x, y) : Split(y, x);
        const SplitVertex q2 = loneNeg ? Split(x, z) : Split(z, x);
        const uint32_t q1Lone = loneNeg ? q1.neg : q1.pos, q1Other = loneNeg ? q1.pos : q1.neg;
        const uint32_t q2Lone = loneNeg ? q2.neg : q2.pos, q2Other = loneNeg ? q2.pos : q2.neg;
        uint32_t* lone = loneNeg ? wn : wp;
        uint32_t* other = loneNeg ? wp : wn;
        lone[0] = c[k] & kIndexMask;
        lone[1] = q1Lone;
        lone[2] = q2Lone;
        const uint32_t iy = c[k + 1] & kIndexMask, iz = c[k + 2] & kIndexMask;
        other[0] = q1Other;
        other[1] = iy;
        other[2] = iz;
        other[3] = q1Other;
        other[4] = iz;
        other[5] = q2Other;
        wn = loneNeg ? lone + 3 : other + 6;
        wp = loneNeg ? other + 6 : lone + 3;
        s_.segments.push_back(loneNeg ? CapSegment{q2.cap, q1.cap} : CapSegment{q1.cap, q2.cap});
    }

    // A triangle with vertices on the plane or on both sides. Cap segments are recorded in the
    // direction the negative piece's cap walks them: the reverse of the negative skin's edge.
    void CutTriangle(const uint32_t* tri, uint32_t*& wn, uint32_t*& wp) {
        const uint32_t v[3] = {tri[0], tri[1], tri[2]};
        const uint32_t s[3] = {Side(v[0]), Side(v[1]), Side(v[2])};
        const int negs = (s[0] == kNeg) + (s[1] == kNeg) + (s[2] == kNeg);
        const int poss = (s[0] == kPos) + (s[1] == kPos) + (s[2] == kPos);
        const int ons = 3 - negs - poss;
        if (negs == 0 || poss == 0) {
            bool toNeg = poss == 0;
            if (ons == 3) {
                // Lying in the plane: it bounds the solid on the side its normal faces away from.
                const Vector3& a = verts_[v[0]].position;
                const Vector3 fn = Vector3::Cross(verts_[v[1]].position - a, verts_[v[2]].position - a);
                toNeg = Vector3::Dot(fn, n_) >= 0.0f;
            }
            if (toNeg) {
                *wn++ = NegIndex(v[0]);
                *wn++ = NegIndex(v[1]);
                *wn++ = NegIndex(v[2]);
            } else {
                *wp++ = PosIndex(v[0]);
                *wp++ = PosIndex(v[1]);
                *wp++ = PosIndex(v[2]);
            }
            if (ons < 2) return;
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = v[k], b = v[(k + 1) % 3];
                if (s[k] != kOn || s[(k + 1) % 3] != kOn) continue;
                if (toNeg)
                    AddPlaneEdge(CapPoint(b), CapPoint(a));
                else
                    AddPlaneEdge(CapPoint(a), CapPoint(b));
            }
            return;
        }
        if (ons == 1) {
            const int k = s[0] == kOn ? 0 : (s[1] == kOn ? 1 : 2);
            const uint32_t o = v[k], a = v[(k + 1) % 3], b = v[(k + 2) % 3];
            if (Side(a) == kNeg) {
                const SplitVertex q = Split(a, b);
                *wn++ = NegIndex(o);
                *wn++ = NegIndex(a);
                *wn++ = q.neg;
                *wp++ = PosIndex(o);
                *wp++ = q.pos;
                *wp++ = PosIndex(b);
                AddSegment(CapPoint(o), q.cap);
            } else {
                const SplitVertex q = Split(b, a);
                *wp++ = PosIndex(o);
                *wp++ = PosIndex(a);
                *wp++ = q.pos;
                *wn++ = NegIndex(o);
                *wn++ = q.neg;
                *wn++ = NegIndex(b);
                AddSegment(q.cap, CapPoint(o));
            }
            return;
        }
        // One vertex alone on its side: a triangle there, a quad (two triangles) on the other.
        const int k = s[0] == s[1] ? 2 : (s[0] == s[2] ? 1 : 0);
        const uint32_t x = v[k], y = v[(k + 1) % 3], z = v[(k + 2) % 3];
        if (s[k] == kNeg) {
            const SplitVertex q1 = Split(x, y), q2 = Split(x, z);
            *wn++ = NegIndex(x);
            *wn++ = q1.neg;
            *wn++ = q2.neg;
            const uint32_t py = PosIndex(y), pz = PosIndex(z);
            *wp++ = q1.pos;
            *wp++ = py;
            *wp++ = pz;
            *wp++ = q1.pos;
            *wp++ = pz;
            *wp++ = q2.pos;
            AddSegment(q2.cap, q1.cap);
        } else {
            const SplitVertex q1 = Split(y, x), q2 = Split(z, x);
            *wp++ = PosIndex(x);
            *wp++ = q1.pos;
            *wp++ = q2.pos;
            const uint32_t ny = NegIndex(y), nz = NegIndex(z);
            *wn++ = q1.neg;
            *wn++ = ny;
            *wn++ = nz;
            *wn++ = q1.neg;
            *wn++ = nz;
            *wn++ = q2.neg;
            AddSegment(q1.cap, q2.cap);
        }
    }

    // An edge in the plane belongs to the cap outline only where the negative skin on one side
    // of it meets the positive skin on the other: both report it in the same direction. Two
    // reports that cancel are a crease inside one piece; a single report is an open border.
    void ResolvePlaneEdges() {
        std::vector<PlaneEdge>& edges = s_.planeEdges;
        if (edges.empty()) return;
        std::sort(edges.begin(), edges.end(), [](const PlaneEdge& a, const PlaneEdge& b) {
            return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi;
        });
        for (size_t i = 0; i < edges.size();) {
            size_t j = i;
            int32_t sum = 0;
            while (j < edges.size() && edges[j].lo == edges[i].lo && edges[j].hi == edges[i].hi) sum += edges[j++].weight;
            for (int32_t c = 0; c < sum / 2; ++c) s_.segments.push_back({edges[i].lo, edges[i].hi});
            for (int32_t c = 0; c < -sum / 2; ++c) s_.segments.push_back({edges[i].hi, edges[i].lo});
            i = j;
        }
    }

    // Copies [first, last) to out and grows the bounds on the way, while the data is at hand.
    // With SSE2 a vertex's first four floats (its position and a normal component, ignored)
    // take one min and one max; two accumulators halve the dependency chains.
    static MeshVertex* CopyGrow(Vector3& lo, Vector3& hi, const MeshVertex* first, const MeshVertex* last,
                                MeshVertex* out) {
#if defined(__SSE2__)
        __m128 l0 = _mm_setr_ps(lo.x, lo.y, lo.z, 0.0f), h0 = _mm_setr_ps(hi.x, hi.y, hi.z, 0.0f);
        __m128 l1 = l0, h1 = h0;
        for (; last - first >= 2; first += 2, out += 2) {
            const float* src = &first->position.x;
            float* dst = &out->position.x;
            const __m128 a0 = _mm_loadu_ps(src), a1 = _mm_loadu_ps(src + 4);
            const __m128 b0 = _mm_loadu_ps(src + 8), b1 = _mm_loadu_ps(src + 12);
            _mm_storeu_ps(dst, a0);
            _mm_storeu_ps(dst + 4, a1);
            _mm_storeu_ps(dst + 8, b0);
            _mm_storeu_ps(dst + 12, b1);
            l0 = _mm_min_ps(l0, a0);
            h0 = _mm_max_ps(h0, a0);
            l1 = _mm_min_ps(l1, b0);
            h1 = _mm_max_ps(h1, b0);
        }
        if (first != last) {
            *out++ = *first;
            const __m128 a0 = _mm_loadu_ps(&first->position.x);
            l0 = _mm_min_ps(l0, a0);
            h0 = _mm_max_ps(h0, a0);
        }
        alignas(16) float l[4], h[4];
        _mm_store_ps(l, _mm_min_ps(l0, l1));
        _mm_store_ps(h, _mm_max_ps(h0, h1));
        lo = {l[0], l[1], l[2]};
        hi = {h[0], h[1], h[2]};
        return out;
#else
        // Locals keep the running bounds in registers (the compiler cannot rule out that they
        // alias the vertex floats).
        Vector3 l0 = lo, h0 = hi, l1 = lo, h1 = hi;
        for (; last - first >= 2; first += 2, out += 2) {
            const MeshVertex a = first[0], b = first[1];
            out[0] = a;
            out[1] = b;
            l0 = Vector3::Min(l0, a.position);
            h0 = Vector3::Max(h0, a.position);
            l1 = Vector3::Min(l1, b.position);
            h1 = Vector3::Max(h1, b.position);
        }
        if (first != last) {
            *out++ = *first;
            l0 = Vector3::Min(l0, first->position);
            h0 = Vector3::Max(h0, first->position);
        }
        lo = Vector3::Min(l0, l1);
        hi = Vector3::Max(h0, h1);
        return out;
#endif
    }

    // The end of the run of vertices on the same side as vertex i.
    size_t RunEnd(size_t i) const {
        const uint32_t* code = s_.code.data();
        const uint32_t side = code[i] >> kSideShift;
        size_t j = i + 1;
#if defined(__SSE2__)
        const __m128i want = _mm_set1_epi32(static_cast<int>(side));
        for (; j + 4 <= vertexCount_; j += 4) {
            const __m128i sides = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(code + j)), kSideShift);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sides, want)) != 0xFFFF) break;
        }
#endif
        while (j < vertexCount_ && (code[j] >> kSideShift) == side) ++j;
        return j;
    }

    SliceResult Output() {
        const size_t capIndices = s_.capTris.size();
        const uint32_t capVertices = static_cast<uint32_t>(s_.capPoints.size());
        MeshVertex* out[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            if (used_[side][0] + used_[side][1] == 0) {
                piece_[side].reset();
                continue;
            }
            // Pooled pieces keep their old contents, so sizing them seldom has to fill anything.
            piece_[side]->vertices.resize(strict_[side] + extraCount_[side] + capVertices);
            piece_[side]->indices.resize(used_[side][0] + used_[side][1] + capIndices);
            out[side] = piece_[side]->vertices.data();
        }
        if (!piece_[0] && !piece_[1]) return {};
        // The input's vertices off the plane go over in runs, in their original order.
        constexpr float kInf = std::numeric_limits<float>::infinity();
        Vector3 lo[2] = {{kInf, kInf, kInf}, {kInf, kInf, kInf}}, hi[2] = {-lo[0], -lo[1]};
        const uint32_t* code = s_.code.data();
        for (size_t i = 0; i < vertexCount_;) {
            const uint32_t side = code[i] >> kSideShift;
            const size_t j = RunEnd(i);
            if (side != kOn && out[side - 1])
                out[side - 1] = CopyGrow(lo[side - 1], hi[side - 1], verts_ + i, verts_ + j, out[side - 1]);
            i = j;
        }
        // The cap's vertices go straight to both pieces, after their extras: texture u runs along
        // plane v on the negative piece and along plane u on the positive one, so seen from
        // outside neither reads mirrored.
        double minU = std::numeric_limits<double>::infinity(), maxU = -minU, minV = minU, maxV = -minU;
        for (uint32_t id : s_.capPoints) {
            minU = std::min(minU, s_.px[id]);
            maxU = std::max(maxU, s_.px[id]);
            minV = std::min(minV, s_.py[id]);
            maxV = std::max(maxV, s_.py[id]);
        }
        const double spanU = maxU - minU > 0 ? 1.0 / (maxU - minU) : 0.0;
        const double spanV = maxV - minV > 0 ? 1.0 / (maxV - minV) : 0.0;
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        Vector3 capLo{kInfinity, kInfinity, kInfinity}, capHi = -capLo;
        uint32_t capBase[2] = {0, 0};
        MeshVertex* cap[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            capBase[side] = strict_[side] + static_cast<uint32_t>(extraCount_[side]);
            if (piece_[side]) cap[side] = piece_[side]->vertices.data() + capBase[side];
        }
        const Vector3 back = -n_;
        for (uint32_t i = 0; i < capVertices; ++i) {
            const uint32_t id = s_.capPoints[i];
            const float u = static_cast<float>((s_.px[id] - minU) * spanU);
            const float v = static_cast<float>((s_.py[id] - minV) * spanV);
            const Vector3& p = s_.points[id];
            if (cap[0]) cap[0][i] = {p, n_, Vector2{v, u}};
            if (cap[1]) cap[1][i] = {p, back, Vector2{u, v}};
            capLo = Vector3::Min(capLo, p);
            capHi = Vector3::Max(capHi, p);
        }
        SliceResult result;
        for (int side = 0; side < 2; ++side) {
            if (!piece_[side]) continue;
            Mesh& m = *piece_[side];
            const std::vector<MeshVertex>& extras = s_.extras[side];
            CopyGrow(lo[side], hi[side], extras.data(), extras.data() + extraCount_[side], out[side]);
            const Vector3 l = Vector3::Min(lo[side], capLo), h = Vector3::Max(hi[side], capHi);
            const size_t skinCount = used_[side][0], cutCount = used_[side][1];
            uint32_t* idx = m.indices.data();
            std::copy(s_.cutTris[side].data(), s_.cutTris[side].data() + cutCount, idx + skinCount);
            const uint32_t* ct = s_.capTris.data();
            uint32_t* capOut = idx + skinCount + cutCount;
            const size_t second = side == 0 ? 1 : 2, third = side == 0 ? 2 : 1;
            for (size_t t = 0; t < capIndices; t += 3) {
                capOut[t] = capBase[side] + ct[t];
                capOut[t + 1] = capBase[side] + ct[t + second];
                capOut[t + 2] = capBase[side] + ct[t + third];
            }
            const uint32_t skin = static_cast<uint32_t>(skinCount);
            m.subMeshes = {{0, skin}, {skin, static_cast<uint32_t>(m.indices.size()) - skin}};
            m.bounds = m.vertices.empty() ? Bounds{} : Bounds::FromMinMax(l, h);
            // Everything at one point: nothing to show or to cut again.
            if (m.bounds.extents == Vector3::Zero()) continue;
            (side == 0 ? result.negative : result.positive) = std::move(piece_[side]);
        }
        return result;
    }

    Scratch& s_;
    const MeshVertex* verts_;
    size_t vertexCount_;
    const uint32_t* indices_;
    Vector3 n_;
    float dist_;
    float eps_;
    uint32_t strict_[2] = {0, 0};
    size_t used_[2][2] = {{0, 0}, {0, 0}};  // [side][group]: indices written
    std::shared_ptr<Mesh> piece_[2];
    size_t extraCount_[2] = {0, 0};  // of Scratch::extras in use
};

// Cut tolerance: 1e-5 of the mesh's size, and never below what float coordinates that far from
// the origin can resolve.
float Tolerance(const Mesh& mesh) {
    Bounds b = mesh.bounds;
    if (b.extents == Vector3::Zero()) {
        Vector3 lo = mesh.vertices[0].position, hi = lo;
        for (const MeshVertex& v : mesh.vertices) {
            lo = Vector3::Min(lo, v.position);
            hi = Vector3::Max(hi, v.position);
        }
        b = Bounds::FromMinMax(lo, hi);
    }
    const Vector3 e = b.extents, c = b.center;
    const float size = 2.0f * std::max({std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
    const float reach = std::max({std::fabs(c.x) + std::fabs(e.x), std::fabs(c.y) + std::fabs(e.y),
                                  std::fabs(c.z) + std::fabs(e.z)});
    const float eps = std::max({1e-5f * size, 4e-7f * reach, 1e-30f});
    return std::isfinite(eps) ? eps : 1e-30f;
}

}  // namespace

SliceResult MeshSlicer::Slice(const Mesh& mesh, const SlicePlane& plane) {
    const size_t vertexCount = mesh.vertices.size();
    if (vertexCount == 0 || mesh.indices.size() < 3) return {};
    if (vertexCount > kIndexMask)
        throw std::invalid_argument("MeshSlicer::Slice: " + std::to_string(vertexCount) +
                                    " vertices is more than a mesh may have");
    const float length = plane.normal.Magnitude();
    if (!(length > 1e-5f) || !(length <= FLT_MAX) || !std::isfinite(plane.distance)) return {};

    Scratch& s = LocalScratch();
    s.ranges.clear();
    const size_t indexCount = mesh.indices.size();
    if (mesh.subMeshes.empty()) {
        s.ranges.push_back({0, static_cast<uint32_t>(indexCount - indexCount % 3), 0});
    } else {
        for (size_t k = 0; k < mesh.subMeshes.size(); ++k) {
            const size_t start = std::min<size_t>(mesh.subMeshes[k].indexStart, indexCount);
            size_t count = std::min<size_t>(mesh.subMeshes[k].indexCount, indexCount - start);
            count -= count % 3;
            if (count > 0)
                s.ranges.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(count), k == 1 ? 1u : 0u});
        }
    }
    if (s.ranges.empty()) return {};
    const Vector3 normal = plane.normal / length;
    return Cutter(s, mesh, normal, plane.distance / length, Tolerance(mesh)).Run();
}

float MeshSlicer::Volume(const Mesh& mesh) {
    const size_t n = mesh.vertices.size();
    double sum = 0.0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vector3& a = mesh.vertices[i0].position;
        const Vector3& b = mesh.vertices[i1].position;
        const Vector3& c = mesh.vertices[i2].position;
        const double cx = static_cast<double>(b.y) * c.z - static_cast<double>(b.z) * c.y;
        const double cy = static_cast<double>(b.z) * c.x - static_cast<double>(b.x) * c.z;
        const double cz = static_cast<double>(b.x) * c.y - static_cast<double>(b.y) * c.x;
        sum += a.x * cx + a.y * cy + a.z * cz;
    }
    return static_cast<float>(sum / 6.0);
}

float MeshSlicer::CapArea(const Mesh& mesh) {
    if (mesh.subMeshes.size() < 2) return 0.0f;
    const size_t n = mesh.vertices.size();
    const size_t start = std::min<size_t>(mesh.subMeshes[1].indexStart, mesh.indices.size());
    const size_t end = std::min<size_t>(start + mesh.subMeshes[1].indexCount, mesh.indices.size());
    double sum = 0.0;
    for (size_t t = start; t + 3 <= end; t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vector3& a = mesh.vertices[i0].position;
        const Vector3 c = Vector3::Cross(mesh.vertices[i1].position - a, mesh.vertices[i2].position - a);
        sum += 0.5 * static_cast<double>(c.Magnitude());
    }
    return static_cast<float>(sum);
}

bool MeshSlicer::IsClosed(const Mesh& mesh, float weldEps) {
    const size_t n = mesh.vertices.size();
    if (n == 0 || mesh.indices.size() < 3) return false;
    Vector3 lo = mesh.vertices[0].position, hi = lo;
    for (const MeshVertex& v : mesh.vertices) {
        if (!(std::fabs(v.position.x) <= FLT_MAX && std::fabs(v.position.y) <= FLT_MAX &&
              std::fabs(v.position.z) <= FLT_MAX))
            return false;
        lo = Vector3::Min(lo, v.position);
        hi = Vector3::Max(hi, v.position);
    }
    const float eps = std::max(weldEps, 0.0f);
    const float size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    PointWelder welder;
    welder.Reset(eps, std::max({16.0f * eps, 1e-6f * size, 1e-30f}), n);
    std::vector<uint32_t> ids(n);
    for (size_t i = 0; i < n; ++i) ids[i] = welder.Weld(mesh.vertices[i].position);
    std::vector<std::pair<uint64_t, uint32_t>> edges;
    edges.reserve(mesh.indices.size());
    for (size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) {
        uint32_t w[3];
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = mesh.indices[t + static_cast<size_t>(k)];
            if (i >= n) return false;
            w[k] = ids[i];
        }
        // A triangle collapsed by welding walks one edge both ways: it adds nothing.
        if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = w[k], b = w[(k + 1) % 3];
            const uint64_t key = a < b ? (static_cast<uint64_t>(a) << 32 | b) : (static_cast<uint64_t>(b) << 32 | a);
            edges.push_back({key, a < b ? 0u : 1u});
        }
    }
    if (edges.empty()) return false;
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size(); i += 2) {
        if (i + 1 >= edges.size() || edges[i].first != edges[i + 1].first) return false;
        if (edges[i].second != 0 || edges[i + 1].second != 1) return false;
        if (i + 2 < edges.size() && edges[i + 2].first == edges[i].first) return false;
    }
    return true;
}

}  // namespace platform
