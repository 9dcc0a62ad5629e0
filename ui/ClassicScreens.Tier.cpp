// The tier-up panel, the tier gift popup and the tier screen.

#include <string>

#include "app/ui/AutoDisable_N_OrientationScale.h"
#include "app/ui/BackKeyHandler.h"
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
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/ClassicScreens.h"
#include "ui/UiKit.h"
#include "ui/battle/Ctr_TierInfoItem.h"
#include "ui/battle/Ctr_TierInfoUi.h"
#include "ui/battle/Ctr_TierUpUi.h"
#include "ui/options/Ctr_SkinGiftPopup.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// A card-sized picture (1 x 1.4) of the gift.
constexpr Vector2 kCard{200, 280};

// Makes one full-size layer of a picture, white so that its sprite shows untinted. Layers on the
// same parent stack in the order of the calls, and the kept aspect ratio stops a sprite of another
// shape from being stretched.
platform::Image& CardLayer(RectTransform& parent, const char* name) {
    platform::Image& image = uikit::Plain(uikit::Fill(parent, name), Color::white());
    image.preserveAspect = true;
    return image;
}

// Turns a rect the caller has already placed into a read-only bar. The track and the slider sit on
// that rect itself, so moving or hiding it takes the whole bar along.
platform::Slider& ProgressBar(RectTransform& rect) {
    uikit::Sprite(rect, "progress_bg", true);
    RectTransform& fill = uikit::Fill(uikit::Fill(rect, "FillArea", 4), "Fill");
    uikit::Sprite(fill, "progress_fill", true);
    auto& slider = rect.gameObject().AddComponent<platform::Slider>();
    slider.fillRect = &fill;
    slider.SetInteractable(false);
    slider.transition = platform::Selectable::Transition::None;
    return slider;
}

// Sizes the face from the icon: 80 wider and 56 higher, of which the name takes 50. An icon of 120
// by 144 gives a face of 200 by 200 with 6 units between icon and name. Both widgets come back
// through the reference parameters, still without content.
void TierFace(RectTransform& parent, const char* name, Vector2 pos, Vector2 iconSize, platform::Image*& icon,
              platform::Text*& label, int size) {
    RectTransform& face = uikit::At(parent, name, {0.5f, 0.5f}, pos, {iconSize.x + 80, iconSize.y + 56});
    icon = &uikit::Plain(uikit::Rect(face, "Icon", {0.5f, 1}, {0.5f, 1}, {0, 0}, iconSize, {0.5f, 1}), Color::white());
    icon->preserveAspect = true;
    label = &uikit::Label(uikit::Rect(face, "Name", {0, 0}, {1, 0}, {0, 0}, {40, 50}, {0.5f, 0}), "", size, colors::kInk,
                          TextAnchor::MiddleCenter, true);
}

// Builds one list row with empty texts. The icon spans x 18 to 84, the name runs from 100 to 60
// percent of the width (336 of 560), and the star group takes the rest up to 24 units before the
// right edge. Inside that group the range text starts at 42, which is 8 past the 34 wide star.
Ctr_TierInfoItem& TierRow(RectTransform& content) {
    RectTransform& row = uikit::Rect(content, "TierItem", {0, 1}, {0, 1}, {0, 0}, {560, 96}, {0, 1});
    uikit::Sprite(row, "panel", true, {1, 1, 1, 0.92f});
    auto& item = row.gameObject().AddComponent<Ctr_TierInfoItem>();
    item.rImg_Icon =
        &uikit::Plain(uikit::Rect(row, "Icon", {0, 0.5f}, {0, 0.5f}, {18, 0}, {66, 80}, {0, 0.5f}), Color::white());
    item.rImg_Icon->preserveAspect = true;
    item.lbl_TierName = &uikit::Label(uikit::Rect(row, "Name", {0, 0}, {0.6f, 1}, {100, 0}, {-100, 0}, {0, 0.5f}), "",
                                      28, colors::kInk, TextAnchor::MiddleLeft, true);
    RectTransform& stars = uikit::Rect(row, "Stars", {0.6f, 0}, {1, 1}, {0, 0}, {-24, 0}, {0, 0.5f});
    uikit::Sprite(uikit::Rect(stars, "Star", {0, 0.5f}, {0, 0.5f}, {0, 0}, {34, 34}, {0, 0.5f}), "icon_star_full");
    item.lbl_StarPoint = &uikit::Label(uikit::Rect(stars, "Range", {0, 0}, {1, 1}, {42, 0}, {-42, 0}, {0, 0.5f}), "",
                                       24, colors::kInk, TextAnchor::MiddleLeft, true);
    return item;
}

}  // namespace

