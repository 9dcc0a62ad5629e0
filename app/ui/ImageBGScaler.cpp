/*
 * Reads the screen size once, at wake, and enlarges the image along the screen's shorter side;
 * 1920 x 1080 gives a y scale of about 1.78.
 */
#include "app/ui/ImageBGScaler.h"

#include "platform/input/Screen.h"
#include "platform/scene/Transform.h"

void ImageBGScaler::Awake() {
    if (!trTargetImage) return;
    const float w = static_cast<float>(platform::Screen::width());
    const float h = static_cast<float>(platform::Screen::height());
    if (w > h)
        trTargetImage->SetLocalScale({1, w / h, 1});
    else
        trTargetImage->SetLocalScale({h / w, 1, 1});
}
