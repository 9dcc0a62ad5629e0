#include "platform/core/Random.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace platform {
namespace {

std::mutex g_mutex;

uint64_t SystemSeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

std::mt19937_64& Engine() {
    static std::mt19937_64 engine(SystemSeed());
    return engine;
}

// Unbiased draw in [0, bound) by rejection (D. Lemire), the same on every
// standard library, unlike std::uniform_int_distribution.
uint64_t Below(uint64_t bound) {
    std::lock_guard lock(g_mutex);
    auto& engine = Engine();
    const uint64_t threshold = (0 - bound) % bound;
    while (true) {
        const uint64_t r = engine();
        const unsigned __int128 m = static_cast<unsigned __int128>(r) * bound;
        if (static_cast<uint64_t>(m) >= threshold) return static_cast<uint64_t>(m >> 64);
    }
}

}  // namespace

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Below(span)));
}

float Random::Value() {
    // 2^24 + 1 evenly spaced values from 0 to 1 inclusive: a float holds them exactly.
    constexpr uint64_t kSteps = 1u << 24;
    return static_cast<float>(static_cast<double>(Below(kSteps + 1)) / kSteps);
}

float Random::Range(float min, float max) {
    const float value = min + (max - min) * Value();
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

void Random::Seed(uint64_t seed) {
    std::lock_guard lock(g_mutex);
    Engine().seed(seed);
}

void Random::Reseed() { Seed(SystemSeed()); }

}  // namespace platform
