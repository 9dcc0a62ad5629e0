// The theme shop's layout in both orientations: a portrait and a landscape
// copy of the panel (title, live preview, four tab toggles, the grid of
// cells, the close-and-save buttons) around one Ctr_ThemeUi, with one cell
// template and one pool per kind and layout.

#include "ui/options/ThemeShopBuilder.h"

#include <algorithm>
#include <string>

#include "app/ui/BackKeyHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "ui/ScreenFit.h"
#include "ui/UiKit.h"
#include "ui/options/Ctr_ThemeItemCardAni.h"
#include "ui/options/Ctr_ThemeItemCardBack.h"
#include "ui/options/Ctr_ThemeItemCardFront.h"
#include "ui/options/Ctr_ThemeItemGameBg.h"
#include "ui/options/Ctr_ThemeUi.h"
#include "ui/options/UnlockThemeBadge.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// Cell sizes in canvas units; a card is 1 x 1.4.
constexpr Vector2 kCardCell{150, 250};
// 130 x 1.4 = 182. With 10 units above the card and the badge line reaching 8 + 40 below it, the
// content ends at 240 of the cell's 250.
constexpr Vector2 kCard{130, 182};
// A starting size, like the other two cell sizes: in the list the grid gives every kind the same
// cell, CellWidth wide and `kCardCell.y` high.
constexpr Vector2 kBgCell{200, 250};
constexpr Vector2 kAniCell{200, 210};
constexpr Color kSelectedFrame{1.0f, 0.84f, 0.2f, 1};
constexpr Color kAdsFace{0.93f, 0.36f, 0.22f, 1};
constexpr Color kGiftFace{0.98f, 0.72f, 0.12f, 1};

// Where one orientation's parts go.
struct Layout {
    // The two layouts below fill this struct by position, so a field added or moved here has to be
    // matched in both.
    bool landscape;
    Vector2 panelSize;
    Vector2 previewPos, previewSize;  // in the panel, from its centre
    Vector2 tabsPos, tabsSize;
    Vector2 listPos, listSize;
    Vector2 savePos;
    int columns;
};

// Portrait stacks the parts from the top: the preview spans 495 to 165 above the centre, the tabs
// 155 to 85, and the list starts at 80.
constexpr Layout kPortrait{false, {690, 1220}, {0, 330}, {630, 330}, {0, 120}, {630, 70}, {0, -240},
                           {630, 640}, {0, -555}, 4};
// Landscape splits the panel: preview and save button are centred at x -310, tabs and list at x
// 290, covering -10 to 590.
constexpr Layout kLandscape{true, {1240, 690}, {-310, 10}, {540, 440}, {290, 200}, {600, 66}, {290, -65},
                            {600, 450}, {-310, -275}, 3};

// The 8 units taken off each cell make room for the grid's gaps and padding. Portrait: 630 / 4 - 8
// = 149.5, so four cells take 598 and leave 32. Landscape: 600 / 3 - 8 = 192, so three take 576
// and leave 24.
float CellWidth(const Layout& layout) { return layout.listSize.x / static_cast<float>(layout.columns) - 8; }

RectTransform& Child(RectTransform& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                     Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    return uikit::Rect(parent, name, anchorMin, anchorMax, pos, size, pivot);
}

platform::GameObject& Hidden(RectTransform& rect) {
    // Marks and badges start inactive, so a new cell shows none of them until it is drawn with its
    // row.
    rect.gameObject().SetActive(false);
    return rect.gameObject();
}

// A small pill with a localised word on it.
platform::GameObject& Pill(RectTransform& parent, const char* name, Vector2 anchor, Vector2 pos, Vector2 size,
                           Color face, const char* term) {
    RectTransform& rect = uikit::At(parent, name, anchor, pos, size);
    uikit::Sprite(rect, "badge", true, face);
    uikit::Term(uikit::Fill(rect, "Label", 2), term, 18, Color::white(), TextAnchor::MiddleCenter, true);
    return Hidden(rect);
}

