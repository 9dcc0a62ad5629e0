/*
 * Matches a button, its cover and its opacity to the answer of isAvailable, on enable and every
 * update. Without a callback the screen counts as unavailable.
 */
#include "ui/ScreenAvailability.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

void ScreenAvailability::Apply() {
    const bool available = isAvailable && isAvailable();
    if (button && button->interactable() != available) button->SetInteractable(available);
    if (lockedCover && lockedCover->activeSelf() == available) lockedCover->SetActive(!available);
    if (group) group->alpha = available || lockedCover ? 1.0f : kUnavailableAlpha;
}
