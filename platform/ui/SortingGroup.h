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

private:
    CreationSerial serial_;
};

}  // namespace platform
