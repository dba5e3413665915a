/*
 * Decides which kernels a cut runs. Active returns the path a live Scope has forced, else the one
 * worked out at its first unforced call from the ORCHARD_SIMD variable and Best. Choose depends
 * only on its arguments, so it can be tried for any machine.
 */
#include "platform/slicing/SimdDispatch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/log/Debug.h"

namespace platform::slicing {
namespace {

// The path a Scope forced, or -1 for the one chosen at start.
std::atomic<int> forced{-1};

SimdPath ChooseOnce() {
    std::string warning;
    const SimdPath path = SimdDispatch::Choose(std::getenv("ORCHARD_SIMD"), SimdDispatch::Best(), warning);
    if (!warning.empty()) Debug::LogWarning(warning);
    return path;
}

}  // namespace

SimdPath SimdDispatch::Active() {
    const int f = forced.load(std::memory_order_relaxed);
    if (f >= 0) return static_cast<SimdPath>(f);
    // A function-local static is initialised once even when threads race here, so the variable is
    // read and the warning logged at most once.
    static const SimdPath chosen = ChooseOnce();
    return chosen;
}

SimdPath SimdDispatch::Best() {
#if ORCHARD_SLICER_X86
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return avx2 ? SimdPath::Avx2 : SimdPath::Sse2;
#else
    return SimdPath::Scalar;
#endif
}

const char* SimdDispatch::Name(SimdPath path) {
    switch (path) {
        case SimdPath::Sse2: return "sse2";
        case SimdPath::Avx2: return "avx2";
        case SimdPath::Scalar: break;
    }
    return "scalar";
}

SimdPath SimdDispatch::Choose(const char* request, SimdPath best, std::string& warning) {
    warning.clear();
    if (!request || !*request) return best;
    for (const SimdPath path : {SimdPath::Scalar, SimdPath::Sse2, SimdPath::Avx2}) {
        if (std::strcmp(request, Name(path)) != 0) continue;
        // The enum runs from weakest to strongest, so sse2 asked for where the best is avx2 is
        // granted.
        if (path <= best) return path;
        warning = std::string("slicer: ORCHARD_SIMD=") + Name(path) + " is not available on this machine, using " +
                  Name(best);
        return best;
    }
    warning = std::string("slicer: ORCHARD_SIMD is not scalar, sse2 or avx2, using ") + Name(best);
    return best;
}

// Keeping the earlier value lets scopes nest, as long as they end in reverse order.
SimdDispatch::Scope::Scope(SimdPath path) : before_(forced.load()) {
    forced.store(static_cast<int>(path <= Best() ? path : Best()));
}

SimdDispatch::Scope::~Scope() { forced.store(before_); }

}  // namespace platform::slicing
