// Mesh slicer cost on UV spheres of about 1k, 5k, 20k and 80k triangles: one cut making both
// halves and both caps, against a plain copy of the same mesh data (the floor any cut has to
// pay to produce its output) and, when built with ORCHARD_WITH_CGAL, against CGAL's
// Polygon_mesh_processing::clip with clip_volume for both halves. BM_SliceSpherePath times the
// 1k and 5k cuts on each SIMD path the CPU has.
//
// The Time column is Google Benchmark's mean; the counters (ns_per_tri and the x_ ratios) use
// the best of several batches of each side, so a busy machine's stalls do not set the ratios.
// The cut and the copy are measured in alternating rounds, so a stall that lasts a while cannot
// fall on one of them only.
//
// The cut keeps its last few results alive, as the game keeps its pieces for a while: freeing
// every result at once would make the allocator hand whole pages back to the system and fault
// them in again on the next cut, which measures the allocator rather than the cut.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/render/Primitives.h"
#include "platform/slicing/MeshSlicer.h"
#include "platform/slicing/SimdDispatch.h"

#ifdef ORCHARD_WITH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

using platform::Mesh;
using platform::MeshSlicer;
using platform::SlicePlane;
using platform::Vector3;

struct SphereSize {
    int longitude, latitude;
};
// 2 * longitude * (latitude - 1) triangles: 960, 5040, 20448, 82368.
constexpr SphereSize kSizes[] = {{32, 16}, {72, 36}, {144, 72}, {288, 144}};

const Mesh& Sphere(int64_t index) {
    static std::unique_ptr<Mesh> meshes[4];
    std::unique_ptr<Mesh>& m = meshes[index];
    if (!m) m = std::make_unique<Mesh>(platform::Primitives::Sphere(0.5f, kSizes[index].longitude, kSizes[index].latitude));
    return *m;
}

// A slanted cut a little off the centre, as a sword stroke makes it.
SlicePlane Cut() { return {Vector3{1.0f, 0.35f, 0.2f}.Normalized(), 0.03f}; }

using Clock = std::chrono::steady_clock;

// Best average time of fn over a few batches, in nanoseconds.
template <typename Fn>
double BestNs(Fn&& fn, int batch, int batches = 15) {
    double best = 1e300;
    for (int b = 0; b < batches; ++b) {
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i) fn();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / batch;
        best = std::min(best, ns);
    }
    return best;
}

// The floor: copying the mesh's vertices and indices into buffers that already exist.
struct CopyFloor {
    std::vector<unsigned char> vertices, indices;
    explicit CopyFloor(const Mesh& m)
        : vertices(m.vertices.size() * sizeof(platform::MeshVertex)), indices(m.indices.size() * sizeof(uint32_t)) {}
    void Run(const Mesh& m) {
        std::memcpy(vertices.data(), m.vertices.data(), vertices.size());
        std::memcpy(indices.data(), m.indices.data(), indices.size());
        benchmark::ClobberMemory();
    }
};

// Best times of a cut and of the copy floor, in nanoseconds, measured in alternating rounds.
struct CutAndCopy {
    double cut = 1e300, copy = 1e300;
};

CutAndCopy MeasureCutAndCopy(const Mesh& m, int rounds = 5) {
    const SlicePlane plane = Cut();
    platform::SliceResult live[8];
    size_t next = 0;
    CopyFloor floor(m);
    CutAndCopy best;
    for (int r = 0; r < rounds; ++r) {
        best.cut = std::min(best.cut, BestNs(
                                          [&] {
                                              live[next++ & 7] = MeshSlicer::Slice(m, plane);
                                              benchmark::DoNotOptimize(live[(next - 1) & 7].negative.get());
                                          },
                                          50, 3));
        best.copy = std::min(best.copy, BestNs([&] { floor.Run(m); }, 200, 3));
    }
    return best;
}

void Report(benchmark::State& state, const Mesh& m, double nsPerCut) {
    const double tris = static_cast<double>(m.TriangleCount());
    state.counters["tris"] = tris;
    state.counters["ns_per_tri"] = nsPerCut / tris;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.TriangleCount()));
}

