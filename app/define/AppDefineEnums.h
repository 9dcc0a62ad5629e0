#pragma once
// The enumerations of the game's shared records. The numbers are saved in the
// binary files and sent to services: never renumber them.

#include <cstdint>
#include <string>

#include "app/records/FieldTypes.h"

namespace AppDefine {

// Play mode of a game.
enum class GameMode : int32_t {
    None = -1,
    WinningDeal = 0,
    LevelChallenge = 1,
    DailyChallenge = 2,
    Tutorial = 3,
    Battle_PVP = 4,
    Battle_Survival = 5,
};

// Suit of a card in the game layer (the engine uses suit bits instead).
enum class CardType : int32_t {
    UNKNOWN = -1,
    Spade = 0,
    Diamond = 1,
    Heart = 2,
    Clover = 3,
    Wild = 4,
};

// State of one day cell of the daily-challenge calendar.
enum class DailyItemState : int32_t {
    DEACTIVE = 0,
    NON_PLAYABLE = 1,
    PLAYABLE = 2,
    TODAY = 3,
    RV_PLAYABLE = 4,
};

// How a calendar day was cleared: not, on another day, on the day itself.
enum class DailyCompleteType : int32_t {
    NONE = 0,
    COMPLETE = 1,
    COMPLETE_TARGET_DAY = 2,
};

// How a skin is unlocked.
enum class ECardUnlockType : int32_t {
    None = 0,
    WatchAD = 1,
    Tier = 2,
};

// The numbers of the skin tables' price_type.
enum class E_SkinPriceType : int32_t {
    Free = 0,
    Gift = 1,
    Ads = 2,
    Premium = 3,
};

// The member's name ("Spade", "UNKNOWN"), or the number for a value without
// one; logs print suits this way.
std::string ToString(CardType type);
// The member's name ("WinningDeal", "None"), or the number for a value
// without one; logs print modes this way.
std::string ToString(GameMode mode);

}  // namespace AppDefine

LUMO_RECORD_ENUM(AppDefine::GameMode, "AppDefine.GameMode");
LUMO_RECORD_ENUM(AppDefine::CardType, "AppDefine.CardType");
