/*
 * Checks that equal seeds replay equal sequences, that ranges keep their bounds, and that one seed
 * gives fixed numbers.
 */
#include <gtest/gtest.h>

#include "platform/random/Random.h"

using namespace platform;

TEST(Random, SameSeedSameSequenceAndRangeRules) {
    RandomGenerator a(100), b(100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextUInt(), b.NextUInt());
    RandomGenerator r(7);
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(0, 3);
        // The int range leaves out its upper bound, while the float range may reach it.
        EXPECT_TRUE(v >= 0 && v < 3);
        float f = r.Range(-10.0f, 10.0f);
        EXPECT_TRUE(f >= -10.0f && f <= 10.0f);
    }
    // An empty or reversed int range returns its first argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(Random, GoldenValuesPinTheAlgorithm) {
    // Levels must be the same everywhere: these values may never change.
    RandomGenerator r(100);
    const uint32_t expected[] = {702063839u, 1646111480u, 2677035795u};
    for (uint32_t e : expected) EXPECT_EQ(r.NextUInt(), e);
}

TEST(Random, SharedAndEffectsGeneratorsAreSeparate) {
    Random::InitState(42);
    float first = Random::Range(0.0f, 1.0f);
    Random::InitState(42);
    // This draw must not advance the shared generator.
    Random::Effects().NextUInt();
    EXPECT_EQ(Random::Range(0.0f, 1.0f), first);
}
