// The merge of the cloud copy into the device record, key by key.

#include <gtest/gtest.h>

#include <climits>

#include "app/define/UserGameData.h"
#include "platform/core/Random.h"
#include "services/CloudSaveDocument.h"

using AppDefine::UserGameData;
namespace doc = Vexa::CloudSaveDocument;

// Each row prepares a device record, merges one cloud text into it and checks both the merged
// record and the returned flag. The flag is true where the device is ahead, as with tier 700
// against 500, but also for an equal total_won and for a text that is not an object.
TEST(CloudSaveMerge, KeyByKeyTable) {
    struct Case {
        const char* name;
        std::function<void(UserGameData&)> device;
        const char* cloud;
        std::function<bool(const UserGameData&)> expect;
        bool mark;
    };
    // Tier takes the larger value, and the text "700" counts as the number 700. Skin lists are
    // joined with the device's order first: {1, 2, 5} and [1, 3] give {1, 2, 5, 3}, flagged
    // because the cloud lacks 2 and 5, while [2, 1] against {1, 2} changes nothing. Shortest time
    // and best rank take the smaller value, so an unset INT32_MAX gives way to 95, but 80 stays. A
    // total score of 5000000000 does not fit 32 bits and must arrive whole.
    const Case cases[] = {
        {"tier larger in cloud", [](UserGameData& d) { d.Tier_Exp.SetNumber(500); }, R"({"tier_exp":700})",
         [](const UserGameData& d) { return d.Tier_Exp.Number() == 700; }, false},
        {"tier smaller in cloud", [](UserGameData& d) { d.Tier_Exp.SetNumber(700); }, R"({"tier_exp":500})",
         [](const UserGameData& d) { return d.Tier_Exp.Number() == 700; }, true},
        {"tier equal", [](UserGameData& d) { d.Tier_Exp.SetNumber(700); }, R"({"tier_exp":"700"})",
         [](const UserGameData& d) { return d.Tier_Exp.Number() == 700; }, false},
        {"front skins set union", [](UserGameData& d) { d.List_CardFrontSkin = {1, 2, 5}; },
         R"({"list_skin_cardfront":[1,3]})",
         [](const UserGameData& d) { return d.List_CardFrontSkin == std::vector<int32_t>{1, 2, 5, 3}; }, true},
        {"skins equal sets", [](UserGameData& d) { d.List_CardBackSkin = {1, 2}; }, R"({"list_skin_cardback":[2,1]})",
         [](const UserGameData& d) { return d.List_CardBackSkin == std::vector<int32_t>{1, 2}; }, false},
        {"total_won device 0", [](UserGameData&) {}, R"({"statistics":{"total_won":12}})",
         [](const UserGameData& d) { return d.Cloud_Statistics.Cnt_TotalWon.Number() == 12; }, false},
        {"total_won equal marks", [](UserGameData& d) { d.Cloud_Statistics.Cnt_TotalWon.SetNumber(12); },
         R"({"statistics":{"total_won":12}})",
         [](const UserGameData& d) { return d.Cloud_Statistics.Cnt_TotalWon.Number() == 12; }, true},
        {"shortest unset", [](UserGameData& d) { d.Cloud_Statistics.Sec_ShortestWinningTime.SetNumber(INT32_MAX); },
         R"({"statistics":{"winningtime_shortest":95}})",
         [](const UserGameData& d) { return d.Cloud_Statistics.Sec_ShortestWinningTime.Number() == 95; }, false},
        {"shortest device better", [](UserGameData& d) { d.Cloud_Statistics.Sec_ShortestWinningTime.SetNumber(80); },
         R"({"statistics":{"winningtime_shortest":95}})",
         [](const UserGameData& d) { return d.Cloud_Statistics.Sec_ShortestWinningTime.Number() == 80; }, true},
        {"best rank smaller", [](UserGameData& d) { d.Cloud_Statistics.Cnt_Battle_BestRank.SetNumber(9999); },
         R"({"statistics":{"Cnt_Battle_BestRank":4}})",
         [](const UserGameData& d) { return d.Cloud_Statistics.Cnt_Battle_BestRank.Number() == 4; }, false},
        {"best rank device better", [](UserGameData& d) { d.Cloud_Statistics.Cnt_Battle_BestRank.SetNumber(4); },
         R"({"statistics":{"Cnt_Battle_BestRank":9999}})",
         [](const UserGameData& d) { return d.Cloud_Statistics.Cnt_Battle_BestRank.Number() == 4; }, true},
        {"64-bit total score", [](UserGameData&) {}, R"({"statistics":{"totalscore":5000000000}})",
         [](const UserGameData& d) { return d.Cloud_Statistics.TotalScore.Number() == 5000000000LL; }, false},
        {"streak kept after a loss on the device",
         [](UserGameData& d) {
             // The device has 13 games on record and the cloud 12, so the device is the later one
             // and its streak of 0 stands against the cloud's 5. Taking the larger streak would
             // bring back one that a loss has ended. In the next row the cloud has played more,
             // and its streak of 4 is taken.
             d.Cloud_Statistics.Cnt_TotalWon.SetNumber(10);
             d.Cloud_Statistics.Cnt_TotalLost.SetNumber(3);
             d.Cloud_Statistics.Cnt_CurrentLevelWinStreak.SetNumber(0);
         },
         R"({"statistics":{"total_won":10,"total_lost":2,"streak_current_level":5}})",
         [](const UserGameData& d) { return d.Cloud_Statistics.Cnt_CurrentLevelWinStreak.Number() == 0; }, true},
        {"streak from a cloud that played more", [](UserGameData&) {},
         R"({"statistics":{"total_won":4,"streak_current_daily":4}})",
         [](const UserGameData& d) { return d.Cloud_Statistics.Cnt_CurrentDailyWinStreak.Number() == 4; }, false},
        {"difficulty ticks absent", [](UserGameData& d) { d.GameDiffTicks.SetNumber(10); d.GameDifficulty.SetNumber(2); },
         R"({"game_difficulty":5})", [](const UserGameData& d) { return d.GameDifficulty.Number() == 2; }, true},
        {"other season ignored", [](UserGameData& d) { d.BattlePoint.SetNumber(3); },
         R"({"battle_point":90,"battle_point_ticks":5,"battle_point_week":"old"})",
         [](const UserGameData& d) { return d.BattlePoint.Number() == 3; }, false},
        {"daily month added", [](UserGameData&) {}, R"({"list_daily_clear":{"cnt_clear":1,"2024_03":{"d_5":1}}})",
         [](const UserGameData& d) {
             // The month key "2024_03" and the day key "d_5" become 5 March, with the value 1 as
             // cleared. The counter cnt_clear lies beside the months and must not turn into an
             // entry, hence the size of 1. The row after this one holds 30 February, a day "x", a
             // month 13 and a key of three parts, which are skipped without giving an entry.
             return d.Data_DailyChallenge.size() == 1 && d.Data_DailyChallenge[0].Challenge_Date.Day() == 5 &&
                    d.Data_DailyChallenge[0].Challenge_Date.Month() == 3 && d.Data_DailyChallenge[0].IsClearOnTargetDay;
         },
         false},
        {"daily bad members skipped", [](UserGameData&) {},
         R"({"list_daily_clear":{"cnt_clear":0,"2024_02":{"d_30":1,"d_x":1},"2024_13":{"d_1":1},"a_b_c":{}}})",
         [](const UserGameData& d) { return d.Data_DailyChallenge.empty(); }, false},
        {"nickname fills empty", [](UserGameData&) {}, R"({"nickname":"Ann"})",
         [](const UserGameData& d) { return d.NickName == "Ann"; }, false},
        {"empty cloud nickname marks", [](UserGameData& d) { d.NickName = "Bo"; }, R"({"nickname":""})",
         [](const UserGameData& d) { return d.NickName == "Bo"; }, true},
        {"not an object", [](UserGameData&) {}, R"([1,2])", [](const UserGameData&) { return true; }, true},
        {"wrong kind skipped", [](UserGameData& d) { d.Tier_Exp.SetNumber(3); }, R"({"tier_exp":[1]})",
         [](const UserGameData& d) { return d.Tier_Exp.Number() == 3; }, false},
    };
    // The running season is "current". The row whose battle_point_week is "old" therefore keeps
    // the device's 3 points, although the cloud has 90.
    CloudMergeSeason season{true, "current", {}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each row, so no row sees what an earlier one merged.
        UserGameData data;
        c.device(data);
        // The third argument is false for an ordinary merge. The test below passes true for the
        // merge at sign-in, which also fills Statistics.
        const bool mark = doc::Merge(data, std::string(c.cloud), false, season);
        EXPECT_EQ(mark, c.mark);
        EXPECT_TRUE(c.expect(data));
    }
}

