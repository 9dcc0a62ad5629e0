// The layouts of the cross-promotion popup (the promoted game's picture, icon
// and title, play now and close) and of the other-games page (a scrolling
// list of the more-games entries, one item per game).

#include <string>

#include "app/ui/BackKeyHandler.h"
#include "app/ui/Ctr_CrossPromotionUI.h"
#include "app/ui/Ctr_OtherGamePageItem.h"
#include "app/ui/Ctr_OtherGamePageUi.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/ClassicScreens.h"
#include "ui/UiKit.h"

using platform::RectTransform;
using platform::TextAnchor;
namespace colors = uikit::colors;

namespace {

// Used both for the item's rectangle and for its preferred height in the layout, so the two can't
// drift apart.
constexpr float kItemHeight = 200;

// A picture slot: an image that keeps the picture's shape over a faint plate.
platform::Image& PictureSlot(RectTransform& rect) {
    uikit::Plain(rect, {0, 0, 0, 0.10f});
    // The picture gets a child object of its own, so the plate on the outer rectangle stays
    // visible wherever the kept aspect ratio leaves part of the slot uncovered.
    RectTransform& inner = uikit::Fill(rect, "Picture");
    auto& image = inner.gameObject().AddComponent<platform::Image>();
    image.preserveAspect = true;
    // The picture doesn't catch touches, so it can't block a tap or drag meant for what lies
    // behind it.
    image.raycastTarget = false;
    return image;
}

// Builds the one item that serves as the page's template and fills in the component's handles.
// Texts and pictures start empty. The item itself stays active and is hidden only by its inactive
// parent, so a copy placed under an active parent can show without being switched on.
Ctr_OtherGamePageItem& BuildItemTemplate(platform::Transform& pool) {
    RectTransform& rect = uikit::At(pool, "OtherGameItem", {0.5f, 0.5f}, {0, 0}, {600, kItemHeight});
    auto& element = rect.gameObject().AddComponent<platform::LayoutElement>();
    element.preferredHeight = kItemHeight;
    auto& item = rect.gameObject().AddComponent<Ctr_OtherGamePageItem>();
    uikit::Sprite(rect, "popup_frame", true);
    // Anchored to the left edge over the full height: 16 units in, 300 wide and, with 32 taken off
    // the 200, 168 high. It ends at 316, and in a 600-wide item the download button starts at 600
    // - 16 - 220 = 364.
    item.rimg_game = &PictureSlot(uikit::Rect(rect, "Main", {0, 0}, {0, 1}, {16, 0}, {300, -32}, {0, 0.5f}));
    item.rimg_icon = &PictureSlot(uikit::Rect(rect, "Icon", {1, 1}, {1, 1}, {-16, -16}, {72, 72}, {1, 1}));
    item.lbl_name = &uikit::Label(uikit::Rect(rect, "Name", {0, 1}, {1, 1}, {168, -16}, {-440, 72}, {0.5f, 1}), "", 26,
                                  colors::kInk, TextAnchor::MiddleLeft, true);
    RectTransform& down = uikit::Rect(rect, "Download", {1, 0}, {1, 0}, {-16, 16}, {220, 72}, {1, 0});
    // No listener is attached here; the button is only handed to the item component.
    item.btn_Down = &uikit::TextButton(down, "btn_green", "KEY_OTHERGAMES_DOWNLOAD", 24);
    // Created after the picture slot, so it is drawn over the picture's top left corner, which it
    // partly covers.
    RectTransform& badge = uikit::Rect(rect, "AdsBadge", {0, 1}, {0, 1}, {8, -8}, {64, 30}, {0, 1});
    uikit::Plain(badge, colors::kGreen);
    uikit::Label(badge, "AD", 18, colors::kCream, TextAnchor::MiddleCenter, true);
    item.ADS_Badge = &badge.gameObject();
    return item;
}

}  // namespace

