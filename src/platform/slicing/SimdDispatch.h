#pragma once

#include <cstdint>
#include <string>

// The slicer's x86 kernels (SSE2 and AVX2) exist in x86-64 builds by GCC or Clang only; every
// other build (the browser's among them) has the scalar reference path alone, and includes no
// intrinsics header.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#define ORCHARD_SLICER_X86 1
#else
#define ORCHARD_SLICER_X86 0
#endif

namespace platform::slicing {

/// The instruction sets the slicer's kernels are written for, each a superset of the one before.
enum class SimdPath : uint8_t { Scalar, Sse2, Avx2 };

/// Picks which kernels the slicer runs. The choice is made once per process, the first time a
/// cut asks: ORCHARD_SIMD in the environment ("scalar", "sse2" or "avx2") names a path, and an
/// unset or empty variable means the best one the CPU has. A path the CPU (or the build) lacks,
/// or a name that is none of the three, falls back to the best path there is, with one warning
/// line in the log. Every path gives the same pieces, bit for bit.
class SimdDispatch {
public:
    /// The path cuts take now.
    static SimdPath Active();
    /// The best path this CPU and build can run.
    static SimdPath Best();
    /// "scalar", "sse2" or "avx2".
    static const char* Name(SimdPath path);
    /// The path a request (the variable's value; null or empty for none) gives on a machine whose
    /// best path is `best`. Sets `warning` to the log line for a request that cannot be honoured,
    /// and clears it otherwise.
    static SimdPath Choose(const char* request, SimdPath best, std::string& warning);

    /// Makes cuts take `path` (at most Best()) until the scope ends, so tests can compare the
    /// paths in one process. Not for use while other threads cut.
    class Scope {
    public:
        explicit Scope(SimdPath path);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        int before_;
    };
};

}  // namespace platform::slicing