TEST(CloudSaveMerge, NoDocumentRewritesAndSignInCopiesStatistics) {
    UserGameData data;
    // No cloud document at all returns true, so the device record is due to be written.
    EXPECT_TRUE(doc::Merge(data, std::nullopt, false, {}));
    // A value that is in Statistics alone, put there to see whether the sign-in merge replaces it.
    data.Statistics.Cnt_ThemeChangeCount = 4;
    doc::Merge(data, std::string(R"({"statistics":{"total_won":7}})"), true, {});
    EXPECT_EQ(data.Statistics.Cnt_TotalWon.Number(), 7);
    // The document says nothing about this count, so the equality shows that the whole block is
    // copied and not just the keys that arrived.
    EXPECT_EQ(data.Statistics.Cnt_ThemeChangeCount, data.Cloud_Statistics.Cnt_ThemeChangeCount);
}

// A record is built into text and merged into an empty one, so every value found there must have
// travelled through the document.
TEST(CloudSaveMerge, BuiltDocumentMergesBackWithoutChange) {
    UserGameData device;
    device.Tier_Exp.SetNumber(40);
    device.List_GameBgSkin = {1, 4};
    AppDefine::DailyChallengeData day;
    day.Challenge_Date = platform::DateTime(2024, 3, 7);
    // The day is added without being marked as cleared. It must still be written, as "d_7":0, and
    // come back as an entry.
    device.Data_DailyChallenge.push_back(day);
    // 2 to the power of 40 is 1099511627776, far beyond 32 bits, so a narrowing on either the way
    // out or the way back would show.
    device.Cloud_Statistics.TotalScore.SetNumber(1LL << 40);
    const std::string text = doc::Build(device, true);
    // The text is checked as well, because a round trip alone would also pass if both directions
    // agreed on a wrong form.
    EXPECT_NE(text.find(R"("2024_03":{"d_7":0})"), std::string::npos);
    EXPECT_NE(text.find(R"("auth_type":"gpgs")"), std::string::npos);
    UserGameData fresh;
    doc::Merge(fresh, text, false, {});
    EXPECT_EQ(fresh.Tier_Exp.Number(), 40);
    EXPECT_EQ(fresh.List_GameBgSkin, (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(fresh.Data_DailyChallenge.size(), 1u);
    EXPECT_EQ(fresh.Cloud_Statistics.TotalScore.Number(), 1LL << 40);
}

// The survival average goes out as the player's record holds it, not with the
// masked float's rounding noise.
TEST(CloudSaveMerge, SurvivalAverageIsWrittenAsTheRecordHoldsIt) {
    struct Case {
        float average;
        const char* written;
    };
    // The text has at most three decimals, so 7/3 becomes 2.333, and a whole zero keeps its ".0".
    // The comma in each expected text marks the end of the number: 2.3000002 would not match
    // "2.3,".
    for (const Case& c : {Case{2.3f, R"("survival_avg_rank":2.3,)"}, Case{7.0f / 3.0f, R"("survival_avg_rank":2.333,)"},
                          Case{9.75f, R"("survival_avg_rank":9.75,)"}, Case{0.0f, R"("survival_avg_rank":0.0,)"}}) {
        SCOPED_TRACE(c.average);
        for (uint64_t seed = 1; seed <= 20; ++seed) {  // whatever offsets the masking draws
            // Seeded before the record exists, so that the offsets drawn for its masked values
            // depend on this seed and a failure can be repeated.
            platform::Random::Seed(seed);
            UserGameData device;
            device.Cloud_Statistics.AVG_Survival_Rank.SetNumber(c.average);
            const std::string text = doc::Build(device, true);
            EXPECT_NE(text.find(c.written), std::string::npos) << text.substr(text.find("survival_avg_rank"), 40);
        }
    }
}
