#pragma once
// One cleared daily challenge.

#include "app/records/Record.h"
#include "platform/core/DateTime.h"

namespace AppDefine {

struct DailyChallengeData {
    DailyChallengeData();

    platform::DateTime Challenge_Date;  // the calendar day cleared; new: today, local midnight
    bool IsClearOnTargetDay = false;    // cleared on that very day

    LUMO_RECORD(DailyChallengeData, "AppDefine.DailyChallengeData", Challenge_Date, IsClearOnTargetDay)
};

}  // namespace AppDefine
