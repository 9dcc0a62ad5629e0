#pragma once
// The solitaire engine's deal document as the game reads it: the document is
// turned into text and read with the JSON record reader, each field from the
// document key of the same name ("Command" has no field and is skipped).

#include <cstdint>
#include <vector>

#include "app/records/Record.h"
#include "engine/Enums.h"

namespace AppDefine {

struct SlotResult {
    std::vector<int32_t> OpenSlot;  // the slots lying over this one
    int32_t SlotID = 0;
    int32_t Order = 0;
    int32_t Pos_X = 0;  // hundredths of a scene unit
    int32_t Pos_Y = 0;
    int32_t Pos_Z = 0;
    int32_t Scale_X = 0;  // hundredths
    int32_t Scale_Y = 0;
    int32_t Scale_Z = 0;
    int32_t Rotate = 0;  // degrees

    LUMO_RECORD(SlotResult, "AppDefine.SlotResult", OpenSlot, SlotID, Order, Pos_X, Pos_Y, Pos_Z, Scale_X, Scale_Y,
                Scale_Z, Rotate)
};

struct CardResult {
    int32_t CardID = 0;
    Lumo::CARD_KIND CardKind = Lumo::CARD_KIND{};  // the engine's suit bits
    int32_t CardNo = 0;                            // rank
    bool Touch = false;
    bool CardFront = false;
    int32_t SlotID = 0;
    int32_t HandPos = 0;

    LUMO_RECORD(CardResult, "AppDefine.CardResult", CardID, CardKind, CardNo, Touch, CardFront, SlotID, HandPos)
};

struct InitResult {
    int32_t Stage = 0;
    int32_t MapID = 0;
    int32_t Seed = 0;
    int32_t ret = 0;
    int32_t Win = 0;
    std::vector<SlotResult> Slot;
    std::vector<CardResult> PlayCard;  // the cards dealt into slots
    std::vector<CardResult> HandCard;  // the stock

    LUMO_RECORD(InitResult, "AppDefine.InitResult", Stage, MapID, Seed, ret, Win, Slot, PlayCard, HandCard)
};

}  // namespace AppDefine
