/*
 * Draws one month cell of the trophy collection and hands a tap on it back to the owning screen,
 * which redraws the cells when the month differs from the selected one.
 */
#include "ui/challenge/Ctr_DailyCollectionItem.h"

#include "app/audio/AudioMgr.h"
#include "platform/ui/LocalizedText.h"
#include "ui/ScreenUtil.h"
#include "ui/challenge/Ctr_DailyCollectionUi.h"
#include "ui/challenge/DailyCalendar.h"

using daily_calendar::Trophy;
using screens::SetActive;

void Ctr_DailyCollectionItem::RefreshUi(int monthIdx, int collect, int dayCount, bool select) {
    // monthIdx counts from 0 while MonthNum counts from 1, so index 4 is stored as month 5, the
    // form ChangeMonthSelect compares.
    MonthNum = monthIdx + 1;
    // The modulo keeps an index past 11 inside the table.
    const char* term = Key_Month[static_cast<size_t>(monthIdx) % Key_Month.size()];
    if (LPZ_Month) LPZ_Month->SetTerm(term);
    if (LPZ_MonthSelect) LPZ_MonthSelect->SetTerm(term);
    SetActive(Obj_Select, select);
    const Trophy trophy = daily_calendar::TrophyFor(collect, dayCount);
    SetActive(Obj_NoTrophy, trophy == Trophy::None);
    SetActive(Obj_BronzeTrophy, trophy == Trophy::Bronze);
    SetActive(Obj_SilverTrophy, trophy == Trophy::Silver);
    SetActive(Obj_GoldTrophy, trophy == Trophy::Gold);
    SetActive(Obj_Ptc, trophy != Trophy::None);
}

void Ctr_DailyCollectionItem::BtnClick_Month() {
    AudioMgr::Instance().PlayClickSFX();
    if (CtrCollection) CtrCollection->ChangeMonthSelect(MonthNum);
}
