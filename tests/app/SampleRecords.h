/*
 * Builds filled records from fixed numbers and loop counters, so repeated calls give equal
 * content. Each function returns its record by value and keeps no state, so they can be called in
 * any order. Cards and ranking rows are allocated anew on every call, so changing one result does
 * not affect another. Most fields are set by hand, while the statistics and the ad counters are
 * filled by walking their field declarations. Values mostly differ from field to field, which lets
 * a comparison notice a swapped or lost member.
 */
#pragma once
// Fully populated save records, as a long-playing player would have them:
// shared by the round-trip tests, the save benchmark and the fuzz corpus.

#include <memory>
#include <string>
#include <vector>

#include "app/config/ConfigData.h"
#include "app/define/AppDataMgrTypes.h"
#include "app/define/BattleRankingData.h"
#include "app/define/GamePlayingData.h"
#include "app/define/GameRecordData.h"
#include "app/define/RankUploadData.h"
#include "app/define/RankingData.h"
#include "app/define/UserGameData.h"

namespace testing_support {

inline AppDefine::UserGameData FullUser() {
    AppDefine::UserGameData user;
    user.UserID = "g08412345678901234567";
    user.NickName = "별빛카드";  // a Korean name: texts are UTF-8
    user.Selected_CardBackSkin = 3;
    user.Selected_CardFrontSkin = 2;
    user.Selected_GameBgSkin = 4;
    user.Tier_Exp.SetNumber(1234);
    user.LastClearLevel.SetNumber(287);
    user.WinningDealLevel.SetNumber(96);
    user.GameDifficulty.SetNumber(4);
    user.GameDiffTicks.SetNumber(638400000000000000);
    user.BattlePoint.SetNumber(1530);
    // Doubles of this size lie 128 apart and this number is not a multiple of 128, so passing it
    // through a floating-point value would change it.
    user.BattlePointTicks.SetNumber(638400123456789012);
    user.BattlePointWeek = "2024/03/10 11:59:59";
    // Each list owns ids 1 to 8, so the skins selected above, 3, 2 and 4, are among the owned
    // ones.
    for (int i = 1; i <= 8; ++i) {
        user.List_CardBackSkin.push_back(i);
        user.List_CardFrontSkin.push_back(i);
        user.List_GameBgSkin.push_back(i);
    }
    const platform::DateTime first(2023, 1, 1);
    // These are 400 consecutive days, from 1 January 2023 to 4 February 2024, so the list crosses
    // a year boundary.
    for (int day = 0; day < 400; ++day) {
        AppDefine::DailyChallengeData clear;
        clear.Challenge_Date = first.AddDays(day);
        // Every third day, beginning with the first, is not cleared: 134 entries are false and 266
        // true.
        clear.IsClearOnTargetDay = day % 3 != 0;
        user.Data_DailyChallenge.push_back(clear);
    }
    // Twelve dates 30 days apart; the last is day 330, which is 27 November 2023.
    for (int day = 0; day < 12; ++day) user.Data_RvOpenedDailyChallenge.push_back(first.AddDays(day * 30));
    int n = 1;
    // Walking the declaration means a newly declared statistic is filled without touching this
    // function. The protected numbers get 37, 74, 111 and so on, all different, so two swapped
    // members do not compare equal.
    records::VisitFields(user.Statistics, [&](std::string_view, auto& member) {
        using M = std::remove_cvref_t<decltype(member)>;
        // The branch is chosen at compile time because plain arithmetic members have no SetNumber.
        // They all get 77 and do not advance the counter.
        if constexpr (std::is_arithmetic_v<M>) member = 77;
        else member.SetNumber(n++ * 37);
    });
    // The copy has to come before the next line; made afterwards, it would overwrite the one value
    // in which the two sets differ.
    user.Cloud_Statistics = user.Statistics;
    user.Cloud_Statistics.HighScore.SetNumber(99999);
    return user;
}

// Start and current slot are the same, as for a card that has not moved. Even ids lie face up, and
// the order cycles through 0 to 6.
inline std::shared_ptr<AppDefine::CardData> Card(int id, int number, AppDefine::CardType type, int slot) {
    auto card = std::make_shared<AppDefine::CardData>();
    card->id = id;
    card->number = number;
    card->type = type;
    card->startSlotID = slot;
    card->currentSlotID = slot;
    card->currentOrder = id % 7;
    card->startFront = id % 2 == 0;
    card->isFront = card->startFront;
    return card;
}

inline AppDefine::GamePlayingData FullPlaying() {
    using AppDefine::CardType;
    AppDefine::GamePlayingData playing;
    playing.NowGameMode = AppDefine::GameMode::LevelChallenge;
    playing.NowLevel = 140;
    playing.MapID = 17;
    playing.PlayKey = "5f0c2a1e-8d34-4b7e-9a61-0c2d3e4f5a6b";
    playing.NowDailyChallengeDate = platform::DateTime(2024, 2, 29);
    playing.isWinningDeal = true;
    playing.SeedNum = 123456789;
    playing.LowestCardID = 1001;
    playing.NowDifficulty = 5;
    playing.WinRate = 63;
    playing.cardMoved = true;
    playing.score = 4350;
    playing.playingTime = 312;
    playing.remainUndo = 2;
    playing.countUseUndo = 1;
    playing.countUseHint = 3;
    playing.countEarnExtraCards = 5;
    playing.moveCount = 41;
    playing.playBattleSeason = "2024/03/10 11:59:59";
    playing.pvpRemainSec = 12.5f;
    playing.pvpOtherScore = 3900;
    playing.pvpWinnerRemainSec = 3.25f;
    playing.survivalRemainPlayer = 4;
    playing.survivalTotalPlayer = 9;
    // The runs have different lengths, one of them a single card, so a nested list cannot pass by
    // assuming a fixed inner size.
    playing.cardRunHistory = {{5, 6, 7, 8}, {12, 13, 1, 2, 3}, {9}};
    AppDefine::ComboTargetData combo(5);
    combo.earnedScore = 100;
    combo.listCombo = {{CardType::Heart, 3}, {CardType::Spade, 4}, {CardType::Clover, 5}};
    // The first combo has collected cards; the second stays as its constructor leaves it.
    playing.comboHistory = {combo, AppDefine::ComboTargetData(7)};
    // The 28 slots form four rows of seven. Slot i = 9 is in column 2 of row 1, so it gets posX
    // -150 + 50 = -100 and posY 120 - 30 = 90. The row comes from an integer division.
    for (int i = 0; i < 28; ++i) {
        AppDefine::SlotData slot;
        slot.slotID = 100 + i;
        slot.order = i;
        slot.posX = -150.0f + 25.0f * (i % 7);
        slot.posY = 120.0f - 30.0f * (i / 7);
        slot.scaleX = slot.scaleY = slot.scaleZ = 100;
        slot.rotEuluerZ = (i % 3) * 5;
        // The first row has no upper slots. Later ones name two ids from the range built here: i =
        // 9 refers to 102 and 103.
        if (i >= 7) slot.upperSlots = {100 + i - 7, 100 + i - 6};
        playing.slots.push_back(slot);
    }
    const CardType types[] = {CardType::Spade, CardType::Diamond, CardType::Heart, CardType::Clover};
    // Because 13 and 4 share no factor, the 52 ids give every pair of number and suit exactly
    // once, a full deck split into 28 table, 22 stock and 2 waste cards. Table cards use the slot
    // ids 100 to 127 created above; the 1000 and 2000 of the other piles match no entry in slots.
    for (int i = 0; i < 28; ++i) playing.playCards.push_back(Card(i, i % 13 + 1, types[i % 4], 100 + i));
    for (int i = 28; i < 50; ++i) playing.stockCards.push_back(Card(i, i % 13 + 1, types[i % 4], 1000));
    for (int i = 50; i < 52; ++i) playing.wasteCards.push_back(Card(i, i % 13 + 1, types[i % 4], 2000));
    // Takes 0, 3, 6 and so on up to 51, which makes 18 indices.
    for (int i = 0; i < 52; i += 3) playing.notUsedCardIndices.push_back(i);
    return playing;
}

inline AppDefine::RankingData FullRanking() {
    AppDefine::RankingData ranking;
    // The loops run over pointers to the members, so the rows go into the returned record and not
    // into copies.
    for (auto* category : {&ranking.Level, &ranking.Daily, &ranking.Winning}) {
        for (auto* group : {&category->Score, &category->Time, &category->Streak}) {
            // Values fall by 37 per row, from 10000 to 9297, so the rows are already in descending
            // order with ranks 1 to 20.
            for (int i = 0; i < 20; ++i)
                group->Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(
                    i + 1, "uid_" + std::to_string(i), "Player " + std::to_string(i), i % 30, 10000 - i * 37));
            // MyRank is filled as an object of its own here, in contrast to the battle boards
            // below, where it is one of the rows.
            group->MyRank->rank = 7;
            group->MyRank->value = 9741;
        }
    }
    return ranking;
}