// A frame of four strips around the parent.
void Frame(RectTransform& parent, Color color, float width) {
    // Each strip is anchored to one edge and stretches along it, so the frame follows the parent's
    // size. The strips overlap in the corners, which shows no seam as long as the colour is
    // opaque.
    uikit::Plain(Child(parent, "Top", {0, 1}, {1, 1}, {0, 0}, {0, width}, {0.5f, 1}), color);
    uikit::Plain(Child(parent, "Bottom", {0, 0}, {1, 0}, {0, 0}, {0, width}, {0.5f, 0}), color);
    uikit::Plain(Child(parent, "Left", {0, 0}, {0, 1}, {0, 0}, {width, 0}, {0, 0.5f}), color);
    uikit::Plain(Child(parent, "Right", {1, 0}, {1, 1}, {0, 0}, {width, 0}, {1, 0.5f}), color);
}

// The six marks over `face` (a card or thumbnail) and the tap over `cell`.
void BuildMarks(RectTransform& cell, RectTransform& face, ThemeItemMarks& marks) {
    // Fully transparent, but it gives the button a graphic to be hit on, so the whole cell takes
    // the tap, including the strip below the face.
    platform::Image& hit = uikit::Plain(cell, {0, 0, 0, 0}, true);
    auto& button = cell.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &hit;
    marks.btn_Item = &button;

    // Created before the pills so that they draw over its shade: a skin of price type 2 that is
    // not owned shows the lock and the ads pill together.
    RectTransform& locked = uikit::Fill(face, "NotCollect");
    uikit::Plain(locked, {0.05f, 0.06f, 0.08f, 0.55f});
    uikit::Sprite(uikit::At(locked, "Lock", {0.5f, 0.5f}, {0, 0}, {56, 56}), "icon_lock");
    marks.Obj_NotCollect = &Hidden(locked);

    // The negative inset makes this rectangle 6 units larger than the face on each side, so the
    // 6-unit frame lies around the picture and not on it.
    RectTransform& selected = uikit::Fill(face, "Selected", -6);
    Frame(selected, kSelectedFrame, 6);
    RectTransform& tick = uikit::At(selected, "InUse", {0.5f, 0}, {0, 18}, {110, 32});
    uikit::Sprite(tick, "badge", true, colors::kGreen);
    uikit::Term(uikit::Fill(tick, "Label", 2), "KEY_THEME_IN_USE", 18, Color::white(), TextAnchor::MiddleCenter, true);
    // A non-null `Obj_Selected` is also what tells a list cell from a preview cell (see
    // IsPreviewCell), so it must be set here even though the mark starts hidden.
    marks.Obj_Selected = &Hidden(selected);

    marks.Obj_Ads = &Pill(face, "Ads", {1, 1}, {-30, -18}, {56, 30}, kAdsFace, "KEY_THEME_AD");
    marks.Obj_Gift = &Pill(face, "Gift", {0, 1}, {34, -18}, {64, 30}, kGiftFace, "KEY_THEME_GIFT");
    // These two have no picture of their own; they give the pointers an object to switch.
    marks.Obj_Premium = &Hidden(uikit::Fill(face, "Premium"));
    marks.Obj_New = &Hidden(uikit::Fill(face, "New"));
}

