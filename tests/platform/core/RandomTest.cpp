/*
 * Checks the ranges and repeatability of the shared random generator and the shape of generated
 * GUID text. The generator is static: Seed fixes the sequence that later Range and Value calls
 * draw from, which makes the sampling tests repeatable.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Guid.h"
#include "platform/core/Random.h"

using platform::Random;

namespace {

TEST(Random, IntegerRangeExcludesMaxAndReachesEveryValue) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // The values -3 to 3; the upper bound 4 is excluded.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(Random::Range(5, 5), 5);
    // An empty or reversed range gives its first argument.
    EXPECT_EQ(Random::Range(5, 2), 5);
    // The width of this range, 4294967295, does not fit in an int, so a plain int subtraction
    // would overflow.
    const int wide = Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, RealRangeStaysInsideBothEnds) {
    Random::Seed(11);
    // Each starts at the opposite end, so the first draws replace them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::Range(0.5f, 2.0f);
        ASSERT_GE(v, 0.5f);
        ASSERT_LE(v, 2.0f);
        const float u = Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

TEST(Random, SameSeedSameSequence) {
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) v.push_back(Random::Range(0, 1000));
        return v;
    };
    Random::Seed(42);
    const auto a = draw();
    Random::Seed(42);
    EXPECT_EQ(draw(), a);
    // Later draws should not continue the sequence of seed 42.
    Random::Reseed();
}

TEST(Guid, VersionFourTextAndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string g = platform::NewGuidText();
        ASSERT_EQ(g.size(), 36u) << g;
        for (size_t c = 0; c < g.size(); ++c) {
            if (c == 8 || c == 13 || c == 18 || c == 23)
                ASSERT_EQ(g[c], '-') << g;
            else
                ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(g[c])) && !std::isupper(g[c])) << g;
        }
        // Index 14 is the version digit. Index 19 starts with the variant bits 10, which leaves 8,
        // 9, a or b.
        EXPECT_EQ(g[14], '4') << g;
        EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
