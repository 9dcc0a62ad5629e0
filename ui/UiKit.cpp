/*
 * Assembles UI objects in layers. Rect creates each plain rectangle, and At, Fill and Placed
 * choose its anchors; Sprite, Plain, Label and Term then add what is seen, and the button, panel
 * and list builders combine these. Several builders read the rectangle's sizeDelta while they run,
 * so its size has to be set before they are called. The returned references point to parts of the
 * scene objects, not to anything held here.
 */
#include "ui/UiKit.h"

#include <algorithm>

#include "app/ui/AutoDisable_N_OrientationScale.h"
#include "app/ui/CommonUi.h"
#include "platform/input/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/OrientationPlacement.h"
#include "ui/ScreenFit.h"
#include "ui/ScreenAvailability.h"

namespace uikit {

using platform::Color;
using platform::Vector2;

// On an axis where the two anchors differ, size is added to the distance between them instead of
// being the whole size, so a negative value leaves a margin. Anchors and pivot come first because
// size and position are measured against them.
platform::RectTransform& Rect(platform::Transform& parent, const std::string& name, Vector2 anchorMin,
                              Vector2 anchorMax, Vector2 pos, Vector2 size, Vector2 pivot) {
    platform::RectTransform& rect = platform::CreateUiObject(name, &parent);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(pos);
    return rect;
}

platform::RectTransform& At(platform::Transform& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                            Vector2 size) {
    return Rect(parent, name, anchor, anchor, pos, size);
}

// Each side loses inset, so the size shrinks by twice that: inset 3 in a 100-wide parent gives 94.
// A negative inset makes the rectangle larger than its parent.
platform::RectTransform& Fill(platform::Transform& parent, const std::string& name, float inset) {
    return Rect(parent, name, {0, 0}, {1, 1}, {0, 0}, {-2 * inset, -2 * inset});
}

platform::Image& Sprite(platform::RectTransform& rect, const std::string& spriteName, bool sliced, Color tint) {
    auto& image = rect.gameObject().AddComponent<platform::Image>();
    auto sprite = platform::render::SpriteLibrary::Instance().GetSprite(kAtlas, spriteName);
    if (sliced && sprite && !sprite->border.IsZero()) {
        image.type = platform::Image::Type::Sliced;
        // Borders wider than a small fixed-size rectangle are scaled down to fit it.
        const Vector2 size = rect.sizeDelta();
        // Only with both anchors at one point is sizeDelta the real size; on a stretched rectangle
        // it is a difference from the parent and may be 0 or negative, so the multiplier keeps its
        // default there.
        if (rect.anchorMin() == rect.anchorMax() && size.x > 0 && size.y > 0) {
            const auto& b = sprite->border;
            const float across = (b.left + b.right) / (0.9f * size.x);
            const float down = (b.bottom + b.top) / (0.9f * size.y);
            // Borders of 40 + 40 on a width of 76 give 80 / 68.4, about 1.17, which brings them
            // down to 90% of the width. The floor of 1 keeps borders from being enlarged.
            image.pixelsPerUnitMultiplier = std::max({1.0f, across, down});
        }
    }
    image.SetSprite(std::move(sprite));
    image.SetColor(tint);
    image.raycastTarget = false;
    return image;
}

platform::Image& Plain(platform::RectTransform& rect, Color color, bool blocks) {
    auto& image = rect.gameObject().AddComponent<platform::Image>();
    image.SetColor(color);
    image.raycastTarget = blocks;
    return image;
}

platform::Text& Label(platform::RectTransform& rect, const std::string& text, int size, Color color,
                      platform::TextAnchor alignment, bool bold) {
    auto& label = rect.gameObject().AddComponent<platform::Text>();
    label.SetText(text);
    label.fontSize = size;
    label.SetColor(color);
    label.alignment = alignment;
    label.raycastTarget = false;
    label.resizeTextForBestFit = true;
    label.resizeTextMaxSize = size;
    // Best fit only shrinks: a label of size 26 may go down to 13, one of size 12 stops at 8.
    label.resizeTextMinSize = std::max(8, size / 2);
    if (bold) label.fontStyle = platform::Text::FontStyle::Bold;
    return label;
}

platform::LocalizedText& Term(platform::RectTransform& rect, const std::string& term, int size, Color color,
                              platform::TextAnchor alignment, bool bold) {
    Label(rect, "", size, color, alignment, bold);
    auto& localized = rect.gameObject().AddComponent<platform::LocalizedText>();
    localized.SetTerm(term);
    return localized;
}

platform::Button& Button(platform::RectTransform& rect, const std::string& face) {
    platform::Image& image = Sprite(rect, face, true);
    image.raycastTarget = true;
    auto& button = rect.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &image;
    button.pressedScale = 0.95f;
    return button;
}

platform::Button& TextButton(platform::RectTransform& rect, const std::string& face, const std::string& term,
                             int size) {
    platform::Button& button = Button(rect, face);
    // The label is 20 narrower and 12 less high than the face and sits 4 up, which leaves 10 on
    // either side, 10 below and 2 above.
    Term(Rect(rect, "Label", {0, 0}, {1, 1}, {0, 4}, {-20, -12}), term, size, Color::white(),
         platform::TextAnchor::MiddleCenter, true);
    return button;
}

platform::Button& IconButton(platform::RectTransform& rect, const std::string& face, const std::string& icon) {
    platform::Button& button = Button(rect, face);
    const Vector2 size = rect.sizeDelta();
    // Taken from the shorter side, so the icon fits a wide face too: a 76 x 76 button gets an icon
    // of about 47. The rectangle needs a fixed size, as a stretched one gives no usable side.
    const float side = std::min(size.x, size.y) * 0.62f;
    auto& iconImage = Sprite(At(rect, "Icon", {0.5f, 0.5f}, {0, 3}, {side, side}), icon);
    iconImage.preserveAspect = true;
    return button;
}

namespace {

// A padlock at the top-right corner of a locked form.
void Padlock(platform::RectTransform& rect) {
    const Vector2 box = rect.sizeDelta();
    // The floor also covers stretched rectangles: the cover made by RequireScreen has a sizeDelta
    // of 0, so its padlock is 24 wide.
    const float side = std::max(24.0f, std::min(box.x, box.y) * 0.42f);
    Sprite(Rect(rect, "Lock", {1, 1}, {1, 1}, {-side * 0.2f, -side * 0.2f}, {side, side}), "icon_lock");
}

}  // namespace

platform::GameObject& GreyedButton(platform::RectTransform& rect, const std::string& icon, const std::string& term,
                                   int size, bool padlock) {
    // Darker than the usable grey face and with dark, faded writing, so it
    // never reads as a button that acts.
    platform::Image& face = Sprite(rect, "btn_grey", true, colors::kLockedFace);
    face.raycastTarget = true;  // takes the tap so nothing behind reacts
    const Vector2 box = rect.sizeDelta();
    if (!icon.empty()) {
        const float side = std::min(box.x, box.y) * (term.empty() ? 0.62f : 0.5f);
        // With a caption the icon's left edge sits 14 in from the face's: on a 280 x 84 face the
        // side is 42 and the centre is at -140 + 21 + 14 = -105.
        const Vector2 pos = term.empty() ? Vector2{0, 3} : Vector2{-box.x * 0.5f + side * 0.5f + 14, 3};
        auto& image = Sprite(At(rect, "Icon", {0.5f, 0.5f}, pos, {side, side}), icon, false, colors::kLockedInk);
        image.preserveAspect = true;
    }
    if (!term.empty()) {
        // Beside the icon when there is one, as on the usable face.
        const float indent = icon.empty() ? 0.0f : std::min(box.x, box.y) * 0.5f + 24;
        // On a 280 x 84 face with an icon, indent is 42 + 24 = 66, so the caption runs from 76 to
        // 270, clear of the icon that ends at 56. Without an icon it keeps 10 on either side.
        Term(Rect(rect, "Label", {0, 0}, {1, 1}, {indent * 0.5f, 4}, {-20 - indent, -12}), term, size, colors::kLockedInk,
             platform::TextAnchor::MiddleCenter, true);
    }
    if (padlock) Padlock(rect);
    return rect.gameObject();
}

void OrientationCopies(platform::GameObject& host, platform::GameObject& portrait, platform::GameObject& landscape) {
    auto& switcher = host.AddComponent<AutoDisable_N_OrientationScale>();
    switcher.List_PortraitObject.push_back(&portrait);
    switcher.List_LandscapeObject.push_back(&landscape);
    const bool isLandscape = platform::Screen::IsLandscape(platform::Screen::orientation());
    portrait.SetActive(!isLandscape);
    landscape.SetActive(isLandscape);
}

platform::RectTransform& BannerBackdrop(platform::RectTransform& root) {
    platform::RectTransform& banner = Rect(root, "BannerAdBG", {0, 0}, {1, 0}, {0, 0}, {0, 100}, {0.5f, 0});
    Plain(banner, {0.02f, 0.03f, 0.04f, 0.92f});
    return banner;
}

platform::RectTransform& OrientedPanel(platform::RectTransform& root, Vector2 portraitSize, Vector2 landscapeSize,
                                       Vector2 portraitPos, Vector2 landscapePos) {
    platform::RectTransform& panel = Placed(root, "Panel", portraitSize, portraitPos, landscapePos);
    Sprite(panel, "popup_frame", true);
    // Two components divide the work: the one Placed put on the panel holds its positions, this
    // one on the root holds its sizes.
    auto& shape = root.gameObject().AddComponent<AutoDisable_N_OrientationScale>();
    shape.TR_OrientObject = &panel;
    shape.SizeDelta_Portait = portraitSize;
    shape.SizeDelta_Landscape = landscapeSize;
    panel.gameObject().AddComponent<FitInParent>();  // shrinks on a window shorter than its shape
    return panel;
}

platform::Button& CloseButton(platform::RectTransform& panel, float size) {
    return IconButton(Rect(panel, "Close", {1, 1}, {1, 1}, {-22, -22}, {size, size}, {1, 1}), "btn_red", "icon_close");
}

platform::RectTransform& Placed(platform::RectTransform& parent, const std::string& name, Vector2 size,
                                Vector2 portraitPos, Vector2 landscapePos) {
    platform::RectTransform& rect = At(parent, name, {0.5f, 0.5f}, portraitPos, size);
    auto& placement = rect.gameObject().AddComponent<OrientationPlacement>();
    placement.portraitPosition = portraitPos;
    placement.landscapePosition = landscapePos;
    return rect;
}

platform::ScrollRect& VerticalScrollList(platform::RectTransform& view, float shade, float spacing, float padding) {
    view.gameObject().AddComponent<platform::RectMask2D>();
    Plain(view, {0, 0, 0, shade}, true);
    // Anchored and pivoted at the top edge, so a growing list extends downwards and its first
    // entry keeps its place.
    platform::RectTransform& content = Rect(view, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    auto& layout = content.gameObject().AddComponent<platform::VerticalLayoutGroup>();
    layout.spacing = spacing;
    layout.padding = {padding, padding, padding, padding};
    // Entries keep the height they were built with; the fitter then sizes the content to hold them
    // all, which is what gives the scroll its range.
    layout.childControlHeight = false;
    layout.childForceExpandHeight = false;
    auto& fitter = content.gameObject().AddComponent<platform::ContentSizeFitter>();
    fitter.verticalFit = platform::ContentSizeFitter::FitMode::PreferredSize;
    auto& scroll = view.gameObject().AddComponent<platform::ScrollRect>();
    scroll.content = &content;
    scroll.horizontal = false;
    scroll.movementType = platform::ScrollRect::MovementType::Clamped;
    return scroll;
}

void RequireScreen(platform::Button& button, std::function<bool()> isAvailable) {
    auto& availability = button.gameObject().AddComponent<ScreenAvailability>();
    availability.button = &button;
    availability.group = &button.gameObject().AddComponent<platform::CanvasGroup>();
    availability.isAvailable = std::move(isAvailable);

    // The cover: the face greyed over whatever the button shows, a padlock,
    // and a tap that tells the player the screen is not open yet.
    auto* rect = button.gameObject().GetComponent<platform::RectTransform>();
    if (!rect) return;
    // Created after the button's own children, so the cover is drawn over them; contents added to
    // the button later would lie on top of it.
    platform::RectTransform& cover = Fill(*rect, "Locked");
    platform::Image& face = Sprite(cover, "btn_grey", true, {colors::kLockedFace.r, colors::kLockedFace.g, colors::kLockedFace.b, 0.93f});
    face.raycastTarget = true;
    Padlock(cover);
    auto& tap = cover.gameObject().AddComponent<platform::Button>();
    tap.targetGraphic = &face;
    tap.onClick.AddListener([] {
        if (CommonUi* common = CommonUi::Instance())
            common->ShowMiddleToastMSG(CommonUi::GetLocalizeTextCheckString(kNotOpenYetTerm));
    });
    availability.lockedCover = &cover.gameObject();
    // Last, because the button, group, test and cover set above have to be in place before the
    // first state is applied.
    availability.Apply();
}

}  // namespace uikit
