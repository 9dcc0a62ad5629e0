/*
 * Seeds the solver's generator and scales its samples; useSeed must stay declared before random,
 * which is built from it.
 */
#include "engine/SeedRnd.h"

#include "engine/base/RandomSeed.h"


SeedRnd::SeedRnd(int32_t seed) : useSeed(seed == 0 ? Lumo::Base::RandomSeed::TimeBasedSeed() : seed), random(useSeed) {}

float SeedRnd::Range(float min, float max) {
    const auto sample = static_cast<float>(random.Sample());
    return (max - min) * sample + min;
}
