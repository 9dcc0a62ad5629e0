/*
 * Sets a text's font size so that its single line fits its box, checking on each update. Fit
 * measures the line, works out a new size if the line is too wide or something changed, and then
 * records the inputs for the next comparison. ForceUpdateFontSize requests a new fit through a
 * flag in the detector.
 */
#include "app/ui/SingleLineFit.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace {

// Box sizes closer than this count as unchanged (canvas units).
constexpr float kSizeTolerance = 1e-4f;

}  // namespace

// Reading the forced signal also clears it, so one request causes one fit. The font size is not
// compared, so changing it alone counts as no change.
bool SingleLineFit::ChangeDetector::HasChanged() {
    if (hasChangedSignal) {
        hasChangedSignal = false;
        return true;
    }
    if (textComp->text() != prevText) return true;
    if (fit->fittingOption != prevOption || fit->maximumFontSize != prevMaxSize) return true;
    const platform::Rect box = rectTransComp->rect();
    return std::fabs(box.width - prevWidth) > kSizeTolerance || std::fabs(box.height - prevHeight) > kSizeTolerance;
}

void SingleLineFit::ChangeDetector::Record() {
    prevText = textComp->text();
    prevOption = fit->fittingOption;
    prevMaxSize = fit->maximumFontSize;
    const platform::Rect box = rectTransComp->rect();
    prevWidth = box.width;
    prevHeight = box.height;
}

void SingleLineFit::ForceUpdateFontSize() {
    if (detector) detector->hasChangedSignal = true;
}

// Finds what is not wired yet and creates the detector once. A text and a box are required; the
// canvas scaler may be missing.
bool SingleLineFit::Prepare() {
    if (!textComp) textComp = GetComponent<platform::Text>();
    if (!rectTransComp) rectTransComp = GetComponent<platform::RectTransform>();
    if (!textComp || !rectTransComp) return false;
    if (!scaler) scaler = gameObject().GetComponentInParent<platform::CanvasScaler>(true);
    if (!detector) detector = std::make_unique<ChangeDetector>(*textComp, *rectTransComp, *this);
    return true;
}

void SingleLineFit::Update() { Fit(); }

void SingleLineFit::Fit() {
    if (!Prepare()) return;
    font = textComp->font;
    text = textComp->text();
    style = textComp->fontStyle;
    const platform::Rect box = rectTransComp->rect();
    availableWidth = box.width;
    availableHeight = box.height;

    // The text measures itself in canvas units, the box's own units, so the
    // canvas scale needs no further division here.
    const platform::Vector2 measured = textComp->MeasureSingleLine();
    // A line that is too wide skips HasChanged, so a forced signal stays set for a later update.
    if (measured.x >= availableWidth || detector->HasChanged()) {
        // Nothing to measure (an empty text) gives size 0, raised to 1 below,
        // rather than a division by zero.
        int best = 0;
        // Scales the current size by the tighter ratio. At size 40, a 400 x 50 line in a 300 x 60
        // box gives 30 by width and 48 by height, so 30 is used. Rounding down keeps the line from
        // exceeding the box, and the clamp keeps the value within what an int can hold.
        if (measured.x > 0 && measured.y > 0) {
            const float size = static_cast<float>(textComp->fontSize);
            const float byWidth = std::floor(availableWidth / measured.x * size);
            const float byHeight = std::floor(availableHeight / measured.y * size);
            best = static_cast<int>(std::clamp(std::min(byWidth, byHeight), -1.0f, 100000.0f));
        }
        // With best fit off and both overflows on, the text component neither resizes nor wraps
        // the line itself.
        textComp->resizeTextForBestFit = false;
        textComp->horizontalOverflow = platform::Text::HorizontalWrapMode::Overflow;
        textComp->verticalOverflow = platform::Text::VerticalWrapMode::Overflow;
        textComp->fontSize = fittingOption == FittingOption::LimitSize ? std::min(best, maximumFontSize) : best;
    }
    detector->Record();
    if (textComp->fontSize <= 0) textComp->fontSize = 1;
}
