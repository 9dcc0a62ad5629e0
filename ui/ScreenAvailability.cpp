#include "ui/ScreenAvailability.h"

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

void ScreenAvailability::Apply() {
    const bool available = isAvailable && isAvailable();
    if (button && button->interactable() != available) button->SetInteractable(available);
    if (group) group->alpha = available ? 1.0f : kUnavailableAlpha;
}
