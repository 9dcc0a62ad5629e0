#pragma once
// One configuration set: the tuning values of the classic game (interstitial
// pacing, adaptive difficulty, extra cards, combos, cross promotion, fixed
// seeds, mode unlock tiers, daily-challenge rules). The data manager derives
// from AppDataMgrConfigTypes so the names read AppDataMgr::ConfigData,
// AppDataMgr::InterstitialType ... A set is also a save file record
// ("DATA_CONFIGDATA"), filed under those nested names.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/define/AppDefineEnums.h"
#include "app/records/FieldTypes.h"
#include "platform/core/DateTime.h"

struct AppDataMgrConfigTypes {
    enum class InterstitialType : int32_t { DailyGame = 0, WinningGame = 1, LevelGame = 2, PvP = 3 };
    enum class DifficultyChangeType : int32_t { STREAK = 0, LOST = 1, RECONNECT = 2, EXTRACARD_AD = 3 };

    struct ConfigData {
        // Interstitial pacing of one classic mode: least seconds since the
        // previous interstitial and chance in percent, for a game started
        // normally, as a new game, or as a replay.
        struct AdInfo {
            InterstitialType adInterstitialType = InterstitialType::LevelGame;
            int32_t sec = 0;
            int32_t sec_newgame = 0;
            int32_t sec_replay = 0;
            int32_t rate = 100;
            int32_t rate_newgame = 100;
            int32_t rate_replay = 100;
            LUMO_RECORD(AdInfo, "AppDataMgr+ConfigData+AdInfo", adInterstitialType, sec, sec_newgame, sec_replay, rate,
                        rate_newgame, rate_replay)
        };
        // One adaptive-difficulty rule: after targetCount events the
        // difficulty changes by impactValue.
        struct DifficultyInfo {
            DifficultyInfo() = default;
            DifficultyInfo(DifficultyChangeType _type, int32_t _targetCount, int32_t _impactValue)
                : type(_type), targetCount(_targetCount), impactValue(_impactValue) {}
            DifficultyChangeType type = DifficultyChangeType::STREAK;
            int32_t targetCount = 0;
            int32_t impactValue = 0;
            LUMO_RECORD(DifficultyInfo, "AppDataMgr+ConfigData+DifficultyInfo", type, targetCount, impactValue)
        };
        struct CrossPromotionInfo {
            bool use = false;
            int32_t minimumWin = 30;      // total wins (cloud statistics) before promotion starts
            int32_t begin = 0;            // count the first promotion waits for
            int32_t interval = 0;         // count between later promotions
            std::vector<int32_t> listOrder;  // promotion targets, taking turns from the front
            LUMO_RECORD(CrossPromotionInfo, "AppDataMgr+ConfigData+CrossPromotionInfo", use, minimumWin, begin, interval,
                        listOrder)
        };
        // A combo target of `count` cards, drawn with weight `rate`.
        struct ComboInfo {
            int32_t count = 0;
            int32_t rate = 0;
            int32_t mixScore = 0;  // bonus when both colours occur
            int32_t oneScore = 0;  // bonus for one colour
            LUMO_RECORD(ComboInfo, "AppDataMgr+ConfigData+ComboInfo", count, rate, mixScore, oneScore)
        };

        std::string UID;  // A/B test id, sent as "ab_uid"
        std::map<InterstitialType, AdInfo> Dic_AdInfo;  // the three classic modes; no PvP entry
        bool AdShowable = true;
        int32_t AdTryCount = 5;
        int32_t Ad_First_Sec = 60;
        int32_t Ad_I_NRU_AfterClearCount = 2;
        int32_t DiffLockWonCount = 7;
        std::map<DifficultyChangeType, DifficultyInfo> Dic_DiffInfo;
        bool OtherGameShowable = false;
        bool LeaderboardShowable = true;
        int32_t ExtraCardLV = 20;
        int32_t FreeExtraCardWin = 5;
        platform::DateTime Reservation;  // the smallest date until read
        int32_t TotalComboRate = 0;      // sum of the combo rates
        std::vector<ComboInfo> listComboInfo;
        CrossPromotionInfo CrossPromotion;
        int32_t DailyInduceCount = 5;
        int32_t DailyWontPlayableMinTier = 5;
        std::map<int32_t, int32_t> Dic_LevelFixedSeed;    // level -> seed
        std::map<int32_t, int32_t> Dic_WinningFixedSeed;  // deal number -> seed
        AppDefine::GameMode DefaultGameMode = AppDefine::GameMode::LevelChallenge;
        int32_t MinimumTireForDaily = 4;    // tier that opens the daily challenge
        int32_t MinimumTireForWinning = 8;  // tier that opens the winning deal
        int32_t RvPlayableFutureDays = 7;
        int32_t BattleResultCount = 3;      // battles before a battle result may bring an interstitial; -1 never
        int32_t version = 0;
        LUMO_RECORD(ConfigData, "AppDataMgr+ConfigData", UID, Dic_AdInfo, AdShowable, AdTryCount, Ad_First_Sec,
                    Ad_I_NRU_AfterClearCount, DiffLockWonCount, Dic_DiffInfo, OtherGameShowable, LeaderboardShowable,
                    ExtraCardLV, FreeExtraCardWin, Reservation, TotalComboRate, listComboInfo, CrossPromotion,
                    DailyInduceCount, DailyWontPlayableMinTier, Dic_LevelFixedSeed, Dic_WinningFixedSeed,
                    DefaultGameMode, MinimumTireForDaily, MinimumTireForWinning, RvPlayableFutureDays,
                    BattleResultCount, version)
    };

    // Reads one configuration-set object key by key. Every key is mandatory
    // except "Ad_BattleResult_Count" and "Combo"; a missing key, a value that
    // does not parse as its form requires, or an array member of the wrong
    // form refuses the whole set (nothing, with the reason in *error).
    static std::optional<ConfigData> ParseConfigData(const nlohmann::json& dic, std::string* error = nullptr);

    // A value as the configuration reads it, first turned into text: a decimal
    // 32-bit integer (a JSON integer or a string of digits; 5.0 is not one),
    // and a decimal number written with '.' whatever the device's language.
    static std::optional<int32_t> ParseConfigInt(const nlohmann::json& value);
    static std::optional<float> ParseConfigFloat(const nlohmann::json& value);
};

LUMO_RECORD_ENUM(AppDataMgrConfigTypes::InterstitialType, "AppDataMgr+InterstitialType");
LUMO_RECORD_ENUM(AppDataMgrConfigTypes::DifficultyChangeType, "AppDataMgr+DifficultyChangeType");
