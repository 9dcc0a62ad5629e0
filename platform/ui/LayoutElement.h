#pragma once
// Sizes set by hand for the layout, overriding what the object's other
// components say (priority 1). -1 leaves a size to them. ignoreLayout takes
// the object out of its parent's layout group altogether.

#include "platform/scene/Component.h"
#include "platform/ui/ILayoutElement.h"

namespace platform {

class LayoutElement : public ComponentOf<LayoutElement>, public ILayoutElement {
public:
    LayoutElement() = default;

    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int priority = 1;

    float minSize(int axis) const override { return axis == 0 ? minWidth : minHeight; }
    float preferredSize(int axis) const override { return axis == 0 ? preferredWidth : preferredHeight; }
    float flexibleSize(int axis) const override { return axis == 0 ? flexibleWidth : flexibleHeight; }
    int layoutPriority() const override { return priority; }
};

}  // namespace platform
