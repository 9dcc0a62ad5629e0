/*
 * Builds each tween from a getter, a setter, an end value and a duration, then passes it through
 * Bind, which attaches the component and its object's liveness. The lambdas hold raw pointers and
 * outlive the call that made them, so that link is what keeps them from being used after the
 * object is gone. Colour and alpha share templates because graphics and sprites offer the same
 * colour calls.
 */
#include "platform/ui/UiTweens.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/To.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteRenderer.h"

namespace platform::tween {

namespace {

// Every tween here must go through this. The target is the component's address, which is what a
// kill by target matches, while the link is the token of the object that owns the component.
template <class T>
Tween Bind(Tween tween, T& target) {
    return tween.SetTarget(&target).SetLink(target.gameObject().AliveToken());
}

template <class T>
Tween AlphaOf(T& target, float end, float duration) {
    T* t = &target;
    return Bind(To([t] { return t->color().a; },
                   [t](float a) {
                       // The colour is read afresh at each step and only its alpha replaced. If
                       // other code turns a red widget green halfway through a fade, the next step
                       // keeps the green.
                       Color c = t->color();
                       c.a = a;
                       t->SetColor(c);
                   },
                   end, duration),
                target);
}

// Writes all four channels, so a fade running on the same target competes with it for the alpha.
template <class T>
Tween ColorOf(T& target, Color end, float duration) {
    T* t = &target;
    return Bind(To([t] { return t->color(); }, [t](Color c) { t->SetColor(c); }, end, duration), target);
}

}  // namespace

Tween AnchorPos(RectTransform& rect, Vector2 end, float duration) {
    RectTransform* r = &rect;
    return Bind(To([r] { return r->anchoredPosition(); }, [r](Vector2 v) { r->SetAnchoredPosition(v); }, end, duration),
                rect);
}

Tween AnchorPosX(RectTransform& rect, float end, float duration) {
    RectTransform* r = &rect;
    // The setter takes y from the rectangle at each step instead of remembering it. AnchorPosX and
    // AnchorPosY can therefore run together: if the other tween has moved y to 30, this one writes
    // {x, 30}.
    return Bind(To([r] { return r->anchoredPosition().x; },
                   [r](float x) { r->SetAnchoredPosition({x, r->anchoredPosition().y}); }, end, duration),
                rect);
}

Tween AnchorPosY(RectTransform& rect, float end, float duration) {
    RectTransform* r = &rect;
    return Bind(To([r] { return r->anchoredPosition().y; },
                   [r](float y) { r->SetAnchoredPosition({r->anchoredPosition().x, y}); }, end, duration),
                rect);
}

Tween SizeDelta(RectTransform& rect, Vector2 end, float duration) {
    RectTransform* r = &rect;
    return Bind(To([r] { return r->sizeDelta(); }, [r](Vector2 v) { r->SetSizeDelta(v); }, end, duration), rect);
}

Tween ColorTo(Graphic& graphic, Color end, float duration) { return ColorOf(graphic, end, duration); }
Tween Fade(Graphic& graphic, float endAlpha, float duration) { return AlphaOf(graphic, endAlpha, duration); }
Tween ColorTo(SpriteRenderer& sprite, Color end, float duration) { return ColorOf(sprite, end, duration); }
Tween Fade(SpriteRenderer& sprite, float endAlpha, float duration) { return AlphaOf(sprite, endAlpha, duration); }

// A canvas group has its alpha as a plain field and no colour to preserve, so AlphaOf is not used.
Tween Fade(CanvasGroup& group, float endAlpha, float duration) {
    CanvasGroup* g = &group;
    return Bind(To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, endAlpha, duration), group);
}

Tween FillAmount(Image& image, float end, float duration) {
    Image* i = &image;
    return Bind(To([i] { return i->fillAmount(); }, [i](float v) { i->SetFillAmount(v); }, end, duration), image);
}

Tween SliderValue(Slider& slider, float end, float duration) {
    Slider* s = &slider;
    // Steps go through SetValue, so whatever that setter does applies to the values in between as
    // well as to the last one.
    return Bind(To([s] { return s->value(); }, [s](float v) { s->SetValue(v); }, end, duration), slider);
}

Tween NormalizedPos(ScrollRect& scroll, Vector2 end, float duration) {
    ScrollRect* s = &scroll;
    return Bind(To([s] { return s->normalizedPosition(); }, [s](Vector2 v) { s->SetNormalizedPosition(v); }, end,
                   duration),
                scroll);
}

Tween HorizontalNormalizedPos(ScrollRect& scroll, float end, float duration) {
    ScrollRect* s = &scroll;
    // ScrollRect has a setter for each axis, so the other axis need not be read and written back
    // as in AnchorPosX.
    return Bind(To([s] { return s->horizontalNormalizedPosition(); },
                   [s](float v) { s->SetHorizontalNormalizedPosition(v); }, end, duration),
                scroll);
}

Tween VerticalNormalizedPos(ScrollRect& scroll, float end, float duration) {
    ScrollRect* s = &scroll;
    return Bind(To([s] { return s->verticalNormalizedPosition(); },
                   [s](float v) { s->SetVerticalNormalizedPosition(v); }, end, duration),
                scroll);
}

}  // namespace platform::tween
