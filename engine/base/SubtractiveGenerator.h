#pragma once
// The seeded generator every deal draws from: a subtractive generator with a
// 55-entry table (MSEED 161803398, MBIG 2^31 - 1). Every device must produce
// the same values from the same seed, so all arithmetic is 32-bit with
// wrap-around, done in uint32_t because signed overflow is undefined in C++.

#include <array>
#include <cstdint>

namespace Lumo::Base {

class SubtractiveGenerator {
public:
    static constexpr int32_t MSEED = 161803398;
    static constexpr int32_t MBIG = 2147483647;

    explicit SubtractiveGenerator(int32_t seed = 0);

    // The next raw value g, 0 <= g <= 2147483646.
    int32_t NextValue();

    // The deal's form: min + (g mod (max - min)). Callers pass max > min;
    // one value is drawn even when the range holds a single number.
    int32_t Range(int32_t min, int32_t max);

    // The solver's forms: sample = g / (2^31 - 1) in double precision,
    // an integer in [min, max) = min + truncate(sample * (max - min)).
    double Sample();
    int32_t SampleRange(int32_t min, int32_t max);
    double NextDouble() { return Sample(); }

private:
    std::array<int32_t, 56> m_seedArray{};  // entries 1..55 are used
    int32_t m_inext = 0;
    int32_t m_inextp = 21;
};

}  // namespace Lumo::Base
