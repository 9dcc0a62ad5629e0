// Tier from experience, battle grade and progress, battle points, rewards and
// daily trophies, against small hand-made tables.

#include "app/AppUtil.h"
#include "app/define/DailyChallengeData.h"
#include "tests/app/datamgr/DataMgrFixture.h"

using namespace datamgr_test;

namespace {

// Checks how the data manager turns experience, battle points, ranks and challenge dates into
// tiers, grades, rewards and trophies. SetUp fills the tier table and battle configuration with a
// few rows, and the tests set user data and query values around each row's limit. The limits
// differ in kind: a tier's maximum is exclusive, while grade and rank limits are inclusive.
// Changes to battle points are also followed into the log, the item report and the saved user
// data.
class TierTest : public DataMgrTest {
protected:
    void SetUp() override {
        DataMgrTest::SetUp();
        auto& m = Mgr();
        // The maxima are running totals, not the experience needed per level: 10 to 29 is tier 2,
        // and 30 opens tier 3.
        for (auto [level, exp] : {std::pair{1, 10}, {2, 30}, {3, 60}}) {
            AppDefine::Table_TierLevelData row;
            row.level = level;
            row.absolute_max_exp = exp;
            m.TableDataList_Tier.push_back(row);
        }
        // Each pair is a grade and the last point total that belongs to it, so grade 1 covers 0 to
        // 99 and grade 2 covers 100 to 299.
        m.battleConfig.Common.gradeBP = {{1, 99}, {2, 299}};
        m.battleConfig.Common.rewardHonorPoints = {{1, 100}, {10, 50}, {100, 10}};
        m.battleConfig.pvp.rewardBP = {{1, 30, -5, 10, -15}, {2, 20, -10, 5, -20}};
        m.battleConfig.survival.rewardBP = {{1, 40}, {2, 20}, {3, -5}};
        m.battleConfig.pvp.unlock = 2;
        m.battleConfig.survival.unlock = 3;
    }
};

}  // namespace

TEST_F(TierTest, TierIsTheFirstRowWhoseMaximumExceedsTheExperience) {
    // Reaching a maximum moves the player up, so 9 is tier 1 and 10 is tier 2. From 60 on no row
    // exceeds the experience, and the last tier holds.
    const std::pair<int, int> cases[] = {{-4, 1}, {0, 1}, {9, 1}, {10, 2}, {29, 2}, {30, 3}, {59, 3}, {60, 3}, {500, 3}};
    for (auto [exp, tier] : cases) {
        SCOPED_TRACE(exp);
        Mgr().Data_User.Tier_Exp.SetNumber(exp);
        EXPECT_EQ(Mgr().NowUserTier(), tier);
    }
    // Mode unlocks follow the tier.
    Mgr().Data_User.Tier_Exp.SetNumber(10);
    EXPECT_TRUE(Mgr().IsBattlePvpOpen());
    EXPECT_FALSE(Mgr().IsBattleSurvivalOpen());
    Mgr().Data_User.Tier_Exp.SetNumber(30);
    EXPECT_TRUE(Mgr().IsBattleSurvivalOpen());
}

TEST_F(TierTest, GradeBandsAndProgressWithinThem) {
    // Negative points lie below every band: the first grade.
    const std::pair<int, int> grades[] = {{-5, 1}, {0, 1}, {99, 1}, {100, 2}, {299, 2}, {300, 2}, {100000, 2}};
    for (auto [bp, grade] : grades) {
        SCOPED_TRACE(bp);
        EXPECT_EQ(Mgr().GetBattleGrade(bp), grade);
    }
    // Progress is measured from the start of the band over its full width. At 150 points that is
    // 50 of 200, or 0.25; at 299 it is 199 of 200, or 0.995.
    const std::pair<int, float> rates[] = {{0, 0.0f}, {50, 0.5f}, {150, 0.25f}, {299, 0.995f}, {300, 1.0f}};
    for (auto [bp, rate] : rates) {
        SCOPED_TRACE(bp);
        Mgr().Data_User.BattlePoint.SetNumber(bp);
        EXPECT_FLOAT_EQ(Mgr().GetBattlePointRate(), rate);
    }
    Mgr().Data_User.BattlePoint.SetNumber(150);
    EXPECT_EQ(Mgr().NowUserBattleGrade(), 2);
}

