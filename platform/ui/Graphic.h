#pragma once
// Something a canvas draws and the pointer can hit: the base of Image and
// Text. What is drawn is the colour, times the transition tint a selectable
// sets on its target graphic, with the fade alpha (a toggle's checkmark) and
// the canvas groups' alpha on top.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class Canvas;
class RectTransform;
class UiPainter;

class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Hit by the pointer (and so blocking what lies behind).
    bool raycastTarget = true;

    Color transitionTint() const { return tint_; }
    void SetTransitionTint(Color tint) { tint_ = tint; }
    float fadeAlpha() const { return fadeAlpha_; }
    void SetFadeAlpha(float alpha) { fadeAlpha_ = alpha; }

    // Null when the object has no RectTransform.
    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // The colour drawn, with the groups' alpha.
    Color DrawColor(float groupAlpha) const;
    // The screen point falls on it (its rectangle, by default).
    virtual bool Raycast(Vector2 screen) const;
    virtual void Draw(UiPainter& painter, float groupAlpha) const = 0;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    float fadeAlpha_ = 1.0f;
};

}  // namespace platform
