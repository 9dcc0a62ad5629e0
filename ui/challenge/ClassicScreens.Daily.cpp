// The daily-challenge screens' layouts: the calendar (month title with its
// arrows, week row, day grid over the month's picture, gauge with the trophy
// marks, the selected day's panel and its buttons). One panel serves both
// orientations: in landscape the calendar is on the left and the rest on
// the right.

#include <string>

#include "app/ui/BackKeyHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/ClassicScreens.h"
#include "ui/UiKit.h"
#include "ui/challenge/ChallengeArt.h"
#include "ui/challenge/DailyParts.h"
#include "ui/challenge/Ctr_DailyChallengeItemDay.h"
#include "ui/challenge/Ctr_DailyChallengeUi.h"
#include "ui/Ctr_RankingUi.h"
#include "ui/challenge/IRankingUi.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

using daily_parts::kCell;
using daily_parts::kCellGap;
using daily_parts::kGrid;

platform::Button& WideButton(RectTransform& parent, const char* name, const char* face, const char* term) {
    RectTransform& rect = uikit::At(parent, name, {0.5f, 0.5f}, {0, 0}, {320, 92});
    return uikit::TextButton(rect, face, term, 32);
}

// A line of the selected day's panel: a crown (or none) and a caption.
platform::GameObject& ClearMark(RectTransform& parent, const char* name, const char* crown, const char* term) {
    // Covers the lower half of the panel. The three marks made with this share that area, so the
    // calendar has to show one at a time.
    RectTransform& rect = uikit::Rect(parent, name, {0, 0}, {1, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0});
    if (crown) {
        RectTransform& icon = uikit::Rect(rect, "Crown", {0, 0.5f}, {0, 0.5f}, {24, 0}, {58, 46}, {0, 0.5f});
        challenge_art::Sprite(icon, crown).preserveAspect = true;
    }
    // In the 560-wide panel the caption is 560 - 110 = 450 wide and runs from 105 to 555, clear of
    // the crown at 24 to 82. It keeps that place without a crown too.
    uikit::Term(uikit::Rect(rect, "Caption", {0, 0}, {1, 1}, {50, 0}, {-110, 0}), term, 26, colors::kInk,
                TextAnchor::MiddleCenter, true);
    return rect.gameObject();
}

