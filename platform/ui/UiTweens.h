#pragma once
// Tweens of widgets and sprites. Each targets the component (KillAll(&widget)
// stops them) and is linked to its object's liveness, so a destroyed widget
// ends its tweens quietly. Anchored positions are in canvas units; fades set
// the alpha only, colours all four channels.

#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class ScrollRect;
class Slider;
class SpriteRenderer;
}  // namespace platform

namespace platform::tween {

Tween AnchorPos(RectTransform& rect, Vector2 end, float duration);
Tween AnchorPosX(RectTransform& rect, float end, float duration);
Tween AnchorPosY(RectTransform& rect, float end, float duration);
Tween SizeDelta(RectTransform& rect, Vector2 end, float duration);

// Image and Text colour and alpha.
Tween ColorTo(Graphic& graphic, Color end, float duration);
Tween Fade(Graphic& graphic, float endAlpha, float duration);
Tween ColorTo(SpriteRenderer& sprite, Color end, float duration);
Tween Fade(SpriteRenderer& sprite, float endAlpha, float duration);
Tween Fade(CanvasGroup& group, float endAlpha, float duration);

Tween FillAmount(Image& image, float end, float duration);
Tween SliderValue(Slider& slider, float end, float duration);
Tween NormalizedPos(ScrollRect& scroll, Vector2 end, float duration);
Tween HorizontalNormalizedPos(ScrollRect& scroll, float end, float duration);
Tween VerticalNormalizedPos(ScrollRect& scroll, float end, float duration);

}  // namespace platform::tween
