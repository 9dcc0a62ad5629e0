#pragma once
// The types the data manager nests: the ad counters and the enumerations that
// name a leaderboard. They are saved under AppDataMgr's name
// ("AppDataMgr+AdsCountData"), and the data manager derives from this struct
// so that they read AppDataMgr::AdsCountData, AppDataMgr::Rank_GroupID ...

#include <cstdint>
#include <string_view>

#include "app/records/FieldTypes.h"
#include "app/records/Record.h"

struct AppDataMgrTypes {
    // The web service's board ids (the numbers between are not used); a group
    // travels as its decimal number.
    enum class Rank_GroupID : int32_t {
        score = 8,
        time = 9,
        streak_win = 10,
        battle_weekly = 17,
        battle_honor = 18,
    };

    // A category travels as the member's name (CategoryName).
    enum class Rank_CategoryID : int32_t {
        level_challenge = 0,
        daily_challenge = 1,
        winning_deal = 2,
        battle = 3,
    };

    // A direction travels as the member's name (DirectionName).
    enum class SortingDirection : int32_t {
        DESC = 0,
        ASC = 1,
    };

    // The ad counters, saved as "UAD".
    struct AdsCountData {
        int32_t Cnt_AdCardBackSkin = 0;   // rewarded ads watched to unlock card backs
        int32_t Cnt_AdCardFrontSkin = 0;  // ... card fronts
        int32_t Cnt_AdGameBg = 0;         // ... backgrounds
        int32_t Cnt_AdUndo = 0;           // rewarded ads watched for undos
        int32_t Cnt_AdExtraCards = 0;     // rewarded ads watched for extra cards
        int32_t Cnt_RewardView = 0;       // all rewarded ads watched
        int32_t Cnt_InterAdView = 0;      // interstitials shown
        int32_t Cnt_BannerAdView = 0;     // banner showings

        LUMO_RECORD(AdsCountData, "AppDataMgr+AdsCountData", Cnt_AdCardBackSkin, Cnt_AdCardFrontSkin, Cnt_AdGameBg,
                    Cnt_AdUndo, Cnt_AdExtraCards, Cnt_RewardView, Cnt_InterAdView, Cnt_BannerAdView)
    };

    // "level_challenge" ...; empty for a number without a member.
    static std::string_view CategoryName(Rank_CategoryID category);
    // "DESC" or "ASC"; empty for a number without a member.
    static std::string_view DirectionName(SortingDirection direction);
};

LUMO_RECORD_ENUM(AppDataMgrTypes::Rank_GroupID, "AppDataMgr+Rank_GroupID");
LUMO_RECORD_ENUM(AppDataMgrTypes::Rank_CategoryID, "AppDataMgr+Rank_CategoryID");
LUMO_RECORD_ENUM(AppDataMgrTypes::SortingDirection, "AppDataMgr+SortingDirection");
