#pragma once
// The daily challenge's calendar rules, shared by the calendar, the daily
// result and the collection: which months may be played, the state of each
// day cell, the clear records of a day or a month, and the trophy a month's
// clears earn. Dates compare by year, month and day only; "today" is the
// device's local date, passed in.

#include <optional>
#include <string>
#include <vector>

#include "app/define/AppDefineEnums.h"
#include "platform/core/DateTime.h"

namespace AppDefine {
struct DailyChallengeData;
}

namespace daily_calendar {

inline constexpr int kCells = 42;          // 6 weeks of 7 days
inline constexpr int kBronzeClears = 10;   // a month's trophies
inline constexpr int kSilverClears = 20;

using Records = std::vector<AppDefine::DailyChallengeData>;

// year x 12 + month.
int MonthNumber(const platform::DateTime& date);
// The current month and the one before it, from January 2017 on.
bool IsPlayableMonth(const platform::DateTime& month, const platform::DateTime& today);

// The grid of a month: the cell of its 1st (Sunday 0) and its days.
struct MonthGrid {
    int firstCell = 0;
    int days = 0;
    // The day a cell shows, or 0 outside the month.
    int DayOfCell(int cell) const;
};
MonthGrid GridOf(int year, int month);

// A day's cell state on the calendar (`futureDays`: how far ahead an ad may open a day).
AppDefine::DailyItemState CalendarState(const platform::DateTime& day, const platform::DateTime& today, int futureDays);
// The same on the daily result: days of other months are all playable.
AppDefine::DailyItemState ResultState(const platform::DateTime& day, const platform::DateTime& today, int futureDays);

// The clear record of a day, if any, and its mark.
const AppDefine::DailyChallengeData* FindRecord(const Records& records, const platform::DateTime& day);
AppDefine::DailyCompleteType CompleteType(const Records& records, const platform::DateTime& day);
int ClearsInMonth(const Records& records, int year, int month);

// Whether the next month may be shown from `shown`.
bool CanShowNextMonth(const platform::DateTime& shown, const platform::DateTime& today, int futureDays);

// The key-value preference that marks a day's end-of-month reminder as tried:
// "DAILY_CLOSED_{year}{month}{day}" without zero padding (only the last seven
// days of a month use it, whose two-digit days keep the keys apart).
std::string ReminderKey(const platform::DateTime& now);

// The month trophy for a count of clears; none below bronze.
enum class Trophy { None, Bronze, Silver, Gold };
Trophy TrophyFor(int clears, int days);

// "{0}/{1}".
std::string CountText(int count, int days);

}  // namespace daily_calendar
