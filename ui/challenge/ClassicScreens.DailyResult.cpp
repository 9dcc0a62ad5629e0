// The layouts of the daily result, the month-trophy popup and the trophy
// collection. The result's calendar and the popup fit either orientation as
// one block; the collection has a month list per orientation.

#include <string>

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
#include "play/InGameMgr.h"
#include "ui/ClassicScreens.h"
#include "ui/UiKit.h"
#include "ui/challenge/ChallengeArt.h"
#include "ui/challenge/DailyParts.h"
#include "ui/challenge/Ctr_DailyCollectionItem.h"
#include "ui/challenge/Ctr_DailyCollectionUi.h"
#include "ui/challenge/Ctr_DailyResultUi.h"
#include "ui/challenge/Ctr_GetTrophyUi.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// Centres a sprite in a box without distorting it and returns the object, which the screens use to
// switch the picture on and off.
platform::GameObject& Picture(RectTransform& parent, const char* name, const char* sprite, Vector2 pos, Vector2 size) {
    RectTransform& rect = uikit::At(parent, name, {0.5f, 0.5f}, pos, size);
    challenge_art::Sprite(rect, sprite).preserveAspect = true;
    return rect.gameObject();
}

platform::GameObject& Sparkle(RectTransform& parent, Vector2 pos, float side) {
    RectTransform& rect = uikit::At(parent, "Ptc", {0.5f, 0.5f}, pos, {side, side});
    uikit::Sprite(rect, "fx_sparkle", false, {1.0f, 0.9f, 0.5f, 0.85f});
    return rect.gameObject();
}

// A month of the collection, `size` large.
std::function<Ctr_DailyCollectionItem&(platform::Transform&)> CollectionItem(Vector2 size) {
    // The size is captured by value, because the returned function is stored in the screen and
    // runs after this call has ended.
    return [size](platform::Transform& parent) -> Ctr_DailyCollectionItem& {
        RectTransform& rect = uikit::Rect(parent, "CollectionItem", {0, 1}, {0, 1}, {0, 0}, size, {0, 1});
        platform::Image& face = uikit::Sprite(rect, "panel", true, {1, 1, 1, 0.92f});
        // The tile's background is what the button is clicked on, so it has to take pointer input;
        // the trophy pictures over it let clicks through.
        face.raycastTarget = true;
        auto& item = rect.gameObject().AddComponent<Ctr_DailyCollectionItem>();
        auto& button = rect.gameObject().AddComponent<platform::Button>();
        button.targetGraphic = &face;
        button.onClick.AddListener([&item] { item.BtnClick_Month(); });
        RectTransform& select = uikit::Fill(rect, "Select");
        uikit::Sprite(select, "panel", true, colors::kGold);
        item.Obj_Select = &select.gameObject();
        // The picture sizes follow the tile's height. A 180 by 170 tile gets a trophy of about 79
        // by 99, raised by 17, with a sparkle of about 148 behind it.
        const float side = size.y * 0.58f;
        const Vector2 at{0, size.y * 0.1f};
        item.Obj_Ptc = &Sparkle(rect, at, side * 1.5f);
        const Vector2 cup{side * 0.8f, side};
        // All four trophy states share one spot, so the item has to show a single one.
        item.Obj_NoTrophy = &Picture(rect, "NoTrophy", "trophy_none", at, cup);
        item.Obj_BronzeTrophy = &Picture(rect, "Bronze", "trophy_bronze", at, cup);
        item.Obj_SilverTrophy = &Picture(rect, "Silver", "trophy_silver", at, cup);
        item.Obj_GoldTrophy = &Picture(rect, "Gold", "trophy_gold", at, cup);
        RectTransform& label = uikit::Rect(rect, "Month", {0, 0}, {1, 0}, {0, 6}, {-8, 34}, {0.5f, 0});
        item.LPZ_Month = &uikit::Term(label, "KEY_MONTH_JANUARY", 22, colors::kInk, TextAnchor::MiddleCenter, true);
        // Belongs to the highlight and so appears and disappears with it; it has the same place as
        // the plain month label, but in white.
        RectTransform& selected = uikit::Rect(select, "Month", {0, 0}, {1, 0}, {0, 6}, {-8, 34}, {0.5f, 0});
        item.LPZ_MonthSelect = &uikit::Term(selected, "KEY_MONTH_JANUARY", 22, Color::white(), TextAnchor::MiddleCenter, true);
        return item;
    };
}

