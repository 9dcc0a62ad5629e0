#pragma once
// One local best-score record; the list of them is saved as "DATA_GAMERECORD".

#include <cstdint>

#include "app/records/Record.h"
#include "platform/core/DateTime.h"

namespace AppDefine {

struct GameRecordData {
    int32_t score = 0;
    platform::DateTime date;  // the minimum date until set

    LUMO_RECORD(GameRecordData, "AppDefine.GameRecordData", score, date)
};

}  // namespace AppDefine