TEST_F(TierTest, BattlePointsNeverGoBelowZeroAndAreStamped) {
    auto& m = Mgr();
    m.Data_User.BattlePoint.SetNumber(30);
    m.Data_User.BattlePointWeek = "old week";
    // Moves the clock so that the stamp checked below must come from this change and not from the
    // time of SetUp.
    platform::Clock::AdvanceTestNow(5000);
    m.AddBattlePoint(-50);
    EXPECT_EQ(m.Data_User.BattlePoint.Number(), 0);
    EXPECT_EQ(m.Data_User.BattlePointTicks.Number(), platform::Clock::UtcNowTicks());
    EXPECT_EQ(m.Data_User.BattlePointWeek, "old week");  // no season clock yet: the key stays
    ASSERT_EQ(services.itemInOut.size(), 1u);
    // The report carries the requested change of -50, although just 30 points could be taken away.
    EXPECT_EQ(services.itemInOut[0], (std::vector<std::string>{"get", "pvp_score", "-50", "play", "pvp"}));
    // The test makes no save call of its own, so finding the new total on disk shows that
    // AddBattlePoint writes the user data itself.
    auto saved = AppUtil::LoadBinaryData<AppDefine::UserGameData>("DATA_USER");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->BattlePoint.Number(), 0);

    m.AddBattlePoint(70);
    // The loss beyond zero is not carried as a debt: the total is 70, not 30 - 50 + 70 = 50.
    EXPECT_EQ(m.Data_User.BattlePoint.Number(), 70);

    m.SetBattlePoint(-3);
    EXPECT_EQ(m.Data_User.BattlePoint.Number(), 0);
    // The log shows the value as passed in, before it is raised to zero.
    EXPECT_TRUE(log.HasError(">>> SetBattlePoint -3"));

    m.Data_User.BattlePoint.SetNumber(40);
    m.ResetBattlePoint();
    EXPECT_EQ(m.Data_User.BattlePoint.Number(), 0);
    // A reset clears the time stamp as well, whereas AddBattlePoint sets it to the current time.
    EXPECT_EQ(m.Data_User.BattlePointTicks.Number(), 0);
    EXPECT_TRUE(log.HasError("<배틀 포인트 리셋>"));
}

TEST_F(TierTest, RewardsFromTheBattleConfiguration) {
    // A row covers the ranks up to its own number: 2 to 10 give 50, and 11 to 100 give 10. Ranks
    // past the last row keep its value, as 5000 does.
    const std::pair<int, int> honour[] = {{1, 100}, {2, 50}, {10, 50}, {11, 10}, {100, 10}, {5000, 10}};
    for (auto [rank, point] : honour) {
        SCOPED_TRACE(rank);
        EXPECT_EQ(Mgr().GetBattleHonorPoint(rank), point);
    }
    const std::pair<int, int> survival[] = {{1, 40}, {2, 20}, {3, -5}, {7, -5}};
    for (auto [rank, point] : survival) {
        SCOPED_TRACE(rank);
        EXPECT_EQ(Mgr().GetSurvivalBattlePoint(rank), point);
    }
    ASSERT_TRUE(Mgr().GetPvpRewardBPInfo(2));
    EXPECT_EQ(Mgr().GetPvpRewardBPInfo(2)->win, 20);
    // Unlike the rank lookups, this one does not fall back to the last row: a key without a row
    // gives an empty result, so callers must test it before use.
    EXPECT_FALSE(Mgr().GetPvpRewardBPInfo(3));
}

// Ten days in one calendar month earn a trophy, and a complete month also earns a gold one. The
// month's real length counts, so 28 days complete February 2021 but not February 2024, which has
// 29.
TEST_F(TierTest, TrophiesCountMonthsOfTenAndFullMonths) {
    auto add = [&](int year, int month, int days) {
        for (int d = 1; d <= days; ++d) {
            AppDefine::DailyChallengeData day;
            day.Challenge_Date = platform::DateTime(year, month, d);
            Mgr().Data_User.Data_DailyChallenge.push_back(day);
        }
    };
    struct Case {
        const char* name;
        int year, month, days, trophies, gold;
    };
    const Case cases[] = {
        {"full February of 28 days", 2021, 2, 28, 1, 1},
        {"nine days", 2021, 3, 9, 0, 0},
        {"ten days", 2021, 4, 10, 1, 0},
        {"leap February of 29", 2020, 2, 29, 1, 1},
        {"28 days of a leap February", 2024, 2, 28, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper appends, so days left from the case before would be counted again.
        Mgr().Data_User.Data_DailyChallenge.clear();
        add(c.year, c.month, c.days);
        EXPECT_EQ(Mgr().NowTrophyCount(), c.trophies);
        EXPECT_EQ(Mgr().NowGoldTrophyCount(), c.gold);
    }
    Mgr().Data_User.Data_DailyChallenge.clear();
    add(2021, 2, 28);
    // January is added after February, so the dates are not in order. Each month is judged by
    // itself: both reach ten days, but 12 days do not fill January, which leaves one gold trophy.
    add(2021, 1, 12);
    EXPECT_EQ(Mgr().NowTrophyCount(), 2);
    EXPECT_EQ(Mgr().NowGoldTrophyCount(), 1);
}
