#pragma once
// Sizes the font of a one-line text so that the text just fits its box:
// measured on one line at its current size, scaled by the box over the
// measure on both axes, the smaller taken (capped at maximumFontSize under
// LimitSize), never below 1. Re-fits when the text overflows or anything it
// depends on changed.

#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

namespace platform {
class CanvasScaler;
class RectTransform;
}  // namespace platform

class SingleLineFit : public platform::Component {
public:
    enum class FittingOption : int { FullyFill = 0, LimitSize = 1 };

    class ChangeDetector {
    public:
        ChangeDetector(platform::Text& text, platform::RectTransform& rect, SingleLineFit& owner)
            : textComp(&text), rectTransComp(&rect), fit(&owner) {}

        bool hasChangedSignal = false;
        std::string prevText;
        FittingOption prevOption = FittingOption::FullyFill;
        int prevMaxSize = 0;
        float prevWidth = 0;
        float prevHeight = 0;

        // Forced signal (cleared by reading), or text, option, cap or box size changed.
        bool HasChanged();
        void Record();

    private:
        platform::Text* textComp;
        platform::RectTransform* rectTransComp;
        SingleLineFit* fit;
    };

    SingleLineFit() = default;

    FittingOption fittingOption = FittingOption::FullyFill;
    int maximumFontSize = 50;
    // Found on first use when not wired.
    platform::Text* textComp = nullptr;
    platform::RectTransform* rectTransComp = nullptr;
    platform::CanvasScaler* scaler = nullptr;
    std::unique_ptr<ChangeDetector> detector;  // made on first use

    // Read each frame.
    std::string font;
    std::string text;
    platform::Text::FontStyle style = platform::Text::FontStyle::Normal;
    float availableWidth = 0;
    float availableHeight = 0;

    // Re-fits on the next frame.
    void ForceUpdateFontSize();
    // One frame's fit (Update calls it).
    void Fit();

protected:
    void Update() override;

private:
    bool Prepare();
};