// The unlock badge: the ad progress and the tier text just under the face,
// the NEW icon on the face's corner.
template <class Badge>
Badge& BuildBadge(RectTransform& cell, RectTransform& face) {
    // The component sits on its own root, which stays active while the parts it controls are
    // hidden. The parts are children of the face instead, so they keep to its edges whatever its
    // size.
    RectTransform& root = uikit::Fill(cell, "Badge");
    auto& badge = root.gameObject().AddComponent<Badge>();
    // Hangs from the face's lower edge with a gap of 8, and is 20 wider than the face: 150 under a
    // card of 130.
    RectTransform& ads = Child(face, "AdProgress", {0, 0}, {1, 0}, {0, -8}, {20, 40}, {0.5f, 1});
    uikit::Sprite(uikit::Rect(ads, "Icon", {0, 0.5f}, {0, 0.5f}, {14, 0}, {30, 30}, {0, 0.5f}), "icon_play", false,
                  kAdsFace);
    // Shortened by 44 and moved right by 22, the text keeps clear of the icon, which ends at 14 +
    // 30 = 44. The "0/0" is a placeholder.
    badge.lbl_AdProgress = &uikit::Label(uikit::Rect(ads, "Count", {0, 0}, {1, 1}, {22, 0}, {-44, 0}), "0/0", 24,
                                         colors::kCream, TextAnchor::MiddleCenter, true);
    badge.Obj_AdProgress = &Hidden(ads);
    // Takes exactly the place of the ad progress, so the two must not be shown at the same time.
    RectTransform& tier = Child(face, "Tier", {0, 0}, {1, 0}, {0, -8}, {20, 40}, {0.5f, 1});
    uikit::Sprite(uikit::Rect(tier, "Icon", {0, 0.5f}, {0, 0.5f}, {8, 0}, {30, 30}, {0, 0.5f}), "icon_tier");
    badge.lbl_Tier = &uikit::Label(uikit::Rect(tier, "Name", {0, 0}, {1, 1}, {18, 0}, {-36, 0}), "", 22,
                                   colors::kCream, TextAnchor::MiddleCenter, true);
    badge.Obj_Tier = &Hidden(tier);
    RectTransform& fresh = uikit::At(face, "NewIcon", {0, 1}, {30, -16}, {62, 32});
    uikit::Sprite(fresh, "badge", true);
    uikit::Term(uikit::Fill(fresh, "Label", 2), "KEY_THEME_NEW", 18, Color::white(), TextAnchor::MiddleCenter, true);
    badge.Obj_New = &Hidden(fresh);
    return badge;
}

platform::Image& Layer(RectTransform& parent, const char* name) {
    // White is the neutral tint: a sprite set later keeps its own colours.
    platform::Image& image = uikit::Plain(uikit::Fill(parent, name), Color::white());
    return image;
}

// A card face: the blank, the backdrop, the centre, the index and the suit.
void BuildFace(RectTransform& card, Ctr_ThemeItemCardFront& cell) {
    // Creation order is drawing order, from the blank at the back to the suit in front. A new
    // layer has to be inserted where it belongs in the stack.
    cell.img_bg = &Layer(card, "BG");
    cell.img_MainBG = &Layer(card, "MainBG");
    cell.img_Main = &Layer(card, "Main");
    cell.img_Number = &Layer(card, "Number");
    cell.img_Type = &Layer(card, "Type");
    cell.img_MainBG->gameObject().SetActive(false);
}

Ctr_ThemeItemCardFront& FrontTemplate(RectTransform& holder, Ctr_ThemeUi& panel) {
    RectTransform& rect = uikit::At(holder, Ctr_ThemeUi::kPrefixCardFront, {0.5f, 0.5f}, {0, 0}, kCardCell);
    auto& cell = rect.gameObject().AddComponent<Ctr_ThemeItemCardFront>();
    cell.CtrTheme = &panel;
    // Hung from the top centre at a fixed size, so the card stays the same and centred whether the
    // grid makes the cell 149.5 or 192 wide.
    RectTransform& card = Child(rect, "Card", {0.5f, 1}, {0.5f, 1}, {0, -10}, kCard, {0.5f, 1});
    BuildFace(card, cell);
    BuildMarks(rect, card, cell);
    // Built after the marks, so on the same face the badge's parts are drawn over them.
    cell.m_UnlockThemeCardFront = &BuildBadge<UnlockThemeCardFront>(rect, card);
    return cell;
}

Ctr_ThemeItemCardBack& BackTemplate(RectTransform& holder, Ctr_ThemeUi& panel) {
    RectTransform& rect = uikit::At(holder, Ctr_ThemeUi::kPrefixCardBack, {0.5f, 0.5f}, {0, 0}, kCardCell);
    auto& cell = rect.gameObject().AddComponent<Ctr_ThemeItemCardBack>();
    cell.CtrTheme = &panel;
    RectTransform& card = Child(rect, "Card", {0.5f, 1}, {0.5f, 1}, {0, -10}, kCard, {0.5f, 1});
    // Larger than the card by 6 on each side and created before the back, so it shows as a pale
    // border behind it.
    cell.img_bg = &Layer(uikit::Fill(card, "Tile", -6), "Image");
    cell.img_bg->SetColor({1, 1, 1, 0.6f});
    cell.img_Main = &Layer(card, "Back");
    BuildMarks(rect, card, cell);
    cell.m_UnlockThemeCardBack = &BuildBadge<UnlockThemeCardBack>(rect, card);
    return cell;
}

