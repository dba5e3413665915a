#pragma once

#include <cstdint>

namespace platform {

/// A deterministic xorshift128 generator. Same seed, same sequence, on every standard library.
class RandomGenerator {
public:
    RandomGenerator() { InitState(0); }
    explicit RandomGenerator(int32_t seed) { InitState(seed); }

    /// Re-seeds the generator through a fixed mixing of the seed.
    void InitState(int32_t seed);
    /// Next raw 32-bit value.
    uint32_t NextUInt();
    /// Integer in [min, max - 1]; min when max <= min.
    int32_t Range(int32_t min, int32_t max);
    /// Float in [min, max], both ends included.
    float Range(float min, float max);
    /// Float in [0, 1], both ends included.
    float Value();

private:
    uint32_t s_[4] = {};
};

/// The one shared generator of the game. The engine's own effects use Random::Effects().
class Random {
public:
    /// Re-seeds the shared generator.
    static void InitState(int32_t seed) { Shared().InitState(seed); }
    /// Integer in [min, max - 1]; min when max <= min.
    static int32_t Range(int32_t min, int32_t max) { return Shared().Range(min, max); }
    /// Float in [min, max], both ends included.
    static float Range(float min, float max) { return Shared().Range(min, max); }
    /// Float in [0, 1].
    static float value() { return Shared().Value(); }

    /// The game's generator.
    static RandomGenerator& Shared();
    /// The engine's separate generator for particle spread and shake directions, so the game's
    /// sequence depends only on the game's own draws.
    static RandomGenerator& Effects();
};

}  // namespace platform
