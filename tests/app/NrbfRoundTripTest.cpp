// Every save record through the binary codec and back, member by member.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/records/Nrbf.h"
#include "platform/core/Random.h"
#include "support/TempDir.h"
#include "tests/app/RecordEquality.h"
#include "tests/app/SampleRecords.h"

using namespace AppDefine;
using records::nrbf::Deserialize;
using records::nrbf::ReadReport;
using records::nrbf::Serialize;
using testing_support::FirstDifference;

namespace {

// Serializes, reads back and serializes again, with checks at each step. The caller still has to
// compare the result with its original: a member that the codec ignored on both sides would pass
// the checks in here.
template <class T>
T RoundTrip(const T& original) {
    const std::string bytes = Serialize(original);
    ReadReport report;
    auto back = Deserialize<T>(bytes, &report);
    EXPECT_TRUE(back.has_value()) << report.error;
    // The list must be empty because the writer is expected to put out every member that the
    // reader looks for; a member added to the reading side alone shows up here.
    EXPECT_TRUE(report.missingMembers.empty());
    // Writing what was read gives the same bytes: nothing was lost or reordered.
    if (back) {
        EXPECT_EQ(Serialize(*back), bytes);
    }
    // After a failed read this hands back a new record, so the caller's comparison runs on and
    // reports differences instead of reaching into an empty optional.
    return back.value_or(T{});
}

}  // namespace

TEST(NrbfRoundTrip, EverySaveRecordComesBackMemberByMember) {
    // Fixes the random offsets drawn by new records, so a failure can be repeated with the same
    // bytes.
    platform::Random::Seed(11);
    {
        SCOPED_TRACE("DATA_USER");
        const auto user = testing_support::FullUser();
        EXPECT_EQ(FirstDifference(RoundTrip(user), user), "");
    }
    {
        SCOPED_TRACE("DATA_PLAYING");
        const auto playing = testing_support::FullPlaying();
        EXPECT_EQ(FirstDifference(RoundTrip(playing), playing), "");
    }
    {
        SCOPED_TRACE("DATA_GAMERECORD");
        const auto records = testing_support::FullGameRecords();
        EXPECT_EQ(FirstDifference(RoundTrip(records), records), "");
    }
    {
        SCOPED_TRACE("DATA_RANKING");
        const auto ranking = testing_support::FullRanking();
        EXPECT_EQ(FirstDifference(RoundTrip(ranking), ranking), "");
    }
    {
        SCOPED_TRACE("DATA_BATTLE_RANKING");
        const auto battle = testing_support::FullBattleRanking();
        EXPECT_EQ(FirstDifference(RoundTrip(battle), battle), "");
    }
    {
        SCOPED_TRACE("DATA_RANK_UPLOAD");
        const auto uploads = testing_support::FullRankUploads();
        EXPECT_EQ(FirstDifference(RoundTrip(uploads), uploads), "");
    }
    {
        SCOPED_TRACE("DATA_BATTLE_RANK_UPLOAD");
        const auto uploads = testing_support::FullBattleUploads();
        const auto back = RoundTrip(uploads);
        EXPECT_EQ(FirstDifference(back, uploads), "");
        // An empty slot for a record must come back as null and not as a record full of defaults.
        EXPECT_EQ(back.guestHornorRankData, nullptr);
    }
    {
        SCOPED_TRACE("UAD");
        const auto ads = testing_support::FullAdsCount();
        EXPECT_EQ(FirstDifference(RoundTrip(ads), ads), "");
    }
    {
        SCOPED_TRACE("DATA_CONFIGDATA");
        const auto config = testing_support::FullConfigData();
        EXPECT_EQ(FirstDifference(RoundTrip(config), config), "");
        const AppDataMgrConfigTypes::ConfigData fresh;  // every dictionary empty
        EXPECT_EQ(FirstDifference(RoundTrip(fresh), fresh), "");
    }
    {
        SCOPED_TRACE("new records");
        const UserGameData user;  // each new record draws its own offsets
        EXPECT_EQ(FirstDifference(RoundTrip(user), user), "");
        const GamePlayingData playing;
        EXPECT_EQ(FirstDifference(RoundTrip(playing), playing), "");
        const RankingData ranking;
        EXPECT_EQ(FirstDifference(RoundTrip(ranking), ranking), "");
        const UploadBattleRankingData uploads;
        EXPECT_EQ(FirstDifference(RoundTrip(uploads), uploads), "");
    }
}

