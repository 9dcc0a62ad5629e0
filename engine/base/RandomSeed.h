#pragma once
// The deal random source, one per process. Every deal re-seeds it, so a
// stage, a seed and the same stage list give the same cards on every device.

#include <cstdint>

#include "engine/base/SubtractiveGenerator.h"

namespace Lumo::Base {

class RandomSeed {
public:
    static RandomSeed& Instance();
    // What a seed of 0 stands for: the low 32 bits of the UTC time in
    // milliseconds plus the last frame's duration in whole milliseconds.
    static int32_t TimeBasedSeed();

    // Re-seeds the shared generator. A seed of 0 is replaced by a time-based
    // one (UTC milliseconds plus the last frame's milliseconds, 32-bit wrap).
    void Init(int32_t seed);

    // The 32-bit seed the last Init actually used.
    int32_t Seed() const { return static_cast<int32_t>(static_cast<uint32_t>(m_init_seed)); }

    // min + (g mod (max - min)) from the shared generator.
    int32_t Range(int32_t min, int32_t max) { return m_rand.Range(min, max); }

    // A separate 15-bit linear congruential step on m_seed (0..32767); it
    // never touches the shared generator and no deal uses it.
    int32_t Next();

    static SubtractiveGenerator& Generator() { return m_rand; }

private:
    RandomSeed() = default;

    static inline SubtractiveGenerator m_rand{0};
    int64_t m_seed = 0;
    int64_t m_init_seed = 0;
};

}  // namespace Lumo::Base