// A square thumbnail as wide as the layout's grid cell allows.
Vector2 Thumb(float cellWidth) {
    // Portrait: 149.5 - 14 = 135.5. Landscape: 192 - 14 = 178. The limit of 180 keeps a wider cell
    // from pushing the badge line out of its height: 10 + 180 + 48 = 238 of 250.
    const float side = std::min(180.0f, cellWidth - 14);
    return {side, side};
}

Ctr_ThemeItemGameBg& BgTemplate(RectTransform& holder, Ctr_ThemeUi& panel, float cellWidth) {
    RectTransform& rect = uikit::At(holder, Ctr_ThemeUi::kPrefixGameBg, {0.5f, 0.5f}, {0, 0}, kBgCell);
    auto& cell = rect.gameObject().AddComponent<Ctr_ThemeItemGameBg>();
    cell.CtrTheme = &panel;
    RectTransform& thumb = Child(rect, "Thumb", {0.5f, 1}, {0.5f, 1}, {0, -10}, Thumb(cellWidth), {0.5f, 1});
    cell.img_Main = &Layer(thumb, "Main");
    // Created after `Main`, so while this group is active its base and the theme layer on top
    // cover the plain picture.
    RectTransform& wos = uikit::Fill(thumb, "WOS");
    cell.WOS = &uikit::Sprite(wos, "panel", true);
    cell.WOSTheme = &Layer(wos, "Theme");
    BuildMarks(rect, thumb, cell);
    cell.m_UnlockThemeGameBG = &BuildBadge<UnlockThemeGameBg>(rect, thumb);
    return cell;
}

Ctr_ThemeItemCardAni& AniTemplate(RectTransform& holder, Ctr_ThemeUi& panel, float cellWidth) {
    RectTransform& rect = uikit::At(holder, Ctr_ThemeUi::kPrefixCardAni, {0.5f, 0.5f}, {0, 0}, kAniCell);
    auto& cell = rect.gameObject().AddComponent<Ctr_ThemeItemCardAni>();
    cell.CtrTheme = &panel;
    // Does by hand what BuildMarks does for the other kinds, since this cell gets no gift or
    // premium mark and no unlock badge.
    platform::Image& hit = uikit::Plain(rect, {0, 0, 0, 0}, true);
    auto& button = rect.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &hit;
    cell.btn_Item = &button;
    RectTransform& thumb = Child(rect, "Thumb", {0.5f, 1}, {0.5f, 1}, {0, -10}, Thumb(cellWidth), {0.5f, 1});
    cell.img_Main = &Layer(thumb, "Main");
    // None of these four has a picture, so switching them changes nothing on screen; what they can
    // carry is their active flag.
    cell.Obj_NotCollect = &Hidden(uikit::Fill(thumb, "NotCollect"));
    cell.Obj_Selected = &Hidden(uikit::Fill(thumb, "Selected"));
    cell.Obj_Ads = &Hidden(uikit::Fill(thumb, "Ads"));
    cell.Obj_New = &Hidden(uikit::Fill(thumb, "New"));
    return cell;
}

// A preview card: a card-front or card-back cell without marks.
Ctr_ThemeItemCardFront& PreviewFront(RectTransform& parent, const char* name, Vector2 pos, Vector2 size,
                                     Ctr_ThemeUi& panel) {
    // BuildMarks is left out on purpose: `Obj_Selected` stays null, which makes IsPreviewCell
    // true, and there is no button to tap.
    RectTransform& card = uikit::At(parent, name, {0.5f, 0.5f}, pos, size);
    auto& cell = card.gameObject().AddComponent<Ctr_ThemeItemCardFront>();
    cell.CtrTheme = &panel;
    BuildFace(card, cell);
    return cell;
}

Ctr_ThemeItemCardBack& PreviewBack(RectTransform& parent, Vector2 pos, Vector2 size, Ctr_ThemeUi& panel) {
    RectTransform& card = uikit::At(parent, "PreviewBack", {0.5f, 0.5f}, pos, size);
    auto& cell = card.gameObject().AddComponent<Ctr_ThemeItemCardBack>();
    cell.CtrTheme = &panel;
    cell.img_Main = &Layer(card, "Back");
    return cell;
}