inline AppDefine::BattleRankingData FullBattleRanking() {
    AppDefine::BattleRankingData battle;
    auto& boards = battle.Battle;
    for (auto* group : {&boards.PrevWeekly, &boards.Weekly, &boards.Honor}) {
        for (int i = 0; i < 50; ++i)
            group->Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(
                i + 1, "b_" + std::to_string(i), "Rival " + std::to_string(i), 10 + i % 5, 3000 - i * 11));
        // Index 12 holds rank 13 and the value 3000 - 132 = 2868. The pointer is shared, so a
        // change made through MyRank also shows in the list.
        group->MyRank = group->Ranking[12];  // the reply's own row is one of the rows
    }
    boards.dtWeekStart = "1709510400000";
    boards.dtWeekEnd = "1710115199000";
    return battle;
}

inline std::vector<AppDefine::GameRecordData> FullGameRecords() {
    std::vector<AppDefine::GameRecordData> records;
    for (int i = 0; i < 30; ++i) {
        AppDefine::GameRecordData record;
        record.score = 9000 - i * 113;
        // The entries are seven hours apart, so the last falls on 9 January at 23:30:15. The start
        // is marked as local time because the record comparison checks a date's kind as well as
        // its ticks.
        record.date = platform::DateTime(2024, 1, 1, 12, 30, 15, platform::DateTimeKind::Local).AddHours(i * 7);
        records.push_back(record);
    }
    return records;
}

