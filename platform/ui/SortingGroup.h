#pragma once
// Makes every sprite renderer below its object sort as one item, at the
// group's sorting layer and order; inside the group they sort by their own.

#include <cstdint>

#include "platform/input/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace platform {

class SortingGroup : public ComponentOf<SortingGroup> {
public:
    SortingGroup() = default;
    int sortingLayerID = 0;
    int sortingOrder = 0;
    std::uint64_t serial() const { return serial_.value(); }

protected:
    // The enabled groups are listed, so the draw pass finds them without
    // asking every object up a renderer's hierarchy for its components.
    void OnEnable() override { ComponentRegistry<SortingGroup>::Add(*this); }
    void OnDisable() override { ComponentRegistry<SortingGroup>::Remove(*this); }
    void OnDestroy() override { ComponentRegistry<SortingGroup>::Remove(*this); }

private:
    CreationSerial serial_;
};

}  // namespace platform
