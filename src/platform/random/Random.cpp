/*
 * Steps a four-word xorshift state and derives ranged integers and floats from its raw draws.
 * InitState fills the state from the seed alone, so a result depends on the seed and the number of
 * draws before it.
 */
#include "platform/random/Random.h"

namespace platform {

namespace {

// SplitMix32-style mixing so neighbouring seeds give unrelated states.
uint32_t Mix(uint32_t z) {
    z += 0x9E3779B9u;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

}  // namespace

void RandomGenerator::InitState(int32_t seed) {
    uint32_t z = static_cast<uint32_t>(seed);
    for (uint32_t& s : s_) {
        z = Mix(z);
        s = z;
    }
    // Shifts and xors can never leave an all-zero state, so every later draw would be 0.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomGenerator::NextUInt() {
    uint32_t t = s_[0] ^ (s_[0] << 11);
    s_[0] = s_[1];
    s_[1] = s_[2];
    s_[2] = s_[3];
    s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
    return s_[3];
}

int32_t RandomGenerator::Range(int32_t min, int32_t max) {
    if (max <= min) return min;
    // Taken in 64 bits because max - min can overflow int32_t. Range(3, 7) has span 4, so a draw
    // of 10 gives 3 + 2 = 5.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    return static_cast<int32_t>(static_cast<int64_t>(min) + NextUInt() % span);
}

float RandomGenerator::Value() {
    // 24 bits of the draw over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) {
    float t = Value();
    float r = min + (max - min) * t;
    if (t >= 1.0f) return max;
    return r;
}

RandomGenerator& Random::Shared() {
    static RandomGenerator shared;
    return shared;
}

RandomGenerator& Random::Effects() {
    static RandomGenerator effects(0x5EED);
    return effects;
}

}  // namespace platform
