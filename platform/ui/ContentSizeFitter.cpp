/*
 * Sets the rectangle to its minimum or preferred layout size on each constrained axis.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void ContentSizeFitter::Fit() {
    auto* rect = RectTransform::Of(&transform());
    if (rect == nullptr) return;
    const FitMode modes[2] = {horizontalFit, verticalFit};
    // The width is applied before the height is asked for, so a height that depends on the width
    // is measured at the new one.
    for (int axis = 0; axis < 2; ++axis) {
        if (modes[axis] == FitMode::Unconstrained) continue;
        const float size = modes[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                                           : LayoutUtility::GetPreferredSize(*rect, axis);
        rect->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                        size);
    }
}

}  // namespace platform
