#pragma once
// The Survival drain: hit points every participant loses per second of play,
// by rows of (elapsed play time up to which the row applies, hit points per
// second). Offline the clock stops and the time is owed; owed time (offline
// or paused) is paid as soon as the drain runs again, row by row.

#include <vector>

#include "app/config/BattleConfig.h"

class SurvivalDrain {
public:
    using Row = Config::Battle::Survival::Dot;

    void Start(std::vector<Row> dotRows);
    // One frame of `dt` seconds: the amount every participant loses now. At
    // most one row change per frame; a frame that pays owed time moves the
    // clock by its own dt without charging it.
    float Step(float dt, bool online);
    // Paused time to be paid later: added to what is owed, never replacing it.
    void AddOwed(float seconds);
    void ClearOwed() { dotPausedTime = 0; }

    float dotPausedTime = 0;
    float elapsed = 0;
    size_t rowIndex = 0;

private:
    std::vector<Row> rows;
};