void BuildPreview(RectTransform& panel, const Layout& layout, Ctr_ThemeUi& screen) {
    RectTransform& box = uikit::At(panel, "Preview", {0.5f, 0.5f}, layout.previewPos, layout.previewSize);
    box.gameObject().AddComponent<platform::RectMask2D>();
    platform::Image& plain = Layer(box, "Background");
    // Each copy of the panel appends to the same lists. The portrait copy is built first, so in
    // the lists with one entry per copy index 0 is portrait and 1 is landscape.
    screen.List_previewImgGameBg.push_back(&plain);
    RectTransform& wos = uikit::Fill(box, "BackgroundWOS");
    platform::Image& base = uikit::Plain(wos, Color::white());
    screen.List_previewImgGameBgWOS.push_back(&base);
    screen.List_previewImgGameBgWOSTheme.push_back(&Layer(wos, "Theme"));
    // The two-layer background lies over the plain one and would cover it, so it starts hidden.
    wos.gameObject().SetActive(false);

    // Both sizes keep the 1 x 1.4 shape, rounded: 92 x 1.4 = 128.8 and 104 x 1.4 = 145.6.
    const Vector2 card = layout.landscape ? Vector2{92, 129} : Vector2{104, 146};
    const float step = card.x + (layout.landscape ? 10 : 12);
    const float y = 0;
    // Five cards centred on the box, so the first is two steps to the left. Portrait: the step is
    // 116, the centres run from -232 to 232, and the row takes 568 of the 630. Landscape: the step
    // is 102 and the row takes 500 of 540.
    const float x0 = -2 * step;
    screen.List_previewItemCardFront_A.push_back(&PreviewFront(box, "PreviewA", {x0, y}, card, screen));
    screen.List_previewItemCardFront_J.push_back(&PreviewFront(box, "PreviewJ", {x0 + step, y}, card, screen));
    screen.List_previewItemCardFront_Q.push_back(&PreviewFront(box, "PreviewQ", {x0 + 2 * step, y}, card, screen));
    screen.List_previewItemCardFront_K.push_back(&PreviewFront(box, "PreviewK", {x0 + 3 * step, y}, card, screen));
    screen.List_previewItemCardBack.push_back(&PreviewBack(box, {x0 + 4 * step, y}, card, screen));

    // The premium previews exist but nothing shows them.
    for (const char* name : {"PremiumCard", "PremiumBack", "PremiumBg"})
        screen.List_ObjPremiumPreview.push_back(&Hidden(uikit::Fill(box, name)));
}

platform::Toggle& Tab(RectTransform& row, const char* name, float from, float to, const char* term,
                      platform::ToggleGroup& group, std::vector<platform::GameObject*>* notices) {
    // `from` and `to` are shares of the row's width, and the 10 taken off leaves the gap between
    // tabs: a quarter of 630 gives 147.5.
    RectTransform& rect = uikit::Rect(row, name, {from, 0}, {to, 1}, {0, 0}, {-10, 0});
    platform::Image& off = uikit::Sprite(rect, "btn_grey", true);
    off.raycastTarget = true;  // the tap's target
    auto& toggle = rect.gameObject().AddComponent<platform::Toggle>();
    toggle.targetGraphic = &off;
    // Lies over the grey face and is the toggle's graphic, so it appears when the tab is on. It
    // takes no taps, which leaves them to the face below.
    platform::Image& on = uikit::Sprite(uikit::Fill(rect, "On"), "btn_blue", true);
    on.raycastTarget = false;
    toggle.graphic = &on;
    uikit::Term(uikit::Fill(rect, "Label", 4), term, 22, Color::white(), TextAnchor::MiddleCenter, true);
    // Turned off silently before joining, so the group never meets a tab that starts on.
    toggle.SetIsOnWithoutNotify(false);
    toggle.SetGroup(&group);
    // A null list means a tab without a notice dot, as for the animation tab.
    if (notices) {
        RectTransform& dot = uikit::At(rect, "Notice", {1, 1}, {-10, -8}, {26, 26});
        uikit::Sprite(dot, "badge", true);
        notices->push_back(&Hidden(dot));
    }
    return toggle;
}

