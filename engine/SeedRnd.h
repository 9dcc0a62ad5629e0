#pragma once
// The AI solver's own generator, separate from the deal generator so that a
// search never disturbs the deal sequence. Its draws use the sample-based
// forms (g / (2^31 - 1)), not the deal's remainder form.

#include <cstdint>

#include "engine/base/SubtractiveGenerator.h"

struct SeedRnd {
    // A seed of 0 is replaced by a time-based one (UTC milliseconds plus the
    // last frame's milliseconds, 32-bit wrap), the same rule as the deal's.
    explicit SeedRnd(int32_t seed = 0);

    // min + truncate(sample * (max - min)), in [min, max).
    int32_t Range(int32_t min, int32_t max) { return random.SampleRange(min, max); }
    // (max - min) * sample + min, the sample taken in single precision first.
    float Range(float min, float max);

    int32_t useSeed = 0;  // the seed actually used
    Lumo::Base::SubtractiveGenerator random;
};
