#include "engine/SeedRnd.h"

#include "platform/core/Clock.h"
#include "platform/core/Time.h"

namespace {

int32_t TimeBasedSeed() {
    const auto millis = static_cast<uint32_t>(static_cast<uint64_t>(platform::Clock::UtcNowUnixMillis()));
    const auto frameMillis = static_cast<uint32_t>(static_cast<int32_t>(platform::Time::unscaledDeltaTime() * 1000.0f));
    return static_cast<int32_t>(millis + frameMillis);
}

}  // namespace

SeedRnd::SeedRnd(int32_t seed) : useSeed(seed == 0 ? TimeBasedSeed() : seed), random(useSeed) {}

float SeedRnd::Range(float min, float max) {
    const auto sample = static_cast<float>(random.Sample());
    return (max - min) * sample + min;
}
