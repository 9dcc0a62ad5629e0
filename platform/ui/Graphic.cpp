/*
 * Works out a graphic's final colour and its default hit shape, looking up the rectangle and
 * canvas on each call instead of keeping them.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(&transform()); }

Canvas* Graphic::canvas() const { return Canvas::Of(gameObject()); }

Color Graphic::DrawColor(float groupAlpha) const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b,
            color_.a * tint_.a * fadeAlpha_ * groupAlpha};
}

// Without a RectTransform this default test never hits.
bool Graphic::Raycast(Vector2 screen) const {
    const RectTransform* rect = rectTransform();
    return rect != nullptr && rect->ContainsWorldPoint(screen);
}

}  // namespace platform
