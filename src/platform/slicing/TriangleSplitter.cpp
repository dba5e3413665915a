/*
 * Cuts an indexed triangle mesh by a plane into a negative and a positive piece, and gathers the
 * segments and in-plane edges that outline the cut. Run expects the vertices to be classified
 * already, with side and index in s_.code and plane distances in s_.dist. For each index range,
 * whole triangles are copied to their side while straddling ones are set aside and cut afterwards.
 * Cutting only numbers the new vertices on crossed edges; MakeSplitVertices computes them last,
 * once PlaceExtras has settled where they go. The methods share s_ as reusable scratch and cut_ as
 * the state of the current cut.
 */
#include "platform/slicing/TriangleSplitter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/slicing/MeshPool.h"

namespace platform::slicing {
namespace {

// A triangle with one vertex alone on one side of the plane and two on the other, none on it
// (nearly every cut triangle): a triangle on the lone vertex's side, a quad (two triangles) on
// the other. The sides of its corners are all but random from one triangle to the next, so the
// case is picked by table and selects rather than by branches. split(negative end, positive
// end) gives an edge's split vertex; returns the triangle's cap segment.
template <typename SplitFn>
CapSegment CutAcross(const MixedTriangle& t, SplitFn&& split, uint32_t*& wn, uint32_t*& wp) {
    // Per pattern of negative corners (neither 0 nor 7 here): the lone corner, the two after it
    // in winding order, and whether the lone corner is the negative one.
    struct Lone {
        uint8_t k, k1, k2;
        bool negative;
    };
    static constexpr Lone kLone[8] = {{0, 1, 2, false}, {0, 1, 2, true},  {1, 2, 0, true},  {2, 0, 1, false},
                                      {2, 0, 1, true},  {1, 2, 0, false}, {0, 1, 2, false}, {0, 1, 2, false}};
    // The low side bit is 1 for negative, so bit i of negs stands for corner i. With corner 0
    // positive and corners 1 and 2 negative, negs is 2 + 4 = 6 and kLone[6] names corner 0 as lone
    // and positive: wp gets x, q1, q2 and wn gets q1, y, z and q1, z, q2.
    const uint32_t negs = ((t.code[0] >> kSideShift) & 1u) | (((t.code[1] >> kSideShift) & 1u) << 1) |
                          (((t.code[2] >> kSideShift) & 1u) << 2);
    const Lone l = kLone[negs];
    const uint32_t x = t.v[l.k], y = t.v[l.k1], z = t.v[l.k2];
    // The negative end has to come first, so the arguments swap with the lone corner's side.
    // Either way q1 lies on edge x-y and q2 on edge x-z.
    const SplitVertex q1 = l.negative ? split(x, y) : split(y, x);
    const SplitVertex q2 = l.negative ? split(x, z) : split(z, x);
    uint32_t* lone = l.negative ? wn : wp;
    uint32_t* other = l.negative ? wp : wn;
    const uint32_t iy = t.code[l.k1] & kIndexMask, iz = t.code[l.k2] & kIndexMask;
    lone[0] = t.code[l.k] & kIndexMask;
    lone[1] = l.negative ? q1.neg : q1.pos;
    lone[2] = l.negative ? q2.neg : q2.pos;
    const uint32_t q1Other = l.negative ? q1.pos : q1.neg, q2Other = l.negative ? q2.pos : q2.neg;
    // The quad q1, y, z, q2 is divided along q1-z, which keeps the triangle's winding in both
    // halves.
    other[0] = q1Other;
    other[1] = iy;
    other[2] = iz;
    other[3] = q1Other;
    other[4] = iz;
    other[5] = q2Other;
    wn = l.negative ? lone + 3 : other + 6;
    wp = l.negative ? other + 6 : lone + 3;
    // The negative piece's new edge runs q1 to q2 if the lone corner is negative and q2 to q1 if
    // not. The segment runs the opposite way, as the cap that closes the negative piece needs.
    // CutTriangle keeps the same rule.
    return l.negative ? CapSegment{q2.cap, q1.cap} : CapSegment{q1.cap, q2.cap};
}

}  // namespace

void TriangleSplitter::Run() {
    const float weldEps = cut_.WeldEps();
    s_.welder.Reset(weldEps, 16.0f * weldEps, 64);
    s_.points.clear();
    s_.pointOfWeld.clear();
    ResetSplitChains();
    s_.segments.clear();
    s_.planeEdges.clear();
    for (int side = 0; side < 2; ++side) {
        for (int g = 0; g < 2; ++g) cut_.used[side][g] = 0;
        // The skin's indices go straight to the piece; a side left empty gives it back.
        cut_.piece[side] = MeshPool::Get().Take();
    }
    for (const IndexRange& r : s_.ranges) CutRange(r);
    // Split points have been numbered without growing the array, so it gets its full size here,
    // before MakeSplitVertices writes through a raw pointer into it.
    s_.points.resize(cut_.pointCount);
    PlaceExtras();
    MakeSplitVertices();
}

void TriangleSplitter::ResetSplitChains() {
    // A completed run leaves the chains empty. One that ended early, for example when CheckIndices
    // threw, leaves heads set, and the old splits list tells which ones. This has to happen before
    // splitCount is zeroed.
    if (!s_.chainsEmpty)
        for (uint32_t k = 0; k < s_.splitCount; ++k) s_.splitHead[s_.splits[k].neg] = kInvalid;
    s_.chainsEmpty = false;
    s_.splitCount = 0;
    if (s_.splitHead.size() < cut_.vertexCount) s_.splitHead.resize(cut_.vertexCount, kInvalid);
}

// Group 0 goes straight into the piece, other groups into scratch. Pointers into the result hold
// only until Room next grows that buffer.
std::vector<uint32_t>& TriangleSplitter::Indices(int side, uint32_t group) {
    return group == 0 ? cut_.piece[side]->indices : s_.cutTris[side];
}

// Grows both sides, since a triangle may end up on either. The buffers' sizes run ahead of what is
// filled; cut_.used holds the real index counts.
void TriangleSplitter::Room(uint32_t group, size_t count) {
    for (int side = 0; side < 2; ++side) {
        std::vector<uint32_t>& buf = Indices(side, group);
        if (buf.size() < cut_.used[side][group] + count) buf.resize(cut_.used[side][group] + count);
    }
}

WriteHeads TriangleSplitter::SortWhole(const uint32_t* begin, const uint32_t* end, const uint32_t* code,
                                       size_t vertexCount, WriteHeads h) {
    for (const uint32_t* ip = begin; ip != end; ip += 3) {
        // The three tests are joined with | to give one rarely taken branch per triangle. They
        // must precede SortOne, whose arguments read code at these indices.
        if ((ip[0] >= vertexCount) | (ip[1] >= vertexCount) | (ip[2] >= vertexCount)) [[unlikely]] {
            h.bad = ip;
            return h;
        }
        SortOne(code[ip[0]], code[ip[1]], code[ip[2]], ip, h);
    }
    return h;
}

// Works in two passes: sort the range in batches, then cut the triangles that were set aside. The
// batch loop stops when ip equals end, so r.count must be a multiple of three.
void TriangleSplitter::CutRange(const IndexRange& r) {
    const uint32_t g = r.group;
    size_t(&used)[2][2] = cut_.used;
    // A triangle is set aside at most once, so this size suffices for the whole range and the
    // mixed pointer stays valid from batch to batch.
    if (s_.straddlers.size() < r.count / 3) s_.straddlers.resize(r.count / 3);
    const uint32_t* code = s_.code.data();
    const size_t vertexCount = cut_.vertexCount;
    const uint32_t* const end = cut_.indices + r.start + r.count;
    MixedTriangle* mixed = s_.straddlers.data();
    for (const uint32_t* ip = cut_.indices + r.start; ip != end;) {
        const size_t left = static_cast<size_t>(end - ip) / 3;
        size_t room = std::min(Indices(0, g).size() - used[0][g], Indices(1, g).size() - used[1][g]) / 3;
        if (room < std::min<size_t>(left, 256)) {
            // With no room and 10000 triangles left, each side grows by 3 * 2500 indices and the
            // next batch is 2500 triangles; with 600 left, the minimum of 256 applies. Every batch
            // therefore makes progress.
            Room(g, 3 * std::min(left, std::max<size_t>(256, left / 4)));
            room = std::min(Indices(0, g).size() - used[0][g], Indices(1, g).size() - used[1][g]) / 3;
        }
        const uint32_t* stop = ip + 3 * std::min(room, left);
        uint32_t* neg = Indices(0, g).data() + used[0][g];
        uint32_t* pos = Indices(1, g).data() + used[1][g];
        WriteHeads heads{neg, pos, mixed, nullptr};
        const uint32_t* from = ip;
#if ORCHARD_SLICER_X86
        if (cut_.simd >= SimdPath::Avx2) from = avx2::SortWhole(from, stop, code, vertexCount, heads);
#endif
        // Carries on from where the AVX2 loop stopped, or does the whole batch when that path is
        // not taken.
        heads = SortWhole(from, stop, code, vertexCount, heads);
        if (heads.bad) CheckIndices(r);
        used[0][g] += static_cast<size_t>(heads.neg - neg);
        used[1][g] += static_cast<size_t>(heads.pos - pos);
        mixed = heads.mixed;
        ip = stop;
    }
    // A careful cut adds at most three vertices to each piece (two splits, or on-plane copies)
    // and six indices (a quad).
    const size_t careful = static_cast<size_t>(mixed - s_.straddlers.data());
    for (int side = 0; side < 2; ++side) {
        std::vector<MeshVertex>& extras = s_.extras[side];
        if (extras.size() < cut_.extraCount[side] + 3 * careful)
            extras.resize(std::max(cut_.extraCount[side] + 3 * careful, 2 * extras.size()));
    }
    // Room may move the buffers, so it is called before wn and wp are taken. Nothing in the
    // cutting below resizes them.
    Room(g, 6 * careful);
    uint32_t* wn = Indices(0, g).data() + used[0][g];
    uint32_t* wp = Indices(1, g).data() + used[1][g];
    if (cut_.plain) {
        CutCrossing(s_.straddlers.data(), mixed, wn, wp);
    } else {
        for (const MixedTriangle* t = s_.straddlers.data(); t != mixed; ++t) {
            const uint32_t c0 = t->code[0], c1 = t->code[1], c2 = t->code[2];
            if ((c0 >> kSideShift) == kOn || (c1 >> kSideShift) == kOn || (c2 >> kSideShift) == kOn)
                CutTriangle(t->v, wn, wp);
            else
                s_.segments.push_back(CutAcross(*t, [this](uint32_t n, uint32_t p) { return Split(n, p); }, wn, wp));
        }
    }
    used[0][g] = static_cast<size_t>(wn - Indices(0, g).data());
    used[1][g] = static_cast<size_t>(wp - Indices(1, g).data());
}

// Called once a bad index has been met. It scans the whole range again so that the message can
// give the highest index rather than the first bad one.
void TriangleSplitter::CheckIndices(const IndexRange& r) const {
    const uint32_t* ip = cut_.indices + r.start;
    uint32_t highest = 0;
    for (uint32_t k = 0; k < r.count; ++k) highest = std::max(highest, ip[k]);
    if (highest >= cut_.vertexCount) [[unlikely]]
        throw std::invalid_argument("MeshSlicer::Slice: index " + std::to_string(highest) + " is past the " +
                                    std::to_string(cut_.vertexCount) + " vertices of the mesh");
}

// The vertex must be negative or on the plane: any code that is not negative is used unmasked as
// an index into onPlane. An on-plane vertex gets its copy in the negative piece on first use,
// numbered after the strict vertices, and later calls return the same number.
uint32_t TriangleSplitter::NegIndex(uint32_t v) {
    const uint32_t c = s_.code[v];
    if ((c >> kSideShift) == kNeg) return c & kIndexMask;
    if (s_.onPlane[c].neg == kInvalid) {
        const uint32_t cap = CapPoint(v);
        s_.onPlane[c].neg = cut_.strict[0] + static_cast<uint32_t>(cut_.extraCount[0]);
        s_.extras[0][cut_.extraCount[0]++] = OnPlaneCopy(v, cap);
    }
    return s_.onPlane[c].neg;
}

uint32_t TriangleSplitter::PosIndex(uint32_t v) {
    const uint32_t c = s_.code[v];
    if ((c >> kSideShift) == kPos) return c & kIndexMask;
    if (s_.onPlane[c].pos == kInvalid) {
        const uint32_t cap = CapPoint(v);
        s_.onPlane[c].pos = cut_.strict[1] + static_cast<uint32_t>(cut_.extraCount[1]);
        s_.extras[1][cut_.extraCount[1]++] = OnPlaneCopy(v, cap);
    }
    return s_.onPlane[c].pos;
}

MeshVertex TriangleSplitter::OnPlaneCopy(uint32_t v, uint32_t cap) const {
    MeshVertex copy = cut_.verts[v];
    // The position comes from the welded point, so the copies in both pieces and the cap coincide
    // exactly.
    copy.position = s_.points[cap];
    return copy;
}

uint32_t TriangleSplitter::NewPoint(const Vector3& p) {
    const uint32_t id = NewPoint();
    if (s_.points.size() < cut_.pointCount) s_.points.resize(cut_.pointCount);
    s_.points[id] = p;
    return id;
}

uint32_t TriangleSplitter::CapPoint(uint32_t onPlaneVertex) {
    OnPlaneVertex& o = s_.onPlane[s_.code[onPlaneVertex]];
    if (o.cap == kInvalid) {
        const uint32_t w = s_.welder.Weld(cut_.verts[onPlaneVertex].position);
        // A weld number equal to the list's size means a new weld. The extra mapping is needed
        // because split points draw on the same point numbers, so weld numbers and point numbers
        // drift apart.
        if (w == s_.pointOfWeld.size()) s_.pointOfWeld.push_back(NewPoint(s_.welder.Point(w)));
        o.cap = s_.pointOfWeld[w];
    }
    return o.cap;
}

// Edges are keyed negative end first, so two triangles sharing an edge get the same split
// whichever way each runs along it. If vertex 7 is cut towards 12 and then 20 as splits 0 and 1,
// its head is 1, split 1 links to 0, and 0 ends the chain.
SplitVertex TriangleSplitter::Split(uint32_t vNeg, uint32_t vPos) {
    // The edges already cut at the negative end are chained from it; a vertex has few.
    uint32_t& head = s_.splitHead[vNeg];
    for (uint32_t k = head; k != kInvalid; k = s_.splits[k].next)
        if (s_.splits[k].pos == vPos) return s_.splits[k].vertex;
    // Numbers only for now: the vertex itself is worked out with all the others at once in
    // MakeSplitVertices, where the divisions and square roots of many splits overlap.
    const uint32_t id = s_.splitCount++;
    if (s_.splits.size() < s_.splitCount) s_.splits.resize(std::max<size_t>(64, 2 * s_.splits.size()));
    const SplitVertex sv{cut_.strict[0] + static_cast<uint32_t>(cut_.extraCount[0]++),
                         cut_.strict[1] + static_cast<uint32_t>(cut_.extraCount[1]++), NewPoint()};
    s_.splits[id] = {vNeg, vPos, head, sv};
    head = id;
    return sv;
}

void TriangleSplitter::CutCrossing(const MixedTriangle* t, const MixedTriangle* end, uint32_t*& wnOut,
                                   uint32_t*& wpOut) {
    const size_t careful = static_cast<size_t>(end - t);
    const uint32_t first = s_.splitCount;
    // With no on-plane copies, one number k serves as split, extra vertex on both sides and cap
    // point. That holds only while all four counters agree, so they are also advanced together at
    // the end.
    assert(cut_.extraCount[0] == first && cut_.extraCount[1] == first && cut_.pointCount == first);
    // Each triangle cuts two edges, so this is the most that can be added. Sizing up front lets
    // the loop use raw pointers without checks.
    if (s_.splits.size() < first + 2 * careful) s_.splits.resize(std::max(first + 2 * careful, 2 * s_.splits.size()));
    const size_t segmentBase = s_.segments.size();
    s_.segments.resize(segmentBase + careful);
    SplitEdge* const splits = s_.splits.data();
    uint32_t* const splitHead = s_.splitHead.data();
    CapSegment* segment = s_.segments.data() + segmentBase;
    const uint32_t negBase = cut_.strict[0], posBase = cut_.strict[1];
    uint32_t made = first;
    // The split of the edge from negative vertex n to positive vertex p, made once.
    auto split = [&](uint32_t n, uint32_t p) {
        uint32_t& head = splitHead[n];
        for (uint32_t k = head; k != kInvalid; k = splits[k].next)
            if (splits[k].pos == p) return SplitVertex{negBase + k, posBase + k, k};
        const uint32_t id = made++;
        splits[id].neg = n;
        splits[id].pos = p;
        splits[id].next = head;
        head = id;
        return SplitVertex{negBase + id, posBase + id, id};
    };
    uint32_t* wn = wnOut;
    uint32_t* wp = wpOut;
    for (; t != end; ++t, ++segment) *segment = CutAcross(*t, split, wn, wp);
    s_.splitCount = made;
    cut_.extraCount[0] = cut_.extraCount[1] = cut_.pointCount = made;
    wnOut = wn;
    wpOut = wp;
}

void TriangleSplitter::CutTriangle(const uint32_t* tri, uint32_t*& wn, uint32_t*& wp) {
    const uint32_t v[3] = {tri[0], tri[1], tri[2]};
    const uint32_t s[3] = {Side(v[0]), Side(v[1]), Side(v[2])};
    const int negs = (s[0] == kNeg) + (s[1] == kNeg) + (s[2] == kNeg);
    const int poss = (s[0] == kPos) + (s[1] == kPos) + (s[2] == kPos);
    const int ons = 3 - negs - poss;
    // No edge is crossed here, so the triangle goes whole to one piece, with on-plane corners
    // replaced by that piece's copies.
    if (negs == 0 || poss == 0) {
        bool toNeg = poss == 0;
        if (ons == 3) {
            // Lying in the plane: it bounds the solid on the side its normal faces away from.
            const Vector3& a = cut_.verts[v[0]].position;
            const Vector3 fn = Vector3::Cross(cut_.verts[v[1]].position - a, cut_.verts[v[2]].position - a);
            // A triangle with no area gives a zero product and goes to the negative piece.
            toNeg = Vector3::Dot(fn, cut_.n) >= 0.0f;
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
            // The report runs in the negative cap's direction: against the winding of a triangle
            // in the negative piece, along that of one in the positive piece.
            if (toNeg)
                AddPlaneEdge(CapPoint(b), CapPoint(a));
            else
                AddPlaneEdge(CapPoint(a), CapPoint(b));
        }
        return;
    }
    if (ons == 1) {
        const int k = s[0] == kOn ? 0 : (s[1] == kOn ? 1 : 2);
        // Starting from the on-plane corner and going round in order keeps the winding. The plane
        // passes through o and cuts the opposite edge a-b, leaving one triangle on each side.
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

void TriangleSplitter::AddSegment(uint32_t a, uint32_t b) {
    if (a != b) s_.segments.push_back({a, b});
}

// Seen from one triangle: +1 when the edge runs lo -> hi in the negative cap's direction, -1
// when it runs hi -> lo (OutlineWelder pairs the reports up).
void TriangleSplitter::AddPlaneEdge(uint32_t a, uint32_t b) {
    // Two on-plane vertices that weld to one point leave an edge without length, which is dropped.
    if (a == b) return;
    if (a < b)
        s_.planeEdges.push_back({a, b, 1});
    else
        s_.planeEdges.push_back({b, a, -1});
}

void TriangleSplitter::PlaceExtras() {
    for (int side = 0; side < 2; ++side) {
        // A plain cut has written no extras yet, so its split vertices can go directly behind the
        // piece's strict ones. Otherwise on-plane copies already sit in s_.extras and the splits
        // join them there. The vertices must not be resized between here and the end of
        // MakeSplitVertices, as extraOut points into them.
        if (cut_.plain && cut_.extraCount[side] > 0) {
            std::vector<MeshVertex>& vertices = cut_.piece[side]->vertices;
            vertices.resize(cut_.strict[side] + cut_.extraCount[side] + cut_.pointCount);
            cut_.extraOut[side] = vertices.data() + cut_.strict[side];
        } else {
            cut_.extraOut[side] = s_.extras[side].data();
        }
    }
}

void TriangleSplitter::MakeSplitVertices() {
    const float* dist = s_.dist.data();
    const SplitTargets out{cut_.extraOut[0], cut_.extraOut[1], s_.points.data(), s_.splits.data(), cut_.verts,
                           cut_.strict[0],   cut_.strict[1],   cut_.plain};
    uint32_t* splitHead = s_.splitHead.data();
    const uint32_t count = s_.splitCount;
    // Holds because splitHead is put back to kInvalid for each split while the vertices are made;
    // the SSE2 path is handed splitHead for this too.
    s_.chainsEmpty = true;
#if ORCHARD_SLICER_X86
    if (cut_.simd >= SimdPath::Sse2) {
        sse2::MakeSplitVertices(out, count, dist, splitHead, cut_.splitLo, cut_.splitHi);
        return;
    }
#endif
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Without any splits the box stays inverted, lo at plus infinity and hi at minus infinity.
    Vector3 lo{kInf, kInf, kInf}, hi = -lo;
    for (uint32_t k = 0; k < count; ++k) {
        const SplitEdge& e = out.edges[k];
        splitHead[e.neg] = kInvalid;
        const float da = dist[e.neg], db = dist[e.pos];
        // The ends lie strictly on opposite sides, so the divisor is not zero and t falls between
        // 0 and 1. Distances of -1 and 3 give -1 / -4 = 0.25, a quarter of the way from the
        // negative end.
        const float t = da / (da - db);
        const MeshVertex& a = out.verts[e.neg];
        const MeshVertex& b = out.verts[e.pos];
        MeshVertex m;
        m.position = a.position + (b.position - a.position) * t;
        const Vector3 n = a.normal + (b.normal - a.normal) * t;
        const float length = std::sqrt(Vector3::Dot(n, n));
        // Opposed normals can nearly cancel out, and dividing by such a small length would blow up
        // rounding noise.
        m.normal = length > 1e-5f ? n * (1.0f / length) : Vector3{};
        m.uv = a.uv + (b.uv - a.uv) * t;
        const SplitVertex slot = out.Slots(k);
        out.neg[slot.neg] = m;
        out.pos[slot.pos] = m;
        out.points[slot.cap] = m.position;
        lo = Vector3::Min(lo, m.position);
        hi = Vector3::Max(hi, m.position);
    }
    cut_.splitLo = lo;
    cut_.splitHi = hi;
}

}  // namespace platform::slicing
