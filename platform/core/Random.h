#pragma once
// The game's general random source (effects, AI idle times, names); the deal
// generator has its own. Seeded from the system at start; tests call Seed for
// repeatable draws. Safe from any thread.

#include <cstdint>

namespace platform {

class Random {
public:
    // Uniform integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    // Uniform real in [min, max], both ends possible.
    static float Range(float min, float max);
    // Uniform real in [0, 1], both ends possible.
    static float Value();

    static void Seed(uint64_t seed);
    // Back to a seed from the system's entropy source.
    static void Reseed();
};

}  // namespace platform
