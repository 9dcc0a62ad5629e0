/*
 * Shows a year's months with their trophies and details the selected month from the user's
 * daily-challenge records. Start fills the portrait and landscape lists once, and later showings
 * only reset the selection to today. Year buttons and month taps change Select_Year and
 * Select_Month, then call RefreshUi, which recounts the clears and redraws everything from those
 * two fields. The lists must be filled before the first refresh, because RefreshUi skips months
 * that have no item.
 */
#include "ui/challenge/Ctr_DailyCollectionUi.h"

#include <string>

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "platform/ui/RectTransform.h"
#include "app/define/GameConst.h"
#include "platform/core/DateTime.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Manager.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "ui/ScreenUtil.h"
#include "ui/challenge/Ctr_DailyCollectionItem.h"
#include "ui/challenge/DailyCalendar.h"

using platform::DateTime;
using screens::SetActiveAll;
namespace calendar = daily_calendar;

namespace {

// Invoke and CancelInvoke must use this same key, or hiding the screen would leave the first
// scroll pending.
constexpr const char* kScrollTimer = "SetScrollPos";

// Scrolls a list to the top (1) or the bottom (0): at once when the list is
// hidden, over kScrollTime when it shows and is elsewhere.
void ScrollTo(platform::ScrollRect* scroll, float position) {
    if (!scroll) return;
    // An earlier scroll still running would keep pulling the list toward its old target, so it is
    // stopped before either branch.
    platform::tween::KillAll(scroll);
    if (!scroll->gameObject().activeInHierarchy()) {
        scroll->SetVerticalNormalizedPosition(position);
        return;
    }
    if (scroll->verticalNormalizedPosition() != position)
        platform::tween::VerticalNormalizedPos(*scroll, position, Ctr_DailyCollectionUi::kScrollTime);
}

std::string TrophyName(const char* name) {
    return platform::Localization::Instance().GetTranslation(std::string("KEY_DAILY_TROPHY_") + name);
}

}  // namespace

// Reuses the items already under the content and makes the rest, so a scene holding 5 of them gets
// 7 more. Items are appended in month order, which RefreshUi relies on when it indexes by month -
// 1. Nothing clears the vector, so this may run only once per list. A list without a scroll,
// content or maker stays empty.
void Ctr_DailyCollectionUi::FillList(platform::ScrollRect* scroll,
                                     const std::function<Ctr_DailyCollectionItem&(platform::Transform&)>& make,
                                     std::vector<Ctr_DailyCollectionItem*>& items, Ctr_DailyCollectionUi& owner) {
    if (!scroll || !scroll->content || !make) return;
    platform::Transform& content = *scroll->content;
    for (int i = 0; i < 12; ++i) {
        Ctr_DailyCollectionItem* item = nullptr;
        if (i < content.childCount()) item = content.GetChild(i).gameObject().GetComponent<Ctr_DailyCollectionItem>();
        if (!item) item = &make(content);
        item->CtrCollection = &owner;
        items.push_back(item);
    }
}

void Ctr_DailyCollectionUi::Start() {
    FillList(Scroll_Collection, PRF_Item, List_CollectionItem, *this);
    FillList(Scroll_Collection_Landscape, PRF_Item_Landscape, List_CollectionItem_Landscape, *this);
    InitView();
    // InitView has already scrolled once; this repeats it after kFirstScrollDelay, using whichever
    // month is selected by then.
    Invoke(kScrollTimer, [this] { SetScrollPos(); }, kFirstScrollDelay);
    isStart = true;
}

// Before Start has filled the lists there is nothing to draw, so isStart holds the refresh back
// until then.
void Ctr_DailyCollectionUi::OnEnable() {
    if (isStart) InitView();
}

void Ctr_DailyCollectionUi::OnDisable() { CancelInvoke(kScrollTimer); }

// The object is only hidden, so its items survive and the next OnEnable starts again from today.
void Ctr_DailyCollectionUi::OnClickClose() { gameObject().SetActive(false); }

int Ctr_DailyCollectionUi::GetCollectCount_YearMonth(int year, int month) {
    return calendar::ClearsInMonth(AppDataMgr::Instance().Data_User.Data_DailyChallenge, year, month);
}

void Ctr_DailyCollectionUi::InitView() {
    const DateTime today = DateTime::Today();
    Select_Year = today.Year();
    Select_Month = today.Month();
    RefreshUi();
}

