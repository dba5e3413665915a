#include "platform/slicing/VertexClassifier.h"

#include "platform/slicing/SliceKernels.h"

namespace platform::slicing {

bool VertexClassifier::Run() {
    SliceScratch& s = cut_.s;
    const size_t n = cut_.vertexCount;
    if (s.code.size() < n) {
        s.code.resize(n);
        s.dist.resize(n);
    }
    ClassifyState c{cut_.verts, cut_.n.x, cut_.n.y, cut_.n.z, cut_.dist, cut_.eps, s.dist.data(), s.code.data(),
                    {0, 0, 0}, true};
    size_t i = 0;
#if ORCHARD_SLICER_X86
    // Eight vertices at a time with AVX2, then four with SSE2; the rest one by one.
    if (cut_.simd >= SimdPath::Avx2) i = avx2::Classify(c, n);
    if (cut_.simd >= SimdPath::Sse2) i = sse2::Classify(c, i, n);
#endif
    for (; i < n; ++i) ClassifyOne(c, i);
    cut_.strict[0] = c.count[kNeg];
    cut_.strict[1] = c.count[kPos];
    cut_.plain = c.count[kOn] == 0;
    s.onPlane.assign(c.count[kOn], {kInvalid, kInvalid, kInvalid});
    return c.finite;
}

}  // namespace platform::slicing
