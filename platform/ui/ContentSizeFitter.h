#pragma once
// Sizes its own rectangle to the layout size of what is on it (a layout
// group's children, a text), per axis.

#include "platform/scene/Component.h"

namespace platform {

class ContentSizeFitter : public ComponentOf<ContentSizeFitter> {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the fit (the canvas does this in its layout pass).
    void Fit();
};

}  // namespace platform