inline std::vector<AppDefine::RankUploadData> FullRankUploads() {
    using G = AppDataMgrTypes::Rank_GroupID;
    using C = AppDataMgrTypes::Rank_CategoryID;
    using D = AppDataMgrTypes::SortingDirection;
    // The time entry sorts ascending, since the shortest time takes rank 1; score and streak sort
    // descending.
    return {{4350, G::score, C::level_challenge, D::DESC},
            {312, G::time, C::level_challenge, D::ASC},
            {6, G::streak_win, C::daily_challenge, D::DESC}};
}

inline AppDefine::UploadBattleRankingData FullBattleUploads() {
    using G = AppDataMgrTypes::Rank_GroupID;
    using C = AppDataMgrTypes::Rank_CategoryID;
    using D = AppDataMgrTypes::SortingDirection;
    // Holds present and null shared records side by side, so a round trip has to handle both
    // within one object.
    AppDefine::UploadBattleRankingData uploads;
    uploads.pendingWeeklyRankData = std::make_shared<AppDefine::BattleRankUploadData>(1530, G::battle_weekly, C::battle, D::DESC);
    uploads.pendingHornorRankData = std::make_shared<AppDefine::BattleRankUploadData>(120, G::battle_honor, C::battle, D::DESC);
    uploads.guestWeeklyRankData = std::make_shared<AppDefine::BattleRankUploadData>(800, G::battle_weekly, C::battle, D::DESC);
    return uploads;  // guestHornorRankData stays empty
}