// Builds a vertically scrolling grid: the view clips, the grid places the tiles in the content,
// the fitter sets the content's height and the scroll rect moves it.
platform::ScrollRect& MonthList(RectTransform& view, Vector2 cell, int columns) {
    view.gameObject().AddComponent<platform::RectMask2D>();
    uikit::Plain(view, {0, 0, 0, 0.06f}, true);
    // Spans the view's width and is pinned at its top with no height of its own; the top pivot
    // makes it grow downwards.
    RectTransform& content = uikit::Rect(view, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    auto& grid = content.gameObject().AddComponent<platform::GridLayoutGroup>();
    grid.cellSize = cell;
    grid.spacing = {12, 12};
    grid.padding = {10, 10, 10, 10};
    grid.constraint = platform::GridLayoutGroup::Constraint::FixedColumnCount;
    // The columns must fit the width with spacing and padding: 3 * 180 + 2 * 12 + 20 = 584 of 600
    // in portrait, 4 * 128 + 3 * 12 + 20 = 568 of 580 in landscape.
    grid.constraintCount = columns;
    grid.childAlignment = TextAnchor::UpperCenter;
    auto& fitter = content.gameObject().AddComponent<platform::ContentSizeFitter>();
    // Without it the content would stay at height 0 and there would be nothing to scroll. Twelve
    // tiles in three columns need 4 * 170 + 3 * 12 + 20 = 736, more than the 380 of the portrait
    // view.
    fitter.verticalFit = platform::ContentSizeFitter::FitMode::PreferredSize;
    auto& scroll = view.gameObject().AddComponent<platform::ScrollRect>();
    scroll.content = &content;
    scroll.horizontal = false;
    scroll.movementType = platform::ScrollRect::MovementType::Clamped;
    return scroll;
}

}  // namespace

// Builds the daily result screen and leaves it hidden. The month's calendar and the crown are
// siblings in one frame, and the end of the screen is reported to the game controller, which must
// live at least as long as that callback can fire.
Ctr_DailyResultUi& ClassicScreens::BuildDailyResult(platform::Transform& canvas, InGameMgr& controller) {
    RectTransform& root = uikit::Fill(canvas, "DailyResultUi");
    uikit::Plain(root, colors::kShade, true);
    auto& result = root.gameObject().AddComponent<Ctr_DailyResultUi>();

    // The calendar panel slides and fades inside a frame placed per orientation.
    RectTransform& frame = uikit::Placed(root, "Frame", {640, 680}, {0, 40}, {0, 0});
    // The fade and slide apply to this child, so they don't disturb the frame's position, which
    // belongs to the orientation.
    RectTransform& daily = uikit::Fill(frame, "PanDaily");
    result.CVG_PanDaily = &daily.gameObject().AddComponent<platform::CanvasGroup>();
    uikit::Sprite(daily, "popup_frame", true);
    result.rImg_Bg = &uikit::Plain(uikit::Fill(daily, "MonthPicture", 18), {1, 1, 1, 0.38f});
    result.LZP_SelectDate = &uikit::Term(uikit::Rect(daily, "Title", {0, 1}, {1, 1}, {0, -24}, {-80, 64}, {0.5f, 1}),
                                         "KEY_DAILY_MONTH_TITLE", 38, colors::kInk, TextAnchor::MiddleCenter, true);
    daily_parts::WeekRow(uikit::At(daily, "Week", {0.5f, 1}, {0, -110}, {daily_parts::kGrid.x, 30}));
    RectTransform& grid = daily_parts::DayGrid(uikit::At(daily, "DayContent", {0.5f, 1}, {0, -335}, daily_parts::kGrid));
    result.TR_DayContent = &grid;
    result.PRF_ItemDay = &daily_parts::MakeDayCell;
    RectTransform& gauge = uikit::At(daily, "Gauge", {0.5f, 0}, {0, 70}, {540, 80});
    RectTransform& bar = uikit::Rect(gauge, "Slider", {0, 0}, {1, 0}, {0, 8}, {0, 30}, {0.5f, 0});
    result.Slider_Collect =
        &daily_parts::MonthGauge(bar, result.RTR_TrophyBronze, result.RTR_TrophySilver, result.RTR_TrophyGold);
    result.RTR_FillArea = &bar;
    result.lbl_Collect = &uikit::Label(uikit::Rect(gauge, "Collect", {0, 1}, {1, 1}, {0, 0}, {0, 40}, {0.5f, 1}), "0/0",
                                       30, colors::kInk, TextAnchor::MiddleCenter, true);

    // The crown starts over the middle of the calendar and flies into the day.
    RectTransform& crown = uikit::At(frame, "PanCrown", {0.5f, 0.5f}, {0, 0}, {260, 208});
    result.CVG_PanCrown = &crown.gameObject().AddComponent<platform::CanvasGroup>();
    // The crown covers part of the calendar; without this it would catch the clicks meant for what
    // is below.
    result.CVG_PanCrown->blocksRaycasts = false;
    result.Obj_CrownToday = &Picture(crown, "CrownToday", "daily_crown_today", {0, 0}, {260, 208});
    result.Obj_CrownOther = &Picture(crown, "CrownOther", "daily_crown_other", {0, 0}, {260, 208});
    RectTransform& touch = uikit::At(root, "FxTouch", {0.5f, 0.5f}, {0, 0}, {130, 130});
    uikit::Sprite(touch, "fx_sparkle", false, {1.0f, 0.92f, 0.5f, 0.9f});
    result.Obj_FxTouch = &touch.gameObject();
    touch.gameObject().SetActive(false);

    result.Callback_Finish.Add([&controller] { controller.OnDailyResultFinish(); });
    root.gameObject().SetActive(false);
    return result;
}