TEST(NrbfRoundTrip, SharedObjectsStayOneObject) {
    auto battle = testing_support::FullBattleRanking();
    auto& weekly = battle.Battle.Weekly;
    // Guards the premise of the test: the sample must hold one object in both places, or the
    // identity checks below would prove nothing.
    ASSERT_EQ(weekly.MyRank, weekly.Ranking[12]);

    const auto back = RoundTrip(battle);
    const auto& backWeekly = back.Battle.Weekly;
    EXPECT_EQ(backWeekly.MyRank, backWeekly.Ranking[12]) << "MyRank must still be the row itself";
    // Changes the row through one holder and looks at it through the other; two equal copies would
    // pass a comparison of members but fail this.
    backWeekly.MyRank->value = 1;
    EXPECT_EQ(backWeekly.Ranking[12]->value, 1);
    // The other board has a row of its own, so the reader must not merge objects that were
    // separate when written.
    EXPECT_NE(back.Battle.Honor.MyRank, backWeekly.MyRank);

    // A card held by two piles of the snapshot comes back held by both.
    auto playing = testing_support::FullPlaying();
    // Adds the same pointer a second time, not a copy of the card, so the file has to refer to one
    // object from two lists.
    playing.wasteCards.push_back(playing.playCards[3]);
    const auto backPlaying = RoundTrip(playing);
    EXPECT_EQ(backPlaying.wasteCards.back(), backPlaying.playCards[3]);
    // The neighbouring card must stay a separate object, which rules out a reader that resolves
    // each reference to the same card.
    EXPECT_NE(backPlaying.playCards[3], backPlaying.playCards[4]);
}

TEST(NrbfRoundTrip, EmptyListsAndEmptySlots) {
    GamePlayingData playing;
    // The outer list must keep its three entries with sizes 0, 1 and 0; dropping the empty ones
    // would shift the run that holds 7.
    playing.cardRunHistory = {{}, {7}, {}};  // a run list may hold empty runs
    playing.playCards = {nullptr, testing_support::Card(1, 1, CardType::Heart, 5), nullptr, nullptr};
    // The short null record counts in one byte and so stops at 255; 300 needs a second record or
    // the form with a 32-bit count. The size check below catches a count cut to one byte, which
    // would leave 300 - 256 = 44.
    playing.stockCards.assign(300, nullptr);  // a run of nulls longer than one short record holds
    const auto back = RoundTrip(playing);
    EXPECT_EQ(FirstDifference(back, playing), "");
    EXPECT_TRUE(back.wasteCards.empty());
    ASSERT_EQ(back.stockCards.size(), 300u);

    UploadBattleRankingData uploads;
    // A record holding nothing but defaults is still present. Its neighbour is left null, so the
    // two states must stay apart in one file.
    uploads.guestHornorRankData = std::make_shared<BattleRankUploadData>();
    const auto backUploads = RoundTrip(uploads);
    EXPECT_EQ(backUploads.pendingWeeklyRankData, nullptr);
    ASSERT_NE(backUploads.guestHornorRankData, nullptr);
}