// Top half: the chosen date and a remark; bottom half: one of the clear marks. The parts are
// stored in lists, to which this layout adds one entry each because a single panel serves both
// orientations.
void BuildDayPanel(RectTransform& panel, Ctr_DailyChallengeUi& calendar) {
    RectTransform& day = uikit::Placed(panel, "DayPanel", {560, 140}, {0, -215}, {290, 45});
    uikit::Sprite(day, "panel", true, {1, 1, 1, 0.92f});
    RectTransform& top = uikit::Rect(day, "Top", {0, 0.5f}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    // The date ends and the remark begins at 55% of the width: 20 to 308 for the date, 308 to 540
    // for the remark.
    calendar.List_LZPSelectDay.push_back(&uikit::Term(uikit::Rect(top, "Date", {0, 0}, {0.55f, 1}, {20, 0}, {-20, 0}, {0, 0.5f}),
                                                     "KEY_DAILY_SELECT_DAY", 32, colors::kInk, TextAnchor::MiddleLeft, true));
    // The same 20-unit margin on the right as the date has on the left.
    RectTransform& info = uikit::Rect(top, "Info", {0.55f, 0}, {1, 1}, {-20, 0}, {-20, 0}, {1, 0.5f});
    // Returns the object, not the text, because the calendar's lists hold objects to switch on and
    // off.
    auto infoText = [&info](const char* name, const char* term) {
        return &uikit::Term(uikit::Fill(info, name), term, 20, colors::kMuted, TextAnchor::MiddleRight, true).gameObject();
    };
    calendar.List_ObjDayInfoToday.push_back(infoText("Today", "KEY_DAILY_INFO_TODAY"));
    calendar.List_ObjDayInfoOther.push_back(infoText("Other", "KEY_DAILY_INFO_OTHER"));
    calendar.List_ObjTodayCollect.push_back(&ClearMark(day, "TodayCollect", "daily_crown_today", "KEY_DAILY_CLEARED_ON_DAY"));
    calendar.List_ObjOtherCollect.push_back(&ClearMark(day, "OtherCollect", "daily_crown_other", "KEY_DAILY_CLEARED"));
    calendar.List_ObjNonCollect.push_back(&ClearMark(day, "NonCollect", nullptr, "KEY_DAILY_NOT_CLEARED"));
}

// Builds four alternatives on the same spot: Play, Replay, a plate without a click for the day in
// play, and the ad button. They overlap fully, so the calendar must leave no more than one active.
void BuildDayButtons(RectTransform& panel, Ctr_DailyChallengeUi& calendar) {
    RectTransform& buttons = uikit::Placed(panel, "DayButtons", {560, 96}, {0, -350}, {290, -100});
    // Play and Replay start the day and close the calendar.
    auto start = [&calendar] {
        // Runs first, while the calendar is still active. The captured reference holds because the
        // buttons are children of the calendar's own object and go with it.
        calendar.BtnClick_PlayReplay();
        calendar.gameObject().SetActive(false);
    };
    platform::Button& play = WideButton(buttons, "Play", "btn_green", "KEY_DAILY_PLAY");
    play.onClick.AddListener(start);
    calendar.List_ObjBtnPlay.push_back(&play.gameObject());
    platform::Button& replay = WideButton(buttons, "Replay", "btn_blue", "KEY_DAILY_REPLAY");
    replay.onClick.AddListener(start);
    calendar.List_ObjBtnRePlay.push_back(&replay.gameObject());
    RectTransform& playing = uikit::At(buttons, "Playing", {0.5f, 0.5f}, {0, 0}, {320, 92});
    uikit::Sprite(playing, "panel_dark", true);
    uikit::Term(playing, "KEY_DAILY_PLAYING", 30, colors::kGold, TextAnchor::MiddleCenter, true);
    calendar.List_ObjPlaying.push_back(&playing.gameObject());
    platform::Button& ad = WideButton(buttons, "PlayAd", "btn_red", "KEY_DAILY_PLAY_AD");
    ad.onClick.AddListener([&calendar] { calendar.OnClickPlayAd(); });
    calendar.Obj_BtnPlayAd = &ad.gameObject();
}

// The collection object may be null. Its pointer is captured as given here, so it has to be built
// before the calendar for its button to work.
void BuildFooter(RectTransform& panel, Ctr_DailyChallengeUi& calendar, platform::GameObject* collection) {
    RectTransform& footer = uikit::Placed(panel, "Footer", {560, 80}, {0, -478}, {290, -232});
    // The count, then the two buttons side by side from the right edge, 12 units apart.
    calendar.List_LZPClearCount.push_back(&uikit::Term(uikit::Rect(footer, "ClearCount", {0, 0}, {0.42f, 1}, {0, 0}, {0, 0}, {0, 0.5f}),
                                                      "KEY_DAILY_CLEAR_COUNT", 24, colors::kInk, TextAnchor::MiddleLeft, true));
    // From the right edge, Collection takes 0 to 150 and Ranking 162 to 312. That leaves 248 units
    // on the left, enough for the count, which takes 42% of 560, about 235.
    RectTransform& ranking = uikit::Rect(footer, "Ranking", {1, 0.5f}, {1, 0.5f}, {-162, 0}, {150, 72}, {1, 0.5f});
    platform::Button& rankingButton = uikit::TextButton(ranking, "btn_blue", "KEY_DAILY_RANKING", 24);
    // The check reads the field when it runs, not now: the leaderboard is assigned at the very end
    // of BuildDailyChallenge, after this footer is built.
    uikit::RequireScreen(rankingButton, [&calendar] { return calendar.UI_RankingDaily != nullptr; });
    rankingButton.onClick.AddListener([&calendar] { calendar.OnClickRanking(); });
    RectTransform& trophies = uikit::Rect(footer, "Collection", {1, 0.5f}, {1, 0.5f}, {0, 0}, {150, 72}, {1, 0.5f});
    platform::Button& trophiesButton = uikit::TextButton(trophies, "btn_green", "KEY_DAILY_COLLECTION", 24);
    uikit::RequireScreen(trophiesButton, [collection] { return collection != nullptr; });
    trophiesButton.onClick.AddListener([&calendar, collection] {
        calendar.OnClickCollection();
        if (collection) collection->SetActive(true);
    });
}

}  // namespace