void Ctr_DailyCollectionUi::RefreshUi() {
    screens::SetTextAll(List_lblSelectYear, std::to_string(Select_Year));
    for (int month = 1; month <= 12; ++month) {
        const int clears = GetCollectCount_YearMonth(Select_Year, month);
        const int days = DateTime::DaysInMonth(Select_Year, month);
        // Both orientations get the same values, so switching between them needs no refresh.
        for (auto* list : {&List_CollectionItem, &List_CollectionItem_Landscape})
            if (static_cast<size_t>(month - 1) < list->size())
                (*list)[static_cast<size_t>(month - 1)]->RefreshUi(month - 1, clears, days, month == Select_Month);
    }
    SetScrollPos();

    const int total = DateTime::DaysInMonth(Select_Year, Select_Month);
    const int clears = GetCollectCount_YearMonth(Select_Year, Select_Month);
    screens::SetParametersAll(List_LZPDate, {{"YEAR", std::to_string(Select_Year)},
                                             {"MONTH", platform::Localization::Instance().GetTranslation(
                                                           "KEY_MONTH_" + std::to_string(Select_Month))}});
    screens::SetParametersAll(List_LZPNowCollect, {{"TOTAL_COUNT", std::to_string(total)}, {"COUNT", std::to_string(clears)}});
    // Every state is switched off first, so the branches below only turn on what applies and no
    // trophy from the previous month remains.
    SetActiveAll(List_TextCompleteCollect, false);
    for (auto* list : {&List_ObjNoTrophy, &List_ObjBronzeTrophy, &List_ObjSilverTrophy, &List_ObjGoldTrophy, &List_PtcTrophy})
        SetActiveAll(*list, false);
    // Gold depends on the month's length rather than a fixed count: 28 clears complete a 28-day
    // February but leave 3 to go in a 31-day month. This test comes first, so the remaining counts
    // below are always above zero.
    if (clears >= total) {
        SetActiveAll(List_TextLeftCollect, false);
        SetActiveAll(List_TextCompleteCollect, true);  // a complete month says so
        SetActiveAll(List_ObjGoldTrophy, true);
        SetActiveAll(List_PtcTrophy, true);
        return;
    }
    SetActiveAll(List_TextLeftCollect, true);
    // The trophy shown is the one already earned, while the text names the next one. Reaching
    // exactly kBronzeClears therefore shows bronze and counts toward silver.
    if (clears < calendar::kBronzeClears) {
        screens::SetParametersAll(List_LZPLeftCollect, {{"TARGET_TROPHY", TrophyName("BRONZE")},
                                                        {"COUNT", std::to_string(calendar::kBronzeClears - clears)}});
        SetActiveAll(List_ObjNoTrophy, true);
    } else if (clears < calendar::kSilverClears) {
        screens::SetParametersAll(List_LZPLeftCollect, {{"TARGET_TROPHY", TrophyName("SILVER")},
                                                        {"COUNT", std::to_string(calendar::kSilverClears - clears)}});
        SetActiveAll(List_ObjBronzeTrophy, true);
    } else {
        screens::SetParametersAll(List_LZPLeftCollect,
                                  {{"TARGET_TROPHY", TrophyName("GOLD")}, {"COUNT", std::to_string(total - clears)}});
        SetActiveAll(List_ObjSilverTrophy, true);
    }
}

void Ctr_DailyCollectionUi::SetScrollPos() {
    // The lists switch ends at different months: July sends portrait to the bottom but leaves
    // landscape at the top, and September sends both down.
    ScrollTo(Scroll_Collection, Select_Month <= 6 ? 1.0f : 0.0f);
    ScrollTo(Scroll_Collection_Landscape, Select_Month <= 8 ? 1.0f : 0.0f);
}

void Ctr_DailyCollectionUi::BtnClick_YearPreview() {
    if (Select_Year <= AppDefine::GameConst::MIN_DAILYCHALLENGE_YEAR) return;
    AudioMgr::Instance().PlayClickSFX();
    --Select_Year;
    Select_Month = 1;
    RefreshUi();
}

void Ctr_DailyCollectionUi::BtnClick_YearNext() {
    const DateTime today = DateTime::Today();
    if (Select_Year >= today.Year()) return;
    AudioMgr::Instance().PlayClickSFX();
    ++Select_Year;
    // Entering the current year selects the current month, other years select January. In May
    // 2024, stepping from 2023 lands on May, while stepping from 2022 lands on January 2023.
    Select_Month = Select_Year == today.Year() ? today.Month() : 1;
    RefreshUi();
}

void Ctr_DailyCollectionUi::ChangeMonthSelect(int month) {
    // Tapping the selected month again changes nothing, so the redraw is skipped.
    if (month == Select_Month) return;
    Select_Month = month;
    RefreshUi();
}