void BuildTabs(RectTransform& panel, const Layout& layout, Ctr_ThemeUi& screen) {
    RectTransform& row = uikit::At(panel, "Tabs", {0.5f, 0.5f}, layout.tabsPos, layout.tabsSize);
    auto& group = row.gameObject().AddComponent<platform::ToggleGroup>();
    group.allowSwitchOff = true;  // the opening turns every tab off before choosing one
    platform::Toggle& front =
        Tab(row, "TabCardFront", 0, 0.25f, "KEY_THEME_TAB_FRONT", group, &screen.List_ObjNotiCardFront);
    platform::Toggle& back = Tab(row, "TabCardBack", 0.25f, 0.5f, "KEY_THEME_TAB_BACK", group, &screen.List_ObjNotiCardBack);
    platform::Toggle& bg = Tab(row, "TabCardBG", 0.5f, 0.75f, "KEY_THEME_TAB_BG", group, &screen.List_ObjNotiCardBG);
    platform::Toggle& ani = Tab(row, "TabCardAni", 0.75f, 1, "KEY_THEME_TAB_ANI", group, nullptr);
    // Connected after all four tabs are set up, so building them calls no ChangeTab. Choosing
    // another tab reports twice, false from the old one and true from the new, so the handlers
    // have to look at `on`.
    front.onValueChanged.AddListener([&screen](bool on) { screen.ChangeTab_CardFront(on); });
    back.onValueChanged.AddListener([&screen](bool on) { screen.ChangeTab_CardBack(on); });
    bg.onValueChanged.AddListener([&screen](bool on) { screen.ChangeTab_GameBg(on); });
    ani.onValueChanged.AddListener([&screen](bool on) { screen.ChangeTab_CardAni(on); });
    screen.List_ToggleCardFront.push_back(&front);
    screen.List_ToggleCardBack.push_back(&back);
    screen.List_ToggleCardBG.push_back(&bg);
    screen.List_ToggleCardAni.push_back(&ani);
}