// Builds the calendar, leaves it hidden and returns its component with the parts stored in its
// fields. The order of the steps matters for drawing, as later children lie over earlier ones. The
// collection screen is passed in, while the leaderboard is made here.
Ctr_DailyChallengeUi& ClassicScreens::BuildDailyChallenge(platform::Transform& canvas, platform::GameObject* collection) {
    RectTransform& root = uikit::Fill(canvas, "DailyChallengeUi");
    uikit::Plain(root, colors::kShade, true);
    auto& calendar = root.gameObject().AddComponent<Ctr_DailyChallengeUi>();
    root.gameObject().AddComponent<BackKeyHandler>();

    // First the portrait size, then the landscape one; the two positions follow in the same order,
    // as in the Placed calls below.
    RectTransform& panel = uikit::OrientedPanel(root, {680, 1180}, {1180, 660}, {0, 20}, {0, 10});
    // Built first and faint, so the days and texts on top stay readable.
    platform::Image& picture = uikit::Plain(uikit::Fill(panel, "MonthPicture", 18), {1, 1, 1, 0.38f});
    calendar.List_rImgBg.push_back(&picture);
    uikit::CloseButton(panel).onClick.AddListener([&calendar] { calendar.OnClickClose(); });

    // The month title between its arrows, and the week row.
    RectTransform& header = uikit::Placed(panel, "Header", {560, 70}, {0, 478}, {-285, 275});
    calendar.List_LZPSelectDate.push_back(
        &uikit::Term(uikit::Fill(header, "Title"), "KEY_DAILY_MONTH_TITLE", 38, colors::kInk, TextAnchor::MiddleCenter, true));
    RectTransform& prev = uikit::Rect(header, "MonthPreview", {0, 0.5f}, {0, 0.5f}, {0, 0}, {64, 64}, {0, 0.5f});
    uikit::IconButton(prev, "btn_blue", "icon_back").onClick.AddListener([&calendar] { calendar.BtnClick_MonthPreview(); });
    RectTransform& next = uikit::Rect(header, "MonthNext", {1, 0.5f}, {1, 0.5f}, {0, 0}, {64, 64}, {1, 0.5f});
    uikit::IconButton(next, "btn_blue", "icon_play").onClick.AddListener([&calendar] { calendar.BtnClick_MonthNext(); });
    RectTransform& week = uikit::Placed(panel, "Week", {kGrid.x, 30}, {0, 420}, {-285, 220});
    daily_parts::WeekRow(week);

    RectTransform& grid = uikit::Placed(panel, "DayContent", kGrid, {0, 195}, {-285, -15});
    daily_parts::DayGrid(grid);
    calendar.TR_DayContent = &grid;
    // The function itself is handed over, so the calendar can make as many cells as a month needs.
    calendar.PRF_ItemDay = &daily_parts::MakeDayCell;

    // The month's clears on the gauge.
    RectTransform& gauge = uikit::Placed(panel, "Gauge", {540, 90}, {0, -70}, {290, 180});
    // The bar is 540 - 40 = 500 wide from the left and spans 14 to 44 in height, so it stays under
    // the labels, which take the top 40 of the 90 units.
    RectTransform& bar = uikit::Rect(gauge, "Slider", {0, 0}, {1, 0}, {0, 14}, {-40, 30}, {0, 0});
    calendar.List_SliderClearCollect.push_back(&daily_parts::MonthGauge(bar, calendar.RTR_SliderTrophyBronze,
                                                           calendar.RTR_SliderTrophySilver, calendar.RTR_SliderTrophyGold));
    calendar.RTR_Slider = &bar;
    calendar.List_lblCollectMonth.push_back(&uikit::Label(uikit::Rect(gauge, "Collect", {0, 1}, {0.5f, 1}, {0, 0}, {0, 40}, {0, 1}),
                                                          "0/0", 28, colors::kInk, TextAnchor::MiddleLeft, true));
    calendar.List_lblLastDay.push_back(&uikit::Label(uikit::Rect(gauge, "LastDay", {1, 1}, {1, 1}, {0, 0}, {80, 40}, {1, 1}),
                                                     "0", 24, colors::kMuted, TextAnchor::MiddleRight, true));

    BuildDayPanel(panel, calendar);
    BuildDayButtons(panel, calendar);
    BuildFooter(panel, calendar, collection);
    // Hides the calendar alone. The leaderboard is a child of the canvas, not of this root, so it
    // can be shown and hidden on its own.
    root.gameObject().SetActive(false);
    // The daily leaderboard panel, over the calendar.
    calendar.UI_RankingDaily = &BuildRanking(canvas, "DailyRankingUi");
    return calendar;
}
