/*
 * Builds UI objects in code and connects them to the components that use them. MakeDayCell returns
 * a finished cell with its layer and label pointers filled in, ready for a parent prepared by
 * DayGrid. WeekRow and DayGrid take their measures from the same cell and gap constants, which
 * keeps the labels over the columns.
 */
#include "ui/challenge/DailyParts.h"

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/UiKit.h"
#include "ui/challenge/ChallengeArt.h"
#include "ui/challenge/Ctr_DailyChallengeItemDay.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
namespace colors = uikit::colors;

namespace daily_parts {

namespace {

// The layer starts inactive, so a new cell shows no state until something activates one. The
// object is returned for the cell to keep as its switch.
platform::GameObject& Layer(RectTransform& parent, const char* name, const char* sprite) {
    RectTransform& rect = uikit::Fill(parent, name);
    challenge_art::Sprite(rect, sprite);
    rect.gameObject().SetActive(false);
    return rect.gameObject();
}

// Both crowns get the same corner position and the same 34 by 28 box, so they would overlap if
// shown together.
platform::GameObject& SmallCrown(RectTransform& parent, const char* name, const char* sprite) {
    RectTransform& rect = uikit::Rect(parent, name, {1, 1}, {1, 1}, {6, 6}, {34, 28}, {1, 1});
    challenge_art::Sprite(rect, sprite).preserveAspect = true;
    rect.gameObject().SetActive(false);
    return rect.gameObject();
}

}  // namespace

Ctr_DailyChallengeItemDay& MakeDayCell(platform::Transform& parent) {
    RectTransform& rect = uikit::Rect(parent, "ItemDay", {0, 1}, {0, 1}, {0, 0}, kCell, {0, 1});
    // A clear image on the cell's own rectangle is the button's target graphic, so the button does
    // not depend on layers that may be hidden.
    platform::Image& hit = uikit::Plain(rect, Color::clear(), true);
    auto& cell = rect.gameObject().AddComponent<Ctr_DailyChallengeItemDay>();
    cell.CVG_DayPan = &rect.gameObject().AddComponent<platform::CanvasGroup>();
    auto& button = rect.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &hit;
    // The handler holds the cell by reference; button and cell are components of the same game
    // object.
    button.onClick.AddListener([&cell] { cell.BtnClick_Day(); });

    challenge_art::Sprite(uikit::Fill(rect, "Bg"), "daily_cell");
    cell.Obj_BgFutureRV = &Layer(rect, "BgFutureRV", "daily_cell_rv");
    cell.Obj_BgClear = &Layer(rect, "BgClear", "daily_cell_clear");
    cell.lbl_Day = &uikit::Label(uikit::Fill(rect, "Day"), "", 28, colors::kInk, TextAnchor::MiddleCenter, true);
    // The selection layer has a white day label of its own as a child, so one switch covers
    // background and label. A day's number therefore has to go into both lbl_Day and
    // lbl_DaySelect.
    RectTransform& select = uikit::Fill(rect, "BgSelect");
    challenge_art::Sprite(select, "daily_cell_select");
    cell.lbl_DaySelect = &uikit::Label(uikit::Fill(select, "Day"), "", 28, Color::white(), TextAnchor::MiddleCenter, true);
    cell.Obj_BgSelect = &select.gameObject();
    select.gameObject().SetActive(false);
    cell.Obj_OutlineToday = &Layer(rect, "OutlineToday", "daily_outline_today");
    cell.Obj_OutlinePlaying = &Layer(rect, "OutlinePlaying", "daily_outline_playing");
    cell.Obj_CrownTodayComplete = &SmallCrown(rect, "CrownToday", "daily_crown_today");
    cell.Obj_CrownOtherComplete = &SmallCrown(rect, "CrownOther", "daily_crown_other");
    return cell;
}

void WeekRow(RectTransform& row) {
    for (int d = 0; d < 7; ++d) {
        // The step is the cell width plus the gap, 76 + 6 = 82, so the last label starts at 492
        // and ends at 568, the width of kGrid.
        RectTransform& label = uikit::Rect(row, "Day" + std::to_string(d), {0, 0}, {0, 1},
                                           {d * (kCell.x + kCellGap.x), 0}, {kCell.x, 0}, {0, 0.5f});
        uikit::Term(label, "KEY_DAILY_WEEK_" + std::to_string(d), 22, d == 0 ? Color{0.85f, 0.2f, 0.2f, 1} : colors::kInk,
                    TextAnchor::MiddleCenter, true);
    }
}

RectTransform& DayGrid(RectTransform& rect) {
    auto& layout = rect.gameObject().AddComponent<platform::GridLayoutGroup>();
    layout.cellSize = kCell;
    layout.spacing = kCellGap;
    // Seven columns put the 42 cells of a month into six rows, the height that kGrid allows for.
    layout.constraint = platform::GridLayoutGroup::Constraint::FixedColumnCount;
    layout.constraintCount = 7;
    return rect;
}

// The three mark pointers are outputs: whatever they held before is overwritten.
platform::Slider& MonthGauge(RectTransform& rect, RectTransform*& bronze, RectTransform*& silver, RectTransform*& gold) {
    uikit::Sprite(rect, "progress_bg", true);
    RectTransform& fill = uikit::Fill(uikit::Fill(rect, "FillArea", 4), "Fill");
    uikit::Sprite(fill, "progress_fill", true);
    auto& slider = rect.gameObject().AddComponent<platform::Slider>();
    slider.fillRect = &fill;
    // The gauge is for display, so it takes no input, and Transition::None keeps the
    // non-interactable state from changing its look.
    slider.SetInteractable(false);
    slider.transition = platform::Selectable::Transition::None;
    auto mark = [&rect](const char* name, const char* sprite) -> RectTransform* {
        // The marks start at one and the same point on the left edge and lie on top of one another
        // until they are moved.
        RectTransform& m = uikit::Rect(rect, name, {0, 0.5f}, {0, 0.5f}, {0, 0}, {40, 40});
        challenge_art::Sprite(m, sprite);
        return &m;
    };
    bronze = mark("TrophyBronze", "gauge_mark_bronze");
    silver = mark("TrophySilver", "gauge_mark_silver");
    gold = mark("TrophyGold", "gauge_mark_gold");
    return slider;
}

}  // namespace daily_parts
