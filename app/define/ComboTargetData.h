#pragma once
// One combo target of the current game and the cards counted towards it.

#include <cstdint>
#include <vector>

#include "app/define/AppDefineEnums.h"
#include "app/records/Record.h"

namespace AppDefine {

struct ComboCardInfo {
    ComboCardInfo() = default;
    ComboCardInfo(CardType _type, int32_t _num) : type(_type), number(_num) {}

    CardType type = CardType::Spade;
    int32_t number = 0;  // rank

    LUMO_RECORD(ComboCardInfo, "AppDefine.ComboCardInfo", type, number)
};

struct ComboTargetData {
    ComboTargetData() = default;
    explicit ComboTargetData(int32_t count) : targetCount(count) {}

    int32_t targetCount = 0;               // cards the combo needs
    int32_t earnedScore = 0;               // points paid for it
    std::vector<ComboCardInfo> listCombo;  // the cards counted so far

    LUMO_RECORD(ComboTargetData, "AppDefine.ComboTargetData", targetCount, earnedScore, listCombo)
};

}  // namespace AppDefine