TEST(NrbfRoundTrip, ProtectedNumbersKeepTheirExtremes) {
    struct IntCase { const char* name; int32_t value; };
    // The stored value is the number plus an offset, so the extremes leave the 32-bit range and
    // must wrap both ways: with an offset of 1000, max is stored as -2147482649, and taking 1000
    // away wraps back to 2147483647.
    const IntCase ints[] = {
        {"max", std::numeric_limits<int32_t>::max()}, {"min", std::numeric_limits<int32_t>::min()},
        {"max - 1000", std::numeric_limits<int32_t>::max() - 1000}, {"-1", -1}, {"0", 0}};
    struct LongCase { const char* name; int64_t value; };
    const LongCase longs[] = {
        {"max", std::numeric_limits<int64_t>::max()}, {"min", std::numeric_limits<int64_t>::min()}, {"-1", -1}};
    struct FloatCase { const char* name; float value; };
    const FloatCase floats[] = {{"max", std::numeric_limits<float>::max()},
                                {"lowest", std::numeric_limits<float>::lowest()},
                                {"infinity", std::numeric_limits<float>::infinity()},
                                {"-infinity", -std::numeric_limits<float>::infinity()},
                                {"small", 0.25f}};
    for (const auto& c : ints) {
        SCOPED_TRACE(c.name);
        StatisticsData stats;
        stats.HighScore.SetNumber(c.value);
        EXPECT_EQ(RoundTrip(stats).HighScore.Number(), c.value);
    }
    for (const auto& c : longs) {
        SCOPED_TRACE(c.name);
        StatisticsData stats;
        stats.TotalScore.SetNumber(c.value);
        EXPECT_EQ(RoundTrip(stats).TotalScore.Number(), c.value);
    }
    for (const auto& c : floats) {
        SCOPED_TRACE(c.name);
        StatisticsData stats;
        stats.AVG_Survival_Rank.SetNumber(c.value);
        // Read before the trip, because adding and removing an offset can already round a float.
        // The codec is held to exactly this value, while the distance from c.value is judged
        // separately below.
        const float expected = stats.AVG_Survival_Rank.Number();  // the holder's own rounding
        EXPECT_EQ(RoundTrip(stats).AVG_Survival_Rank.Number(), expected);
        // Infinity needs its own branch: the difference of two equal infinities is not a number,
        // so a nearness check would fail even on a perfect result.
        if (std::isinf(c.value)) {
            EXPECT_EQ(expected, c.value);
        } else {
            // The relative part serves large values and the fixed part small ones: for 0.25 the
            // tolerance is 0.00000025 + 0.001, nearly all of it fixed.
            EXPECT_NEAR(expected, c.value, std::abs(c.value) * 1e-6f + 0.001f);
        }
    }
}

TEST(NrbfRoundTrip, TextsAndDatesKeepEveryBit) {
    UserGameData user;
    user.NickName = "카드 \"왕\"\n\t end";
    // With seven bits a byte, 300 is 2 * 128 + 44, so the prefix takes the two bytes 0xAC 0x02.
    user.UserID = std::string(300, 'x');  // longer than a one-byte length prefix
    user.BattlePointWeek = "";
    // Covers both ends of the date range, then one moment written twice with different kinds.
    user.Data_RvOpenedDailyChallenge = {platform::DateTime(), platform::DateTime::MaxValue(),
                                        platform::DateTime(2024, 6, 1, 0, 0, 0, platform::DateTimeKind::Utc),
                                        platform::DateTime(2024, 6, 1, 0, 0, 0, platform::DateTimeKind::Local)};
    const auto back = RoundTrip(user);
    EXPECT_EQ(FirstDifference(back, user), "");
    // Entries 2 and 3 share the same clock time, so the kind is all that tells them apart; losing
    // it would make them equal.
    EXPECT_EQ(back.Data_RvOpenedDailyChallenge[2].Kind(), platform::DateTimeKind::Utc);
    EXPECT_EQ(back.Data_RvOpenedDailyChallenge[3].Kind(), platform::DateTimeKind::Local);
}

TEST(NrbfRoundTrip, TextThatIsNotUtf8IsMendedSoTheFileStillReads) {
    UserGameData user;
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the e of end would become part of the escape.
    user.NickName = "ok\xff\xfe" "end";
    const auto back = Deserialize<UserGameData>(Serialize(user));
    ASSERT_TRUE(back.has_value());
    // Each bad byte is replaced on its own by the three bytes of U+FFFD, so two bad bytes give two
    // marks, and the valid text on both sides is kept.
    EXPECT_EQ(back->NickName, "ok\xEF\xBF\xBD\xEF\xBF\xBD" "end");
}
