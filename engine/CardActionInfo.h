#pragma once
// Replayable card actions: the moves an AI opponent plans, and the records the
// battle modes queue for their own actions. The numbers travel in battle
// action streams, so they are fixed.

#include <cstdint>

#include "platform/core/Record.h"

enum class ActionType : int32_t {
    NONE = 0,
    STOCK_TOUCH = 1,
    PLAY_CARD_TOUCH = 2,
    UNDO = 3,
};

struct AIAction;

// Fields are public and in this order: the record serialiser writes them so.
struct CardActionInfo {
    int32_t type = 0;     // an ActionType number: 1 stock draw, 2 card played, 3 undo
    int32_t cardNum = 0;  // rank of the card played; 0 otherwise
    int32_t cardID = 0;   // card id of the card played; 0 otherwise

    LUMO_RECORD(CardActionInfo, "CardActionInfo", type, cardNum, cardID)
};

struct AiCardActionInfo : CardActionInfo {
    float idleSec = 0;  // seconds the AI waits before it acts

    // type from the action; rank and id of the target card for a play.
    static AiCardActionInfo Parse(const AIAction& aiAction, float delay);

    LUMO_RECORD_DERIVED(AiCardActionInfo, CardActionInfo, "AiCardActionInfo", idleSec)
};
