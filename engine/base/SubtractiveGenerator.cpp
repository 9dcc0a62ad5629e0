/*
 * Turns one 32-bit seed into a repeatable stream of integers. The constructor spreads the seed
 * over table entries 1..55 and mixes them; afterwards NextValue walks two indices round that table
 * and overwrites the entry it reads first. Range, Sample and SampleRange all draw through
 * NextValue, so one extra draw of any form shifts the values that follow.
 */
#include "engine/base/SubtractiveGenerator.h"

namespace Lumo::Base {
namespace {

// 32-bit two's-complement arithmetic without undefined behaviour.
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

SubtractiveGenerator::SubtractiveGenerator(int32_t seed) {
    // |INT32_MIN| does not fit; it is taken as INT32_MAX.
    const int32_t subtraction = seed == INT32_MIN ? MBIG : (seed < 0 ? -seed : seed);
    int32_t mj = Sub(MSEED, subtraction);
    m_seedArray[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so i = 1..54 reaches each index 1..54 once: 21, 42, 8, 29 and
        // so on.
        const int ii = (21 * i) % 55;
        m_seedArray[ii] = mk;
        mk = Sub(mj, mk);
        if (mk < 0) mk = Add(mk, MBIG);
        mj = m_seedArray[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i < 56; ++i) {
            int32_t& entry = m_seedArray[i];
            entry = Sub(entry, m_seedArray[1 + (i + 30) % 55]);
            if (entry < 0) entry = Add(entry, MBIG);
        }
    }
    m_inext = 0;
    m_inextp = 21;
}

int32_t SubtractiveGenerator::NextValue() {
    if (++m_inext >= 56) m_inext = 1;
    if (++m_inextp >= 56) m_inextp = 1;
    int32_t r = Sub(m_seedArray[m_inext], m_seedArray[m_inextp]);
    // Keeps the result below MBIG, so Sample stays under 1.0.
    if (r == MBIG) r = MBIG - 1;
    if (r < 0) r = Add(r, MBIG);
    m_seedArray[m_inext] = r;
    return r;
}

int32_t SubtractiveGenerator::Range(int32_t min, int32_t max) {
    const int32_t g = NextValue();
    // 64 bits, because max - min can exceed int32_t; with min 5, max 8 and g 10 the result is 5 +
    // 10 % 3 = 6.
    const int64_t span = static_cast<int64_t>(max) - min;
    if (span <= 0) return min;  // callers never ask this; the value is still drawn
    return static_cast<int32_t>(min + g % span);
}

double SubtractiveGenerator::Sample() {
    return NextValue() * (1.0 / MBIG);
}

int32_t SubtractiveGenerator::SampleRange(int32_t min, int32_t max) {
    const int64_t span = static_cast<int64_t>(max) - min;
    return static_cast<int32_t>(min + static_cast<int64_t>(Sample() * static_cast<double>(span)));
}

}  // namespace Lumo::Base
