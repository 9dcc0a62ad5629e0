/*
 * Answers calendar questions from the arguments alone, so nothing is kept between calls. Months
 * are compared as one running number, which turns spans across a year end into plain subtraction.
 * CalendarState hands days of the current month to ResultState and judges the other months itself,
 * and CompleteType builds its mark on the record that FindRecord returns.
 */
#include "ui/challenge/DailyCalendar.h"

#include "app/define/DailyChallengeData.h"
#include "app/define/GameConst.h"
#include "app/util/TimeUtil.h"
#include "platform/core/Format.h"

namespace daily_calendar {

using AppDefine::DailyCompleteType;
using AppDefine::DailyItemState;
using platform::DateTime;

namespace {

int FirstMonth() { return AppDefine::GameConst::MIN_DAILYCHALLENGE_YEAR * 12 + AppDefine::GameConst::MIN_DAILYCHALLENGE_MONTH; }

bool SameMonth(const DateTime& a, const DateTime& b) { return a.Year() == b.Year() && a.Month() == b.Month(); }

}  // namespace

// December 2019 gives 24240 and January 2020 gives 24241, so neighbouring months differ by 1 even
// across a year end.
int MonthNumber(const DateTime& date) { return date.Year() * 12 + date.Month(); }

bool IsPlayableMonth(const DateTime& month, const DateTime& today) {
    const int d = MonthNumber(month);
    // A month after today's gives a negative difference and passes the age test, so CalendarState
    // sorts later months out before it asks.
    return MonthNumber(today) - d < AppDefine::GameConst::MAX_DAILYCHALLENGE_ACTIVATE_MONTH && d >= FirstMonth();
}

int MonthGrid::DayOfCell(int cell) const {
    // With firstCell 3 and 30 days, cell 3 shows day 1 and cell 32 shows day 30, while cells 2 and
    // 33 give 0.
    const int day = cell - firstCell + 1;
    return cell < firstCell || day > days ? 0 : day;
}

MonthGrid GridOf(int year, int month) {
    MonthGrid grid;
    grid.firstCell = static_cast<int>(DateTime(year, month, 1).DayOfWeek());
    grid.days = DateTime::DaysInMonth(year, month);
    return grid;
}

DailyItemState CalendarState(const DateTime& day, const DateTime& today, int futureDays) {
    if (SameMonth(day, today)) return ResultState(day, today, futureDays);
    // Subtracting days of the month works within one month, so here the distance is counted in
    // whole days. With today January 30 and futureDays 3, February 2 is 3 days away and still
    // RV_PLAYABLE.
    if (MonthNumber(day) > MonthNumber(today))
        return DateTime::DaysBetween(today, day) > futureDays ? DailyItemState::NON_PLAYABLE : DailyItemState::RV_PLAYABLE;
    return IsPlayableMonth(day, today) ? DailyItemState::PLAYABLE : DailyItemState::NON_PLAYABLE;
}

DailyItemState ResultState(const DateTime& day, const DateTime& today, int futureDays) {
    if (!SameMonth(day, today)) return DailyItemState::PLAYABLE;
    if (day.Day() == today.Day()) return DailyItemState::TODAY;
    if (day.Day() < today.Day()) return DailyItemState::PLAYABLE;
    return day.Day() - today.Day() > futureDays ? DailyItemState::NON_PLAYABLE : DailyItemState::RV_PLAYABLE;
}

const AppDefine::DailyChallengeData* FindRecord(const Records& records, const DateTime& day) {
    // The first match wins. The pointer refers into `records`, so it holds until that vector is
    // changed or destroyed.
    for (const auto& record : records)
        if (DateTimeExtension::IsSameYMD(record.Challenge_Date, day)) return &record;
    return nullptr;
}

DailyCompleteType CompleteType(const Records& records, const DateTime& day) {
    const AppDefine::DailyChallengeData* record = FindRecord(records, day);
    if (!record) return DailyCompleteType::NONE;
    return record->IsClearOnTargetDay ? DailyCompleteType::COMPLETE_TARGET_DAY : DailyCompleteType::COMPLETE;
}

int ClearsInMonth(const Records& records, int year, int month) {
    int count = 0;
    for (const auto& record : records)
        if (record.Challenge_Date.Year() == year && record.Challenge_Date.Month() == month) ++count;
    return count;
}

bool CanShowNextMonth(const DateTime& shown, const DateTime& today, int futureDays) {
    // The 1st of the next month must be within reach. On the 29th of a 31-day month 2 days are
    // left, which passes with futureDays 3 but not with 2.
    if (SameMonth(shown, today)) return DateTime::DaysInMonth(today.Year(), today.Month()) - today.Day() < futureDays;
    return MonthNumber(shown) < MonthNumber(today);
}

std::string ReminderKey(const DateTime& now) {
    return platform::Format("{0}_{1}{2}{3}", "DAILY_CLOSED", now.Year(), now.Month(), now.Day());
}

Trophy TrophyFor(int clears, int days) {
    // The highest trophy is tested first, because a full month meets the lower thresholds too: 28
    // clears of 28 days give Gold, 27 give Silver.
    if (clears >= days) return Trophy::Gold;
    if (clears >= kSilverClears) return Trophy::Silver;
    if (clears >= kBronzeClears) return Trophy::Bronze;
    return Trophy::None;
}

std::string CountText(int count, int days) { return platform::Format("{0}/{1}", count, days); }

}  // namespace daily_calendar
