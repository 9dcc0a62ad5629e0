/*
 * Turns frame time into the hit points to take, charging by the current row and paying owed time
 * ahead of the frame's own.
 */
#include "battle/SurvivalDrain.h"

#include <algorithm>
#include <cmath>

void SurvivalDrain::Start(std::vector<Row> dotRows) {
    rows = std::move(dotRows);
    rowIndex = 0;
    elapsed = 0;
}

void SurvivalDrain::AddOwed(float seconds) {
    if (std::isfinite(seconds) && seconds > 0) dotPausedTime += seconds;
}

float SurvivalDrain::Step(float dt, bool online) {
    if (!online) {
        dotPausedTime += dt;
        return 0;
    }
    if (rows.empty()) return 0;
    elapsed += dt;
    if (rowIndex + 1 < rows.size() && elapsed > rows[rowIndex].sec) ++rowIndex;
    const Row& row = rows[rowIndex];
    if (dotPausedTime <= 0) return dt * row.dmg;

    const bool lastRow = rowIndex + 1 >= rows.size();
    if (!lastRow) {
        const float left = std::max(0.0f, row.sec - elapsed);
        // With sec 10, dmg 2, elapsed 8 and 5 s owed, this frame charges 4, leaves 3 s owed and
        // puts the clock at 10, so the next frame steps to the following row.
        if (dotPausedTime > left) {
            elapsed += left;
            dotPausedTime -= left;
            return left * row.dmg;
        }
    }
    elapsed += dotPausedTime;
    const float amount = dotPausedTime * row.dmg;
    dotPausedTime = 0;
    return amount;
}