// The full-screen shade doubles as the close button, so the root carries the image, the button and
// the panel component together. The None transition keeps the shade from changing colour when it
// is tapped.
Ctr_TierUpUi& ClassicScreens::BuildTierUp(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "TierUpUi");
    platform::Image& shade = uikit::Plain(root, colors::kShade, true);
    auto& panel = root.gameObject().AddComponent<Ctr_TierUpUi>();
    root.gameObject().AddComponent<BackKeyHandler>();
    // A tap anywhere closes it.
    auto& tap = root.gameObject().AddComponent<platform::Button>();
    tap.targetGraphic = &shade;
    tap.transition = platform::Selectable::Transition::None;
    tap.onClick.AddListener([&panel] { panel.OnClickClose(); });

    RectTransform& box = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 20}, {560, 600});
    uikit::Sprite(box, "popup_frame", true);
    RectTransform& glow = uikit::At(box, "Glow", {0.5f, 0.5f}, {0, 40}, {320, 320});
    uikit::Sprite(glow, "fx_sparkle", false, {1.0f, 0.86f, 0.4f, 0.85f});
    uikit::Term(uikit::Rect(box, "Title", {0, 1}, {1, 1}, {0, -34}, {-60, 70}, {0.5f, 1}), "KEY_TIER_UP_TITLE", 46,
                {0.85f, 0.55f, 0.05f, 1}, TextAnchor::MiddleCenter, true);
    // Shares its centre with the glow, which was built earlier and so stays behind it. The sprite
    // and the name below start empty and are reached through the panel's fields.
    panel.rImg_tierIcon = &uikit::Plain(uikit::At(box, "Icon", {0.5f, 0.5f}, {0, 40}, {200, 240}), Color::white());
    panel.rImg_tierIcon->preserveAspect = true;
    panel.lbl_tierName = &uikit::Label(uikit::At(box, "Name", {0.5f, 0}, {0, 130}, {480, 60}), "", 38, colors::kInk,
                                       TextAnchor::MiddleCenter, true);
    uikit::Term(uikit::At(box, "Tap", {0.5f, 0}, {0, 60}, {480, 40}), "KEY_TIER_UP_TAP", 22, colors::kMuted,
                TextAnchor::MiddleCenter, false);
    root.gameObject().SetActive(false);
    return panel;
}

// Builds a popup with four groups over the same box, one for each kind of gift. All of them start
// hidden, as does the root, so the popup shows only its title, level text and glow until one group
// is activated.
Ctr_SkinGiftPopup& ClassicScreens::BuildSkinGift(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "SkinGiftPopup");
    uikit::Plain(root, colors::kShade, true);
    auto& popup = root.gameObject().AddComponent<Ctr_SkinGiftPopup>();
    popup.CVG_Popup = &root.gameObject().AddComponent<platform::CanvasGroup>();

    RectTransform& box = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 20}, {560, 620});
    uikit::Sprite(box, "popup_frame", true);
    uikit::Term(uikit::Rect(box, "Title", {0, 1}, {1, 1}, {0, -34}, {-60, 70}, {0.5f, 1}), "KEY_GIFT_TITLE", 44,
                {0.85f, 0.55f, 0.05f, 1}, TextAnchor::MiddleCenter, true);
    popup.lbl_LevelGift = &uikit::Label(uikit::At(box, "LevelGift", {0.5f, 0}, {0, 120}, {480, 40}), "", 24,
                                        colors::kInk, TextAnchor::MiddleCenter, false);
    uikit::Sprite(uikit::At(box, "Glow", {0.5f, 0.5f}, {0, 10}, {360, 360}), "fx_sparkle", false,
                  {1.0f, 0.86f, 0.4f, 0.8f});

    // Each group brings its own caption at the same spot, so a second active group would print
    // over the first. Groups are made after the glow and so draw in front of it.
    auto group = [&](const char* name, const char* caption) -> RectTransform& {
        RectTransform& rect = uikit::Fill(box, name);
        uikit::Term(uikit::At(rect, "Caption", {0.5f, 0}, {0, 70}, {500, 50}), caption, 28, colors::kInk,
                    TextAnchor::MiddleCenter, true);
        rect.gameObject().SetActive(false);
        return rect;
    };
    RectTransform& front = group("GiftFront", "KEY_GIFT_FRONT");
    RectTransform& frontCard = uikit::At(front, "Card", {0.5f, 0.5f}, {0, 20}, kCard);
    // The call order is the stacking order: the background lies at the bottom, then King, Number
    // and Shape.
    popup.img_GiftFront_BG = &CardLayer(frontCard, "BG");
    popup.img_GiftFront_King = &CardLayer(frontCard, "King");
    popup.img_GiftFront_K = &CardLayer(frontCard, "Number");
    popup.img_GiftFront_Shape = &CardLayer(frontCard, "Shape");
    popup.Obj_GiftFront = &front.gameObject();

    RectTransform& back = group("GiftBack", "KEY_GIFT_BACK");
    // The tile is 240 square and the card 200 by 280 on the same centre, so 20 units of the tile
    // show at each side while the card stands out 20 above and below.
    popup.img_GiftBack_BG = &CardLayer(uikit::At(back, "Tile", {0.5f, 0.5f}, {0, 20}, {240, 240}), "BG");
    popup.img_GiftBack = &CardLayer(uikit::At(back, "Card", {0.5f, 0.5f}, {0, 20}, kCard), "Back");
    popup.Obj_GiftBack = &back.gameObject();

    // The background and card-animation groups are never filled by a tier gift.
    popup.Obj_GiftGameBG = &group("GiftGameBG", "KEY_GIFT_TITLE").gameObject();
    popup.Obj_GiftAni = &group("GiftAni", "KEY_GIFT_TITLE").gameObject();
    root.gameObject().SetActive(false);
    return popup;
}

