#pragma once
// One layout slot of the game snapshot. Positions and scales are stored in
// hundredths, as the deal document gives them.

#include <cstdint>
#include <vector>

#include "app/records/Record.h"
#include "platform/core/Math.h"

namespace AppDefine {

struct SlotResult;

struct SlotData {
    int32_t slotID = 0;
    int32_t order = 0;      // drawing order
    float posX = 0;         // hundredths of a scene unit
    float posY = 0;
    float posZ = 0;
    float scaleX = 0;       // hundredths
    float scaleY = 0;
    float scaleZ = 0;
    int32_t rotEuluerZ = 0; // degrees about the screen's normal
    std::vector<int32_t> upperSlots;  // slots lying over this one; its card is uncovered when all are empty

    static SlotData Parse(const SlotResult& rawData);
    platform::Vector3 Position() const;  // scene units
    platform::Vector3 Scale() const;

    LUMO_RECORD(SlotData, "AppDefine.SlotData", slotID, order, posX, posY, posZ, scaleX, scaleY, scaleZ, rotEuluerZ,
                upperSlots)
};

}  // namespace AppDefine
