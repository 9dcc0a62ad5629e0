#pragma once
// Layout parts the calendar and the daily result share: the day cell, the
// week row, the day grid and the month gauge with its trophy marks.

#include "platform/core/Math.h"

namespace platform {
class RectTransform;
class Slider;
class Transform;
}  // namespace platform

class Ctr_DailyChallengeItemDay;

namespace daily_parts {

inline constexpr platform::Vector2 kCell{76, 64};
inline constexpr platform::Vector2 kCellGap{6, 6};
inline constexpr platform::Vector2 kGrid{7 * kCell.x + 6 * kCellGap.x, 6 * kCell.y + 5 * kCellGap.y};

Ctr_DailyChallengeItemDay& MakeDayCell(platform::Transform& parent);
// The week's initials over the grid's columns, Sunday first.
void WeekRow(platform::RectTransform& row);
// Lays the rectangle's children out as the 7-column grid of day cells.
platform::RectTransform& DayGrid(platform::RectTransform& rect);
// A gauge of the month's clears with the trophy marks, placed by the screen.
platform::Slider& MonthGauge(platform::RectTransform& rect, platform::RectTransform*& bronze,
                             platform::RectTransform*& silver, platform::RectTransform*& gold);

}  // namespace daily_parts