Ctr_TierInfoUi& ClassicScreens::BuildTierInfo(platform::Transform& canvas) {
    // The name comes from the component's own constant, so the object and any code that uses the
    // constant cannot drift apart.
    RectTransform& root = uikit::Fill(canvas, Ctr_TierInfoUi::kObjectName);
    uikit::Plain(root, colors::kShade, true);
    auto& screen = root.gameObject().AddComponent<Ctr_TierInfoUi>();
    root.gameObject().AddComponent<BackKeyHandler>();

    screen.Obj_PanBannerAdBG = &uikit::BannerBackdrop(root).gameObject();
    RectTransform& panel = uikit::OrientedPanel(root, {660, 1100}, {1180, 640}, {0, 40}, {0, 30});
    uikit::CloseButton(panel).onClick.AddListener([&screen] { screen.OnClickClose(); });
    uikit::Term(uikit::Rect(panel, "Title", {0, 1}, {1, 1}, {0, -28}, {-180, 70}, {0.5f, 1}), "KEY_TIER_INFO_TITLE",
                40, colors::kInk, TextAnchor::MiddleCenter, true);

    // The tier now and the next one, with the progress between them.
    RectTransform& now = uikit::Placed(panel, "Now", {560, 300}, {0, 330}, {-290, -10});
    uikit::Sprite(now, "panel", true, {1, 1, 1, 0.9f});
    TierFace(now, "NowTier", {-130, 40}, {120, 144}, screen.rImg_NowTierIcon, screen.lbl_NowTierName, 26);
    // Fills the block, so positions inside match those of the block, and hiding this one object
    // removes the arrow, the next face, the bar and the count together.
    RectTransform& next = uikit::Fill(now, "NextTier");
    uikit::Sprite(uikit::At(next, "Arrow", {0.5f, 0.5f}, {0, 70}, {56, 56}), "icon_play", false, colors::kGold);
    TierFace(next, "Next", {130, 40}, {120, 144}, screen.rImg_NextTierIcon, screen.lbl_NextTierName, 26);
    screen.Slider_Exp = &ProgressBar(uikit::At(next, "ExpBar", {0.5f, 0}, {0, 58}, {440, 32}));
    screen.lbl_Exp = &uikit::Label(uikit::At(next, "Exp", {0.5f, 0}, {0, 22}, {220, 32}), "0/0", 22, colors::kInk,
                                   TextAnchor::MiddleCenter, true);
    screen.Obj_PanNextTier = &next.gameObject();
    // Sits beside NextTier and not inside it, so it can show while that group is hidden. It starts
    // off and NextTier starts on, so the two do not overlap before the screen is filled.
    RectTransform& max = uikit::At(now, "MaxTier", {0.5f, 0}, {90, 80}, {300, 100});
    uikit::Term(max, "KEY_TIER_MAX", 26, colors::kGreen, TextAnchor::MiddleCenter, true);
    screen.Obj_PanMaxTier = &max.gameObject();
    max.gameObject().SetActive(false);

    // Every tier with its star range.
    RectTransform& view = uikit::Placed(panel, "Scroll", {580, 660}, {0, -190}, {280, -40});
    // Placed only moves the list between orientations; this component holds a size for each. At y
    // -40 in landscape, a height of 660 would reach down to -370, past the panel's lower edge at
    // -320, while 500 ends at -290.
    auto& viewShape = view.gameObject().AddComponent<AutoDisable_N_OrientationScale>();
    viewShape.TR_OrientObject = &view;
    viewShape.SizeDelta_Portait = {580, 660};
    viewShape.SizeDelta_Landscape = {580, 500};
    auto& scroll = uikit::VerticalScrollList(view, 0.08f, 8, 10);
    screen.Scroll_Tier = &scroll;

    // This row lives in the list's content but stays hidden, so it does not appear as a blank
    // entry. The screen receives it as its row template.
    Ctr_TierInfoItem& templateRow = TierRow(*scroll.content);
    templateRow.gameObject().SetActive(false);
    screen.PRF_TierItem = &templateRow;
    root.gameObject().SetActive(false);
    return screen;
}