// Builds the month-trophy popup and leaves it hidden. The whole root is one button, and the three
// cups and captions are built on top of each other, so the popup has to show the pair for the
// trophy won.
Ctr_GetTrophyUi& ClassicScreens::BuildGetTrophy(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "GetTrophyUi");
    platform::Image& shade = uikit::Plain(root, colors::kShade, true);
    auto& popup = root.gameObject().AddComponent<Ctr_GetTrophyUi>();
    auto& tap = root.gameObject().AddComponent<platform::Button>();  // a tap anywhere closes it
    tap.targetGraphic = &shade;
    // Otherwise a press would tint the shade over the whole screen.
    tap.transition = platform::Selectable::Transition::None;
    tap.onClick.AddListener([&popup] { popup.OnClickClose(); });

    RectTransform& box = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 20}, {560, 620});
    uikit::Sprite(box, "popup_frame", true);
    uikit::Term(uikit::Rect(box, "Title", {0, 1}, {1, 1}, {0, -34}, {-60, 70}, {0.5f, 1}), "KEY_DAILY_TROPHY_TITLE", 44,
                {0.85f, 0.55f, 0.05f, 1}, TextAnchor::MiddleCenter, true);
    // Made before the cups, so it shines behind them.
    Sparkle(box, {0, 30}, 380);
    const Vector2 cup{224, 280};
    popup.Obj_TrophyBronze = &Picture(box, "Bronze", "trophy_bronze", {0, 30}, cup);
    popup.Obj_TrophySilver = &Picture(box, "Silver", "trophy_silver", {0, 30}, cup);
    popup.Obj_TrophyGold = &Picture(box, "Gold", "trophy_gold", {0, 30}, cup);
    auto text = [&box](const char* name, const char* term) {
        return &uikit::Term(uikit::At(box, name, {0.5f, 0}, {0, 90}, {500, 80}), term, 28, colors::kInk,
                            TextAnchor::MiddleCenter, true)
                    .gameObject();
    };
    popup.Obj_TxtBronze = text("TxtBronze", "KEY_DAILY_TROPHY_GET_BRONZE");
    popup.Obj_TxtSilver = text("TxtSilver", "KEY_DAILY_TROPHY_GET_SILVER");
    popup.Obj_TxtGold = text("TxtGold", "KEY_DAILY_TROPHY_GET_GOLD");
    uikit::Term(uikit::At(box, "Tap", {0.5f, 0}, {0, 36}, {480, 36}), "KEY_TIER_UP_TAP", 22, colors::kMuted,
                TextAnchor::MiddleCenter, false);
    root.gameObject().SetActive(false);
    return popup;
}