// A configuration set with every dictionary filled, one of them past its
// first bucket growth, and fields away from their initial values.
inline AppDataMgrConfigTypes::ConfigData FullConfigData() {
    using Config = AppDataMgrConfigTypes;
    Config::ConfigData config;
    config.UID = "B_2024_spring";
    // Raises the seconds and lowers the rates by 5 per type: sec becomes 90, 95, 100 and rate 80,
    // 75, 70. An entry stored under the wrong key is therefore noticed.
    int step = 0;
    for (auto type : {Config::InterstitialType::DailyGame, Config::InterstitialType::WinningGame,
                      Config::InterstitialType::LevelGame}) {
        Config::ConfigData::AdInfo info;
        info.adInterstitialType = type;
        info.sec = 90 + step;
        info.sec_newgame = 60 + step;
        info.sec_replay = 30 + step;
        info.rate = 80 - step;
        info.rate_newgame = 70 - step;
        info.rate_replay = 50 - step;
        config.Dic_AdInfo[type] = info;
        step += 5;
    }
    config.AdShowable = false;
    config.AdTryCount = 4;
    config.Ad_First_Sec = 120;
    config.Ad_I_NRU_AfterClearCount = 3;
    config.DiffLockWonCount = 9;
    for (auto type : {Config::DifficultyChangeType::STREAK, Config::DifficultyChangeType::LOST,
                      Config::DifficultyChangeType::RECONNECT, Config::DifficultyChangeType::EXTRACARD_AD})
        config.Dic_DiffInfo[type] = Config::ConfigData::DifficultyInfo(type, 3 + static_cast<int>(type), -1);
    config.OtherGameShowable = true;
    config.LeaderboardShowable = false;
    config.ExtraCardLV = 25;
    config.FreeExtraCardWin = 6;
    config.Reservation = platform::DateTime(2024, 5, 6, 7, 8, 9);
    for (int i = 0; i < 3; ++i) {
        Config::ConfigData::ComboInfo combo;
        combo.count = 3 + i;
        combo.rate = 50 - 15 * i;
        combo.mixScore = 100 * (i + 1);
        combo.oneScore = 150 * (i + 1);
        config.listComboInfo.push_back(combo);
        // Keeps the total in step with the list: the three entries add 50, 35 and 20, together
        // 105.
        config.TotalComboRate += combo.rate;
    }
    config.CrossPromotion.use = true;
    config.CrossPromotion.minimumWin = 40;
    config.CrossPromotion.begin = 2;
    config.CrossPromotion.interval = 4;
    config.CrossPromotion.listOrder = {3, 1, 2};
    config.DailyInduceCount = 6;
    config.DailyWontPlayableMinTier = 7;
    // Twenty entries with keys 7 to 140 and values 1001 to 1020; this is the dictionary that
    // outgrows its first buckets.
    for (int level = 1; level <= 20; ++level) config.Dic_LevelFixedSeed[level * 7] = 1000 + level;
    // A negative seed and the largest 32-bit value cover the sign and the upper limit.
    config.Dic_WinningFixedSeed = {{1, -5}, {2, 2147483647}};
    config.DefaultGameMode = AppDefine::GameMode::WinningDeal;
    config.MinimumTireForDaily = 3;
    config.MinimumTireForWinning = 9;
    config.RvPlayableFutureDays = 5;
    config.BattleResultCount = -1;
    config.version = 17;
    return config;
}

inline AppDataMgrTypes::AdsCountData FullAdsCount() {
    AppDataMgrTypes::AdsCountData ads;
    int n = 1;
    // The lambda takes a reference to int32_t, so a declared member of another type would stop
    // this from compiling. Members get 11, 22, 33 and so on in declaration order.
    records::VisitFields(ads, [&](std::string_view, int32_t& member) { member = n++ * 11; });
    return ads;
}

}  // namespace testing_support
