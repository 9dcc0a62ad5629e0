/*
 * Turns suits and play modes into text with one case per enumerator, and falls back to the decimal
 * number so an unexpected value still shows up in a log.
 */
#include "app/define/AppDefineEnums.h"

namespace AppDefine {

std::string ToString(CardType type) {
    switch (type) {
        case CardType::UNKNOWN: return "UNKNOWN";
        case CardType::Spade: return "Spade";
        case CardType::Diamond: return "Diamond";
        case CardType::Heart: return "Heart";
        case CardType::Clover: return "Clover";
        case CardType::Wild: return "Wild";
    }
    // A suit cast from 7 matches no case and prints as "7".
    return std::to_string(static_cast<int32_t>(type));
}

std::string ToString(GameMode mode) {
    switch (mode) {
        case GameMode::None: return "None";
        case GameMode::WinningDeal: return "WinningDeal";
        case GameMode::LevelChallenge: return "LevelChallenge";
        case GameMode::DailyChallenge: return "DailyChallenge";
        case GameMode::Tutorial: return "Tutorial";
        case GameMode::Battle_PVP: return "Battle_PVP";
        case GameMode::Battle_Survival: return "Battle_Survival";
    }
    // None has its own case, so -1 prints as "None", while -2 would print as "-2".
    return std::to_string(static_cast<int32_t>(mode));
}

}  // namespace AppDefine