// Builds the trophy collection, hidden: a year selector, the details of one month and the list of
// months. The title, year and details exist once and are placed per orientation, while the month
// list exists twice, each with its own tile size.
Ctr_DailyCollectionUi& ClassicScreens::BuildDailyCollection(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "DailyCollectionUi");
    uikit::Plain(root, colors::kShade, true);
    auto& screen = root.gameObject().AddComponent<Ctr_DailyCollectionUi>();
    root.gameObject().AddComponent<BackKeyHandler>();
    RectTransform& panel = uikit::OrientedPanel(root, {680, 1000}, {1180, 640}, {0, 40}, {0, 10});
    uikit::CloseButton(panel).onClick.AddListener([&screen] { screen.OnClickClose(); });
    uikit::Term(uikit::Placed(panel, "Title", {480, 70}, {0, 450}, {0, 265}), "KEY_DAILY_COLLECTION_TITLE", 40,
                colors::kInk, TextAnchor::MiddleCenter, true);

    // The year between its arrows.
    RectTransform& year = uikit::Placed(panel, "Year", {360, 70}, {0, 370}, {-290, 185});
    screen.List_lblSelectYear.push_back(
        &uikit::Label(uikit::Fill(year, "Label"), "2024", 36, colors::kInk, TextAnchor::MiddleCenter, true));
    RectTransform& prev = uikit::Rect(year, "YearPreview", {0, 0.5f}, {0, 0.5f}, {0, 0}, {64, 64}, {0, 0.5f});
    uikit::IconButton(prev, "btn_blue", "icon_back").onClick.AddListener([&screen] { screen.BtnClick_YearPreview(); });
    RectTransform& next = uikit::Rect(year, "YearNext", {1, 0.5f}, {1, 0.5f}, {0, 0}, {64, 64}, {1, 0.5f});
    uikit::IconButton(next, "btn_blue", "icon_play").onClick.AddListener([&screen] { screen.BtnClick_YearNext(); });

    // The selected month: its trophy, its clears and what the next trophy needs.
    RectTransform& month = uikit::Placed(panel, "SelectedMonth", {600, 230}, {0, 200}, {-290, -20});
    uikit::Sprite(month, "panel", true, {1, 1, 1, 0.92f});
    // Placed first, under the cups. At 220 wide around -190 it reaches from -300, the left edge of
    // the box, to -80.
    screen.List_PtcTrophy.push_back(&Sparkle(month, {-190, 0}, 220));
    const Vector2 cup{128, 160};
    screen.List_ObjNoTrophy.push_back(&Picture(month, "NoTrophy", "trophy_none", {-190, 0}, cup));
    screen.List_ObjBronzeTrophy.push_back(&Picture(month, "Bronze", "trophy_bronze", {-190, 0}, cup));
    screen.List_ObjSilverTrophy.push_back(&Picture(month, "Silver", "trophy_silver", {-190, 0}, cup));
    screen.List_ObjGoldTrophy.push_back(&Picture(month, "Gold", "trophy_gold", {-190, 0}, cup));
    // One text line of the details. It is 380 wide around 90, so it starts at -100, right of the
    // cups, which end at -126.
    auto line = [&month](const char* name, float y, const char* term, int size, Color color) -> platform::LocalizedText& {
        return uikit::Term(uikit::At(month, name, {0.5f, 0.5f}, {90, y}, {380, 56}), term, size, color,
                           TextAnchor::MiddleLeft, true);
    };
    screen.List_LZPDate.push_back(&line("Date", 65, "KEY_DAILY_MONTH_TITLE", 34, colors::kInk));
    screen.List_LZPNowCollect.push_back(&line("NowCollect", 5, "KEY_DAILY_COLLECTION_COUNT", 26, colors::kInk));
    // Kept by reference because it is stored twice: as a text to fill in and as an object to
    // switch. It shares its place with the completion line below, so one of the two has to be
    // hidden.
    platform::LocalizedText& left = line("LeftCollect", -60, "KEY_DAILY_COLLECTION_LEFT", 24, colors::kMuted);
    screen.List_LZPLeftCollect.push_back(&left);
    screen.List_TextLeftCollect.push_back(&left.gameObject());
    screen.List_TextCompleteCollect.push_back(
        &line("CompleteCollect", -60, "KEY_DAILY_COLLECTION_COMPLETE", 26, colors::kGreen).gameObject());

    // A month list per orientation.
    RectTransform& portrait = uikit::At(panel, "MonthList", {0.5f, 0.5f}, {0, -200}, {600, 380});
    // The tile size is given twice, to the grid and to the tile maker. Keep them equal: the grid
    // sets the cell, while the trophy's size comes from the maker's.
    screen.Scroll_Collection = &MonthList(portrait, {180, 170}, 3);
    screen.PRF_Item = CollectionItem({180, 170});
    RectTransform& landscape = uikit::At(panel, "MonthListLandscape", {0.5f, 0.5f}, {290, -20}, {580, 330});
    screen.Scroll_Collection_Landscape = &MonthList(landscape, {128, 150}, 4);
    screen.PRF_Item_Landscape = CollectionItem({128, 150});
    // Pairs the two lists so that the one for the current orientation is shown.
    uikit::OrientationCopies(root.gameObject(), portrait.gameObject(), landscape.gameObject());
    root.gameObject().SetActive(false);
    return screen;
}
