// The protected numbers: value + offset beside the offset, a fresh offset per
// write, and exact read-back at the limits of each type.

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "app/define/Crypt_Float.h"
#include "app/define/Crypt_Int.h"
#include "app/define/Crypt_Long.h"
#include "app/records/Json.h"
#include "platform/core/Random.h"

using namespace AppDefine;

namespace {
// The stored fields, as the save files hold them.
template <class Holder>
std::pair<double, double> Stored(const Holder& holder) {
    // Going through the JSON form reaches the two stored fields directly, which Number() hides by
    // returning only the plain value. A double holds any 32-bit integer exactly but not any 64-bit
    // one.
    const auto j = records::ToJson(holder);
    return {j["_number"].template get<double>(), j["rnd_crypt"].template get<double>()};
}
}  // namespace

TEST(CryptNumbers, NeverWrittenReadsZeroAndAWriteStoresValuePlusOffset) {
    platform::Random::Seed(3);
    EXPECT_EQ(Crypt_Int().Number(), 0);
    EXPECT_EQ(Crypt_Long().Number(), 0);
    EXPECT_EQ(Crypt_Float().Number(), 0.0f);
    EXPECT_EQ(Stored(Crypt_Int()), std::make_pair(0.0, 0.0));

    // With an offset of 1000, the value 5 is stored as 1005 and -3 as 997, so both signs must come
    // back by taking the offset away.
    for (int32_t value : {5, -3}) {
        SCOPED_TRACE(value);
        Crypt_Int holder;
        holder.SetNumber(value);
        const auto [number, offset] = Stored(holder);
        EXPECT_GE(offset, 1000);
        EXPECT_LE(offset, 9999);
        EXPECT_EQ(number, offset + value);
        EXPECT_EQ(holder.Number(), value);
    }
    Crypt_Float f;
    f.SetNumber(0.3f);
    const auto [number, offset] = Stored(f);
    EXPECT_GE(offset, 1000);
    EXPECT_LE(offset, 10000);
    // Floats between 8192 and 16384 lie 1/1024 apart, so a sum rounded there can be off by about
    // 0.00049. An exact comparison would fail for some offsets.
    EXPECT_NEAR(f.Number(), 0.3f, 0.0005f);
}

TEST(CryptNumbers, EachWriteDrawsANewOffset) {
    platform::Random::Seed(4);
    Crypt_Long holder;
    std::set<double> offsets;
    for (int i = 0; i < 20; ++i) {
        holder.SetNumber(77);
        offsets.insert(Stored(holder).second);
        EXPECT_EQ(holder.Number(), 77);
    }
    // Random draws may repeat, so the test asks for more than 10 different offsets in 20 writes,
    // not for 20.
    EXPECT_GT(offsets.size(), 10u);
}

TEST(CryptNumbers, LimitsWrapInsteadOfOverflowingAndReadBackExactly) {
    platform::Random::Seed(5);
    // The maximum less 9998 sits on the edge: offset 9998 just reaches the maximum, while 9999
    // goes one past it.
    const int32_t ints[] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max() - 9998, std::numeric_limits<int32_t>::min() + 1};
    for (int32_t value : ints) {
        SCOPED_TRACE(value);
        for (int draw = 0; draw < 50; ++draw) {
            Crypt_Int holder;
            holder.SetNumber(value);
            ASSERT_EQ(holder.Number(), value);
        }
    }
    Crypt_Int max;
    max.SetNumber(std::numeric_limits<int32_t>::max());
    // Even the smallest offset wraps here: 2147483647 + 1000 becomes -2147482649.
    EXPECT_LT(Stored(max).first, 0) << "the sum wraps to a negative number";

    const int64_t longs[] = {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), -1};
    for (int64_t value : longs) {
        SCOPED_TRACE(value);
        for (int draw = 0; draw < 50; ++draw) {
            Crypt_Long holder;
            holder.SetNumber(value);
            ASSERT_EQ(holder.Number(), value);
        }
    }
}
