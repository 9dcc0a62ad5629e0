/*
 * Moves the widget to the anchored position set for the current screen orientation. Apply runs on
 * enable and every late update, writing only on a difference, so a position set elsewhere is
 * overwritten.
 */
#include "ui/OrientationPlacement.h"

#include "platform/input/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

void OrientationPlacement::Apply() {
    auto* rect = dynamic_cast<platform::RectTransform*>(&transform());
    if (!rect) return;
    const bool landscape = platform::Screen::IsLandscape(platform::Screen::orientation());
    const platform::Vector2 wanted = landscape ? landscapePosition : portraitPosition;
    const platform::Vector2 now = rect->anchoredPosition();
    if (now.x != wanted.x || now.y != wanted.y) rect->SetAnchoredPosition(wanted);
}
