/*
 * Tests which SIMD path the slicer's cuts take. Choose is fed made-up requests and best paths, so
 * its fallback rules are checked the same way on every machine. The later tests read Active and
 * Best from the machine they run on, so they compare the two instead of expecting a fixed path. A
 * Scope changes what Active returns until it is destroyed.
 */
#include "platform/slicing/SimdDispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using platform::slicing::SimdDispatch;
using platform::slicing::SimdPath;

TEST(SimdDispatch, ARequestGivesItsPathOrTheBestThereIsWithOneWarning) {
    struct Case {
        const char* request;
        SimdPath best;
        SimdPath chosen;
        bool warns;
    };
    // Unset and empty requests take the best path quietly. Names match by exact case: "AVX2" ends
    // on Avx2 only because that is the best, and still warns. "avx2" with best Sse2 falls back to
    // Sse2.
    const Case cases[] = {
        {nullptr, SimdPath::Avx2, SimdPath::Avx2, false},  {"", SimdPath::Sse2, SimdPath::Sse2, false},
        {"scalar", SimdPath::Avx2, SimdPath::Scalar, false}, {"sse2", SimdPath::Avx2, SimdPath::Sse2, false},
        {"avx2", SimdPath::Avx2, SimdPath::Avx2, false},   {"avx2", SimdPath::Sse2, SimdPath::Sse2, true},
        {"sse2", SimdPath::Scalar, SimdPath::Scalar, true}, {"AVX2", SimdPath::Avx2, SimdPath::Avx2, true},
        {"neon", SimdPath::Sse2, SimdPath::Sse2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request ? c.request : "(unset)") + " with best " + SimdDispatch::Name(c.best));
        // Starts non-empty so that a quiet choice has to clear it; otherwise the old text would
        // count as a warning.
        std::string warning = "stale";
        EXPECT_EQ(SimdDispatch::Choose(c.request, c.best, warning), c.chosen);
        EXPECT_EQ(!warning.empty(), c.warns);
        // The line names the path taken instead.
        if (c.warns) {
            EXPECT_NE(warning.find(SimdDispatch::Name(c.chosen)), std::string::npos) << warning;
        }
    }
}

TEST(SimdDispatch, CutsTakeThePathTheEnvironmentAsksForWhenTheMachineHasIt) {
    // ctest runs the slicer's tests once per path with ORCHARD_SIMD set: this is what makes
    // those runs cover the path they name.
    const char* request = std::getenv("ORCHARD_SIMD");
    std::string warning;
    EXPECT_EQ(SimdDispatch::Active(), SimdDispatch::Choose(request, SimdDispatch::Best(), warning));
    if (request && std::strcmp(request, "scalar") == 0) {
        EXPECT_EQ(SimdDispatch::Active(), SimdPath::Scalar);
    }
}

TEST(SimdDispatch, AScopeForcesAPathItCanRunAndRestoresTheOneBefore) {
    const SimdPath before = SimdDispatch::Active();
    {
        const SimdDispatch::Scope scalar(SimdPath::Scalar);
        EXPECT_EQ(SimdDispatch::Active(), SimdPath::Scalar);
        {
            // On a machine whose best is Sse2, this scope yields Sse2, hence the comparison with
            // Best.
            const SimdDispatch::Scope best(SimdPath::Avx2);
            EXPECT_EQ(SimdDispatch::Active(), SimdDispatch::Best());
        }
        EXPECT_EQ(SimdDispatch::Active(), SimdPath::Scalar);
    }
    EXPECT_EQ(SimdDispatch::Active(), before);
}

#if ORCHARD_SLICER_X86
// The comparison needs Scalar to sort below Sse2 in the enum.
TEST(SimdDispatch, AnX86BuildHasAtLeastSse2) { EXPECT_GE(SimdDispatch::Best(), SimdPath::Sse2); }
#endif

}  // namespace