// One cut of sphere `index` per iteration, then the best batches in the counters.
void CutSphere(benchmark::State& state, int64_t index) {
    const Mesh& m = Sphere(index);
    const SlicePlane plane = Cut();
    platform::SliceResult live[8];
    size_t next = 0;
    for (auto _ : state) {
        platform::SliceResult& r = live[next++ & 7];
        r = MeshSlicer::Slice(m, plane);
        benchmark::DoNotOptimize(r.negative.get());
        benchmark::DoNotOptimize(r.positive.get());
    }
    // The counters compare best batches with best batches (as the CGAL ratio does), so a
    // shared machine's stalls during one of the runs do not decide the ratios. The pieces cut
    // above go back first: the measurement keeps its own eight alive, as above.
    for (platform::SliceResult& r : live) r = {};
    const CutAndCopy best = MeasureCutAndCopy(m);
    Report(state, m, best.cut);
    state.counters["x_memcpy"] = best.cut / best.copy;
}

void BM_SliceSphere(benchmark::State& state) { CutSphere(state, state.range(0)); }
BENCHMARK(BM_SliceSphere)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The same cut on each SIMD path (the second argument: 0 scalar, 1 SSE2, 2 AVX2); a path the
// CPU lacks is skipped.
void BM_SliceSpherePath(benchmark::State& state) {
    using platform::slicing::SimdDispatch;
    using platform::slicing::SimdPath;
    const SimdPath path = static_cast<SimdPath>(state.range(1));
    if (path > SimdDispatch::Best()) {
        state.SkipWithError("the CPU lacks this path");
        return;
    }
    const SimdDispatch::Scope forced(path);
    CutSphere(state, state.range(0));
    state.SetLabel(SimdDispatch::Name(path));
}
BENCHMARK(BM_SliceSpherePath)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

void BM_CopyFloor(benchmark::State& state) {
    const Mesh& m = Sphere(state.range(0));
    CopyFloor floor(m);
    const auto t0 = Clock::now();
    for (auto _ : state) floor.Run(m);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      static_cast<double>(std::max<int64_t>(1, state.iterations()));
    Report(state, m, ns);
}
BENCHMARK(BM_CopyFloor)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

#ifdef ORCHARD_WITH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The sphere as a CGAL mesh: seam and pole duplicates merged, since CGAL needs a closed
// manifold to clip a volume.
CgalMesh ToCgal(const Mesh& m) {
    CgalMesh out;
    std::map<std::tuple<float, float, float>, CgalMesh::Vertex_index> welded;
    std::vector<CgalMesh::Vertex_index> ids(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3& p = m.vertices[i].position;
        auto [it, added] = welded.try_emplace(std::make_tuple(p.x, p.y, p.z), CgalMesh::Vertex_index());
        if (added) it->second = out.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
        ids[i] = it->second;
    }
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        out.add_face(ids[m.indices[t]], ids[m.indices[t + 1]], ids[m.indices[t + 2]]);
    return out;
}

void CgalCut(const CgalMesh& whole, const Kernel::Plane_3& plane) {
    namespace PMP = CGAL::Polygon_mesh_processing;
    CgalMesh below = whole, above = whole;
    PMP::clip(below, plane, CGAL::parameters::clip_volume(true));
    PMP::clip(above, plane.opposite(), CGAL::parameters::clip_volume(true));
    benchmark::DoNotOptimize(below.number_of_faces() + above.number_of_faces());
}

void BM_CgalClipSphere(benchmark::State& state) {
    const Mesh& m = Sphere(state.range(0));
    const CgalMesh whole = ToCgal(m);
    const SlicePlane p = Cut();
    // CGAL keeps the side opposite the plane's normal: a x + b y + c z + d <= 0.
    const Kernel::Plane_3 plane(p.normal.x, p.normal.y, p.normal.z, -p.distance);
    const auto t0 = Clock::now();
    for (auto _ : state) CgalCut(whole, plane);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      static_cast<double>(std::max<int64_t>(1, state.iterations()));
    Report(state, m, ns);
    state.counters["x_slicer"] = ns / MeasureCutAndCopy(m, 3).cut;
}
BENCHMARK(BM_CgalClipSphere)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
