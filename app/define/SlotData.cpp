/*
 * Copies a deal's slot into its saved form and converts to scene units only when read. Parse
 * leaves the hundredths unscaled, since scaling there too would shrink them twice.
 */
#include "app/define/SlotData.h"

#include "app/define/InitResult.h"

namespace AppDefine {

SlotData SlotData::Parse(const SlotResult& rawData) {
    SlotData slot;
    slot.slotID = rawData.SlotID;
    slot.order = rawData.Order;
    slot.posX = static_cast<float>(rawData.Pos_X);
    slot.posY = static_cast<float>(rawData.Pos_Y);
    slot.posZ = static_cast<float>(rawData.Pos_Z);
    slot.scaleX = static_cast<float>(rawData.Scale_X);
    slot.scaleY = static_cast<float>(rawData.Scale_Y);
    slot.scaleZ = static_cast<float>(rawData.Scale_Z);
    slot.rotEuluerZ = rawData.Rotate;
    slot.upperSlots = rawData.OpenSlot;
    return slot;
}

// A Pos_X of 250 is kept as 250.0 and comes out as about 2.5.
platform::Vector3 SlotData::Position() const { return {posX * 0.01f, posY * 0.01f, posZ * 0.01f}; }

platform::Vector3 SlotData::Scale() const { return {scaleX * 0.01f, scaleY * 0.01f, scaleZ * 0.01f}; }

}  // namespace AppDefine
