/*
 * Builds UI objects in code: the builders create a named object, set its rectangle, add components
 * and return a reference for the caller to configure further. They are layered: MakeRect places a
 * fixed-size box, MakeStretch fills the parent, MakeImage and MakeText put a graphic on a MakeRect
 * box, and the buttons, the switch and the progress bar start from MakeImage. No state is kept
 * between calls.
 */
#include "app/ui/UiFactory.h"

#include <utility>

#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace UiFactory {

using platform::Color;
using platform::RectTransform;
using platform::Vector2;

Color DarkText() { return {0.22f, 0.16f, 0.10f, 1}; }
Color LightText() { return Color::white(); }
Color Gold() { return {1.0f, 0.83f, 0.35f, 1}; }

// Creates a root object, without a parent, and returns its rectangle so that it can be passed as
// the parent to the other builders.
RectTransform& MakeCanvas(const std::string& name, int sortingOrder) {
    RectTransform& rect = platform::CreateUiObject(name, nullptr);
    auto& scaler = rect.gameObject().AddComponent<platform::CanvasScaler>();
    scaler.uiScaleMode = platform::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.screenMatchMode = platform::CanvasScaler::ScreenMatchMode::Expand;
    // A square reference with Expand makes the screen's shorter side 720
    // units in either orientation: 720 x 1280 in portrait and 1280 x 720 in
    // landscape on a 16:9 screen, so a layout keeps its size when it turns.
    scaler.referenceResolution = {kReferenceWidth, kReferenceWidth};
    auto& canvas = rect.gameObject().AddComponent<platform::Canvas>();
    canvas.sortingOrder = sortingOrder;
    // The event system is shared: it is created only when the search finds none, so further
    // canvases do not add another.
    if (!platform::FindObjectOfType<platform::EventSystem>(true))
        platform::CreateGameObject("EventSystem").AddComponent<platform::EventSystem>();
    return rect;
}

