// Where an experience total stands inside its tier.

#include <gtest/gtest.h>

#include "ui/battle/TierProgress.h"

namespace {

// Builds a tier table with levels counted from 1. The maxima are running totals, so 10, 30, 60
// describes tiers that are 10, 20 and 30 wide.
std::vector<AppDefine::Table_TierLevelData> Rows(std::initializer_list<int> maxima) {
    std::vector<AppDefine::Table_TierLevelData> rows;
    int level = 1;
    for (int max : maxima) {
        AppDefine::Table_TierLevelData row;
        row.level = level++;
        row.absolute_max_exp = max;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(TierProgress, StarsInsideEachTier) {
    const auto rows = Rows({10, 30, 60});
    struct Case { int tier, exp, have, need; float fraction; bool last; };
    // Progress counts from the previous tier's maximum: 25 in tier 2 is 25 - 10 = 15 of 30 - 10 =
    // 20, or 0.75. A total of exactly 10 in tier 2 is an empty bar.
    const Case cases[] = {
        {1, 5, 5, 10, 0.5f, false},
        {2, 25, 15, 20, 0.75f, false},
        {2, 10, 0, 20, 0.0f, false},
        {3, 59, 29, 30, 29 / 30.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exp);
        const TierProgress p = TierProgress::For(rows, c.tier, c.exp);
        ASSERT_TRUE(p.found());
        EXPECT_EQ(p.have, c.have);
        EXPECT_EQ(p.need, c.need);
        EXPECT_FLOAT_EQ(p.Fraction(), c.fraction);
        EXPECT_EQ(p.isLast, c.last);
    }
}

TEST(TierProgress, FractionIsNotIntegerDivisionAndNeverDividesByZero) {
    // An integer division would show 14/20 as an empty bar.
    TierProgress p;
    p.have = 14;
    p.need = 20;
    EXPECT_FLOAT_EQ(p.Fraction(), 0.7f);
    p.need = 0;
    EXPECT_FLOAT_EQ(p.Fraction(), 0.0f);
    // A tier row ending where the previous one ends holds no stars.
    const auto rows = Rows({10, 10, 20});
    // Tier 2 runs from 10 to 10, so its width is zero and the fraction must come out as 0.
    const TierProgress empty = TierProgress::For(rows, 2, 10);
    EXPECT_EQ(empty.need, 0);
    EXPECT_FLOAT_EQ(empty.Fraction(), 0.0f);
}

TEST(TierProgress, UnknownLevelIsNotFound) {
    const auto rows = Rows({10, 30});
    // A level missing from the table and an empty table are both reported through found().
    EXPECT_FALSE(TierProgress::For(rows, 7, 3).found());
    EXPECT_FALSE(TierProgress::For({}, 1, 0).found());
    EXPECT_EQ(TierProgress::StartExp(rows, 0), 0);
    EXPECT_EQ(TierProgress::StartExp(rows, 1), 10);
}
