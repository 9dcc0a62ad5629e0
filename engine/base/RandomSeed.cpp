/*
 * Derives seeds from the clock and keeps one shared generator, whose Next advances m_seed alone
 * and leaves m_rand untouched.
 */
#include "engine/base/RandomSeed.h"

#include "platform/core/Clock.h"
#include "platform/core/Time.h"

namespace Lumo::Base {
int32_t RandomSeed::TimeBasedSeed() {
    const auto millis = static_cast<uint32_t>(static_cast<uint64_t>(platform::Clock::UtcNowUnixMillis()));
    const auto frameMillis = static_cast<uint32_t>(static_cast<int32_t>(platform::Time::unscaledDeltaTime() * 1000.0f));
    // Unsigned addition wraps where a signed sum could overflow.
    return static_cast<int32_t>(millis + frameMillis);
}

RandomSeed& RandomSeed::Instance() {
    static RandomSeed instance;
    return instance;
}

void RandomSeed::Init(int32_t seed) {
    if (seed == 0) seed = TimeBasedSeed();
    m_seed = seed;
    m_init_seed = seed;
    m_rand = SubtractiveGenerator(seed);
}

int32_t RandomSeed::Next() {
    // A linear congruential step returning bits 16 to 30, so 0 to 32767: m_seed 1 gives 2745024,
    // which yields 41.
    const uint32_t m = static_cast<uint32_t>(m_seed) * 214013u + 2531011u;
    m_seed = static_cast<int64_t>(m & 0x7FFFFFFFu);
    return static_cast<int32_t>((m >> 16) & 0x7FFFu);
}

}  // namespace Lumo::Base