RectTransform& MakeRect(platform::Transform& parent, const std::string& name, Vector2 anchor, Vector2 size,
                        Vector2 position) {
    RectTransform& rect = platform::CreateUiObject(name, &parent);
    // Both anchors are the same point, so the size delta is the box's actual size and does not
    // follow the parent's size.
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

RectTransform& MakeStretch(platform::Transform& parent, const std::string& name) {
    RectTransform& rect = platform::CreateUiObject(name, &parent);
    // The anchors sit on the parent's opposite corners, so the size delta is a difference from the
    // parent's size: zero fills it, and a negative value, as MakeProgressBar sets later, makes an
    // inset.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    return rect;
}

platform::Image& MakeImage(platform::Transform& parent, const std::string& name, const char* sprite, Vector2 size,
                           Vector2 position) {
    RectTransform& rect = MakeRect(parent, name, {0.5f, 0.5f}, size, position);
    auto& image = rect.gameObject().AddComponent<platform::Image>();
    auto found = platform::render::SpriteLibrary::Instance().GetSprite(kUiAtlas, sprite);
    // A sprite with a border is drawn sliced, so its edges keep their thickness when the box is
    // stretched. This has to be read before the sprite is moved into the image. If the lookup
    // finds nothing, the image is still created, with a null sprite.
    if (found && !found->border.IsZero())
        image.type = platform::Image::Type::Sliced;
    image.SetSprite(std::move(found));
    return image;
}

platform::Image& MakeBlocker(platform::Transform& parent, const std::string& name, Color color, bool raycastTarget) {
    RectTransform& rect = MakeStretch(parent, name);
    auto& image = rect.gameObject().AddComponent<platform::Image>();
    image.SetColor(color);
    // Decides whether the full-size image catches pointer input or lets it pass to what lies
    // beneath.
    image.raycastTarget = raycastTarget;
    return image;
}

platform::Text& MakeText(platform::Transform& parent, const std::string& name, const std::string& text, int fontSize,
                         Color color, Vector2 size, Vector2 position) {
    RectTransform& rect = MakeRect(parent, name, {0.5f, 0.5f}, size, position);
    auto& label = rect.gameObject().AddComponent<platform::Text>();
    label.SetText(text);
    label.fontSize = fontSize;
    label.SetColor(color);
    label.alignment = platform::TextAnchor::MiddleCenter;
    // Labels stay out of hit testing, so a press on a caption reaches the button under it.
    label.raycastTarget = false;
    label.resizeTextForBestFit = true;
    // The text may shrink to half its size but not below 8, and never grows past fontSize: 40
    // allows 20 to 40, while 14 halves to 7 and is raised to 8.
    label.resizeTextMinSize = fontSize / 2 > 8 ? fontSize / 2 : 8;
    label.resizeTextMaxSize = fontSize;
    return label;
}

platform::Text& MakeTermText(platform::Transform& parent, const std::string& name, const std::string& term,
                             int fontSize, Color color, Vector2 size, Vector2 position) {
    // The term itself is the label's starting text; the localizing component is then added to the
    // same object and given that term.
    platform::Text& label = MakeText(parent, name, term, fontSize, color, size, position);
    label.gameObject().AddComponent<platform::LocalizedText>().SetTerm(term);
    return label;
}

platform::Button& MakeButton(platform::Transform& parent, const std::string& name, const char* sprite, Vector2 size,
                             Vector2 position, std::function<void()> onClick, platform::Text** caption,
                             int captionSize) {
    platform::Image& face = MakeImage(parent, name, sprite, size, position);
    auto& button = face.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &face;
    button.pressedScale = 0.95f;
    // An empty function is not registered, so callers may pass none and add listeners later.
    if (onClick) button.onClick.AddListener(std::move(onClick));
    // The caption is optional: with a null pointer no label is made, otherwise the new label is
    // handed back through it.
    if (caption) {
        platform::Text& label = MakeText(face.transform(), "Caption", "", captionSize, LightText(),
                                         {size.x - 24, size.y - 16}, {0, 4});
        label.fontStyle = platform::Text::FontStyle::Bold;
        // Switches the label from a fixed box to one that follows the button. The size delta must
        // be replaced along with the anchors, because it now counts relative to the button: for
        // 300 x 100 the label was 276 x 84, and -24 and -16 give the same size again.
        label.rectTransform()->SetAnchors({0, 0}, {1, 1});
        label.rectTransform()->SetSizeDelta({-24, -16});
        *caption = &label;
    }
    return button;
}

platform::Button& MakeIconButton(platform::Transform& parent, const std::string& name, const char* icon, Vector2 size,
                                 Vector2 position, std::function<void()> onClick) {
    platform::Image& face = MakeImage(parent, name, icon, size, position);
    // Keeps the icon's proportions when the requested size has a different shape.
    face.preserveAspect = true;
    auto& button = face.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &face;
    button.pressedScale = 0.9f;
    if (onClick) button.onClick.AddListener(std::move(onClick));
    return button;
}

platform::Toggle& MakeSwitch(platform::Transform& parent, const std::string& name, Vector2 position) {
    // The "off" picture is the switch's own object and takes the presses; the "on" picture is a
    // child of equal size laid over it, which the toggle uses as its state graphic.
    platform::Image& off = MakeImage(parent, name, "toggle_off", {120, 64}, position);
    auto& toggle = off.gameObject().AddComponent<platform::Toggle>();
    toggle.targetGraphic = &off;
    platform::Image& on = MakeImage(off.transform(), "On", "toggle_on", {120, 64});
    // Without this the overlay would be hit instead of the picture that carries the toggle.
    on.raycastTarget = false;
    toggle.graphic = &on;
    // Sets the starting state once the graphic is assigned, without calling listeners.
    toggle.SetIsOnWithoutNotify(false);
    return toggle;
}

platform::Slider& MakeProgressBar(platform::Transform& parent, const std::string& name, Vector2 size,
                                  Vector2 position) {
    // Uses a slider purely as a display: the graphics ignore the pointer, and the slider has no
    // transition and is not interactive.
    platform::Image& track = MakeImage(parent, name, "progress_bg", size, position);
    track.raycastTarget = false;
    RectTransform& area = MakeStretch(track.transform(), "Fill Area");
    // Leaves a rim of the track visible: a 400 x 32 bar gets a fill area of 392 x 24.
    area.SetSizeDelta({-8, -8});
    platform::Image& fill = MakeImage(area, "Fill", "progress_fill", {0, 0});
    fill.raycastTarget = false;
    // MakeImage anchors at the centre with a fixed size, here zero, so the fill is re-anchored to
    // span its area before the slider takes control of it.
    fill.rectTransform()->SetAnchors({0, 0}, {1, 1});
    fill.rectTransform()->SetSizeDelta({0, 0});
    auto& slider = track.gameObject().AddComponent<platform::Slider>();
    slider.transition = platform::Selectable::Transition::None;
    slider.SetInteractable(false);
    slider.fillRect = fill.rectTransform();
    // With a range of 0 to 1 callers set the value as a fraction, 0.25 for a quarter.
    slider.SetMinValue(0);
    slider.SetMaxValue(1);
    slider.SetValueWithoutNotify(0);
    return slider;
}

}  // namespace UiFactory