// One hierarchy serves both orientations: the panel and the parts set with Placed each get a
// portrait position first and a landscape one second. A change to the layout has to be checked
// against both.
Ctr_CrossPromotionUI& ClassicScreens::BuildCrossPromotion(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "CrossPromotionUi");
    uikit::Plain(root, colors::kShade, true);
    auto& popup = root.gameObject().AddComponent<Ctr_CrossPromotionUI>();
    root.gameObject().AddComponent<BackKeyHandler>();
    RectTransform& panel = uikit::OrientedPanel(root, {660, 980}, {1160, 640}, {0, 30}, {0, 10});
    uikit::CloseButton(panel).onClick.AddListener([&popup] { popup.OnClickClose(); });
    uikit::Term(uikit::Placed(panel, "Title", {520, 64}, {0, 430}, {0, 255}), "KEY_CROSS_PROMOTION_TITLE", 36,
                colors::kInk, TextAnchor::MiddleCenter, true);
    // In portrait the picture sits above the icon and title. In landscape it moves left, spanning
    // -550 to 50, and the 400-wide title centred on 250 starts exactly at 50, so widening either
    // one makes them overlap.
    popup.rawImg_Main = &PictureSlot(uikit::Placed(panel, "Main", {600, 520}, {0, 110}, {-250, -10}));
    popup.rawImg_Icon = &PictureSlot(uikit::Placed(panel, "Icon", {120, 120}, {-220, -250}, {250, 120}));
    popup.txt_Title = &uikit::Label(uikit::Placed(panel, "GameTitle", {400, 120}, {70, -250}, {250, -10}), "", 32,
                                    colors::kInk, TextAnchor::MiddleCenter, true);
    RectTransform& play = uikit::Placed(panel, "PlayNow", {360, 96}, {0, -400}, {250, -200});
    uikit::TextButton(play, "btn_green", "KEY_CROSS_PROMOTION_PLAY_NOW", 32).onClick.AddListener([&popup] {
        popup.OnClickPlayNow();
    });
    root.gameObject().SetActive(false);
    return popup;
}

Ctr_OtherGamePageUi& ClassicScreens::BuildOtherGamePage(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "OtherGamePageUi");
    uikit::Plain(root, colors::kShade, true);
    root.gameObject().SetActive(false);  // the page lists its games when first shown
    // Added while the root is already inactive, unlike the other popups, which are hidden at the
    // end. The page's list, pool and template fields are still unset at this point, so the page
    // must not be shown before this function has filled them.
    auto& page = root.gameObject().AddComponent<Ctr_OtherGamePageUi>();
    root.gameObject().AddComponent<BackKeyHandler>();
    RectTransform& panel = uikit::OrientedPanel(root, {680, 1000}, {1000, 640}, {0, 40}, {0, 10});
    // Closing only hides the root, without going through the page component, so the items stay in
    // place. Capturing root by reference is valid after the return because it refers to the
    // transform itself and not to a local object.
    uikit::CloseButton(panel).onClick.AddListener([&root] { root.gameObject().SetActive(false); });
    uikit::Term(uikit::Placed(panel, "Title", {480, 70}, {0, 450}, {0, 265}), "KEY_GAMES_OTHER", 40, colors::kInk,
                TextAnchor::MiddleCenter, true);

    // The list is 170 shorter than the panel and shifted down by 40, which puts its top 125 below
    // the panel's top and its bottom 45 above the lower edge. The title ends 85 below the top in
    // portrait and 90 in landscape, so it stays clear in both.
    RectTransform& view = uikit::Rect(panel, "Scroll", {0, 0}, {1, 1}, {0, -40}, {-60, -170});
    auto& scroll = uikit::VerticalScrollList(view, 0.06f, 12, 10);

    // An inactive parent of zero size: whatever is moved under it disappears without its own
    // active flag being touched.
    RectTransform& pool = uikit::At(root, "Pool", {0.5f, 0.5f}, {0, 0}, {0, 0});
    pool.gameObject().SetActive(false);
    RectTransform& empty = uikit::Placed(panel, "Empty", {560, 160}, {0, 40}, {0, 20});
    uikit::Term(empty, "KEY_GAMES_OTHER_NONE", 30, colors::kMuted, TextAnchor::MiddleCenter, true);
    // The message for an empty list starts hidden and is reached through Obj_Empty.
    empty.gameObject().SetActive(false);
    page.Obj_Empty = &empty.gameObject();
    page.Scroll_Games = &scroll;
    page.TR_Content = scroll.content;
    page.TR_PoolItem = &pool;
    // Kept apart from the pool so that the template is never mixed up with the items parked there.
    RectTransform& templates = uikit::At(root, "Templates", {0.5f, 0.5f}, {0, 0}, {0, 0});
    templates.gameObject().SetActive(false);
    page.PRF_OtherGameItem = &BuildItemTemplate(templates);
    return page;
}