platform::ScrollRect& BuildList(RectTransform& panel, const Layout& layout, RectTransform*& contentOut) {
    RectTransform& view = uikit::At(panel, "Scroll_Item", {0.5f, 0.5f}, layout.listPos, layout.listSize);
    view.gameObject().AddComponent<platform::RectMask2D>();
    uikit::Plain(view, {0, 0, 0, 0.22f}, true);
    // Stretched across the top with the pivot there: the fitter's height grows downwards as cells
    // are added, and the width stays that of the view.
    RectTransform& content = Child(view, "RTR_ContentCard", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    auto& grid = content.gameObject().AddComponent<platform::GridLayoutGroup>();
    // One grid serves whichever kind the tab shows, so every cell gets the same size; a taller
    // kind would need `kCardCell.y` raised.
    grid.cellSize = {CellWidth(layout), kCardCell.y};
    grid.spacing = {6, 10};
    grid.padding = {4, 4, 8, 8};
    grid.constraint = platform::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = layout.columns;
    grid.childAlignment = TextAnchor::UpperCenter;
    auto& fitter = content.gameObject().AddComponent<platform::ContentSizeFitter>();
    fitter.verticalFit = platform::ContentSizeFitter::FitMode::PreferredSize;
    auto& scroll = view.gameObject().AddComponent<platform::ScrollRect>();
    scroll.content = &content;
    scroll.horizontal = false;
    scroll.movementType = platform::ScrollRect::MovementType::Clamped;
    contentOut = &content;
    return scroll;
}

// One orientation's copy of the panel.
RectTransform& BuildCopy(RectTransform& root, const char* name, const Layout& layout, Ctr_ThemeUi& screen) {
    RectTransform& copy = uikit::Fill(root, name);
    RectTransform& panel = uikit::At(copy, "Panel", {0.5f, 0.5f}, {0, 0}, layout.panelSize);
    uikit::Sprite(panel, "popup_frame", true);
    // Shrinks in a window shorter or narrower than the layout, so its title,
    // close and save buttons stay on the screen.
    panel.gameObject().AddComponent<FitInParent>();
    uikit::Term(uikit::Rect(panel, "Title", {0, 1}, {1, 1}, {0, -28}, {-180, 64}, {0.5f, 1}), "KEY_THEME_TITLE", 40,
                colors::kInk, TextAnchor::MiddleCenter, true);
    // The corner button and the save button below run the same handler, so leaving by either has
    // the same effect.
    uikit::CloseButton(panel).onClick.AddListener([&screen] { screen.BtnClick_CloseSave(); });
    BuildPreview(panel, layout, screen);
    BuildTabs(panel, layout, screen);

    RectTransform* content = nullptr;
    platform::ScrollRect& scroll = BuildList(panel, layout, content);
    uikit::TextButton(uikit::At(panel, "BtnCloseSave", {0.5f, 0.5f}, layout.savePos, {300, 80}), "btn_green",
                      "KEY_THEME_SAVE", 30)
        .onClick.AddListener([&screen] { screen.BtnClick_CloseSave(); });

    // Templates wait in a hidden holder; parked cells in hidden pools.
    RectTransform& holder = uikit::Fill(copy, "Templates");
    // Hidden before any template goes in, so their components don't wake. The templates keep their
    // own active flag, so a copy placed under an active parent is visible without another step.
    holder.gameObject().SetActive(false);
    // Moving a cell under one of these inactive parents hides it without touching its own flag.
    // The lambda captures by reference and must not outlive this call.
    auto pool = [&](const char* poolName) -> platform::Transform* {
        RectTransform& rect = uikit::Fill(copy, poolName);
        rect.gameObject().SetActive(false);
        return &rect;
    };
    // The two branches fill parallel sets of fields; one added for a layout needs its twin in the
    // other. The templates are made per layout because the thumbnails depend on its cell width,
    // 135.5 against 178.
    if (layout.landscape) {
        screen.Scroll_Item_Landscape = &scroll;
        screen.RTR_ContentCard_Landscape = content;
        screen.PRF_ItemCardFront_Landscape = &FrontTemplate(holder, screen);
        screen.PRF_ItemCardBack_Landscape = &BackTemplate(holder, screen);
        screen.PRF_ItemGameBG_Landscape = &BgTemplate(holder, screen, CellWidth(layout));
        screen.PRF_ItemCardAni_Landscape = &AniTemplate(holder, screen, CellWidth(layout));
        screen.Pool_ItemCardFront_Landscape = pool("Pool_ItemCardFront_Landscape");
        screen.Pool_ItemCardBack_Landscape = pool("Pool_ItemCardBack_Landscape");
        screen.Pool_ItemGameBg_Landscape = pool("Pool_ItemGameBg_Landscape");
        screen.Pool_ItemCardAni_Landscape = pool("Pool_ItemCardAni_Landscape");
    } else {
        screen.Scroll_Item = &scroll;
        screen.RTR_ContentCard = content;
        screen.PRF_ItemCardFront = &FrontTemplate(holder, screen);
        screen.PRF_ItemCardBack = &BackTemplate(holder, screen);
        screen.PRF_ItemGameBG = &BgTemplate(holder, screen, CellWidth(layout));
        screen.PRF_ItemCardAni = &AniTemplate(holder, screen, CellWidth(layout));
        screen.Pool_ItemCardFront = pool("Pool_ItemCardFront");
        screen.Pool_ItemCardBack = pool("Pool_ItemCardBack");
        screen.Pool_ItemGameBg = pool("Pool_ItemGameBg");
        screen.Pool_ItemCardAni = pool("Pool_ItemCardAni");
    }
    return copy;
}

}  // namespace

Ctr_ThemeUi& BuildThemeShop(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "ThemeUi");
    // The shade covers the whole canvas and takes the taps, so nothing beneath the shop reacts
    // while it is open.
    uikit::Plain(root, colors::kShade, true);
    // Added before the copies, which store their parts in it and bind their buttons to it. Its
    // references are complete once both copies are built.
    auto& screen = root.gameObject().AddComponent<Ctr_ThemeUi>();
    root.gameObject().AddComponent<BackKeyHandler>();
    // Portrait has to come first: the order of these two calls decides which index of the shared
    // lists belongs to which orientation.
    RectTransform& portrait = BuildCopy(root, "Portrait", kPortrait, screen);
    RectTransform& landscape = BuildCopy(root, "Landscape", kLandscape, screen);
    uikit::OrientationCopies(root.gameObject(), portrait.gameObject(), landscape.gameObject());
    // Handed back hidden; whoever opens the shop activates the root.
    root.gameObject().SetActive(false);
    return screen;
}
