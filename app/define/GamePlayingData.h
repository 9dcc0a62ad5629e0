#pragma once
// The snapshot of the game in progress, one per install, saved as
// "DATA_PLAYING". Every move changes it at once; it is written at pause,
// confirmed quit, stage clear, battle end and after the data load.
//
// A card run is one entry of cardRunHistory: the ranks of the cards in the
// order they reached the waste, starting with the stock card that opened the
// run. Run 0 is the newest. A run's length is its entries minus 1.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/define/AppDefineEnums.h"
#include "app/define/CardData.h"
#include "app/define/ComboTargetData.h"
#include "app/define/SlotData.h"
#include "app/records/Record.h"
#include "platform/core/DateTime.h"

namespace AppDefine {

struct GamePlayingData {
    GameMode NowGameMode = GameMode::None;  // None when no game is in progress
    int32_t NowLevel = 0;                   // level, winning-deal number or battle stage
    int32_t MapID = 0;                      // layout id of the deal
    std::string PlayKey = "N/A";            // a new unique id per dealt game; "N/A" when none
    platform::DateTime NowDailyChallengeDate;  // calendar day of a daily challenge
    bool isWinningDeal = false;             // the deal was requested with a given seed
    int32_t SeedNum = 0;
    int32_t LowestCardID = 0;               // battle card numbers count from it
    int32_t NowDifficulty = 0;
    int32_t WinRate = 0;                    // the deal result's Win value
    bool isClearProcessed = false;          // the end of this game has been processed
    bool cardMoved = false;                 // a card has been played
    int32_t countWatchExtraCardAd = 0;
    int32_t score = 0;
    int32_t playingTime = 0;                // seconds
    int32_t remainUndo = 0;                 // 999 in battles
    int32_t countUseUndo = 0;
    int32_t countUseHint = 0;
    int32_t countEarnExtraCards = 0;
    int32_t moveCount = 0;
    std::string playBattleSeason;           // season key of a battle game
    float pvpRemainSec = 0;                 // seconds left on the PvP clock
    int32_t pvpOtherScore = 0;
    float pvpWinnerRemainSec = 0;           // seconds left when the PvP winner finished
    int32_t survivalRemainPlayer = 0;
    int32_t survivalTotalPlayer = 0;
    std::vector<std::vector<int32_t>> cardRunHistory;  // newest first
    std::vector<ComboTargetData> comboHistory;         // newest first
    std::vector<SlotData> slots;
    std::vector<std::shared_ptr<CardData>> playCards;
    std::vector<std::shared_ptr<CardData>> stockCards;
    std::vector<std::shared_ptr<CardData>> wasteCards;
    std::vector<int32_t> notUsedCardIndices;  // suit * 13 + rank - 1 of cards not yet seen this game

    // Inserts the target as the newest, then logs the history.
    void AddNewComboTarget(const ComboTargetData& newTarget);
    // One informational line per target, newest first (builds with ENABLE_LOG only).
    void LogCombo() const;
    void LogCardRun(int index) const;
    // Logs run 0 and answers its length; 0 when there is no run yet.
    int CardRun() const;
    int HighestCardRun() const;
    // The longest chain of steps in one direction inside any run (Ace and King adjacent).
    int HighestOrderedCardRun() const;

    LUMO_RECORD(GamePlayingData, "AppDefine.GamePlayingData", NowGameMode, NowLevel, MapID, PlayKey,
                NowDailyChallengeDate, isWinningDeal, SeedNum, LowestCardID, NowDifficulty, WinRate, isClearProcessed,
                cardMoved, countWatchExtraCardAd, score, playingTime, remainUndo, countUseUndo, countUseHint,
                countEarnExtraCards, moveCount, playBattleSeason, pvpRemainSec, pvpOtherScore, pvpWinnerRemainSec,
                survivalRemainPlayer, survivalTotalPlayer, cardRunHistory, comboHistory, slots, playCards, stockCards,
                wasteCards, notUsedCardIndices)
};

}  // namespace AppDefine
