#pragma once
// The engine's enumerations. The numbers are fixed: they travel in deal
// documents, stage-list assets and battle rooms.

#include <cstdint>

namespace Lumo {

// Suit bits. A wild card carries all four, so it shares a bit with any suit.
enum class CARD_KIND : int32_t {
    SPADE = 1,
    DIAMOND = 2,
    HEART = 4,
    CLOVER = 8,
    WILD = 15,
    USER_DEFINE_1 = 16,
    USER_DEFINE_2 = 32,
    USER_DEFINE_3 = 64,
    USER_DEFINE_4 = 128,
    USER_DEFINE_5 = 256,
};

enum class GAME_MODE : int32_t {
    SIMUL = 0,
    WINNING = 1,
    LEVEL = 2,
    DAILY = 3,
    TUTORIAL = 4,
    BATTLE = 5,
    COUNT = 6,
};

enum class GAME_DIFFICULT : int32_t {
    RANDOM = 0,
    DIFFICULT_1 = 1,
    DIFFICULT_2 = 2,
    DIFFICULT_3 = 3,
    DIFFICULT_4 = 4,
    DIFFICULT_5 = 5,
    DIFFICULT_6 = 6,
};

// The stock is the hand, the waste the trash, the undealt rest the dummy.
enum class CARD_LOCATION : int32_t { NONE = 0, PLAY = 1, HAND = 2, TRASH = 3, DUMMY = 4, COUNT = 5 };

enum class GAME_KIND : int32_t { KESTRA = 0, COUNT = 1 };

enum class GAME_START : int32_t { MAP_RANDOM = 0, MAP_SELECT = 1, SEED_NEW = 2, REPLAY = 3 };

constexpr int32_t ToInt(CARD_KIND kind) { return static_cast<int32_t>(kind); }
constexpr int32_t ToInt(GAME_MODE mode) { return static_cast<int32_t>(mode); }

// True when the two suit masks share a bit (a wild card shares one with every suit).
constexpr bool SharesSuit(CARD_KIND kind, int32_t mask) { return (ToInt(kind) & mask) != 0; }

}  // namespace Lumo
