/*
 * Converts an experience total into progress within one tier, working from the table of tiers. For
 * finds the row by level, then measures from the end of the row before it.
 */
#include "ui/battle/TierProgress.h"

#include "ui/HudText.h"

float TierProgress::Fraction() const {
    // Also keeps a result without a row, whose need is 0, from dividing by zero.
    if (need <= 0) return 0.0f;
    return static_cast<float>(have) / static_cast<float>(need);
}

int TierProgress::IndexOfLevel(const std::vector<AppDefine::Table_TierLevelData>& rows, int level) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].level == level) return static_cast<int>(i);
    return -1;
}

int TierProgress::StartExp(const std::vector<AppDefine::Table_TierLevelData>& rows, int index) {
    // An index equal to the row count is accepted and gives the end of the last row.
    if (index <= 0 || index > static_cast<int>(rows.size())) return 0;
    return rows[static_cast<size_t>(index - 1)].absolute_max_exp;
}

TierProgress TierProgress::For(const std::vector<AppDefine::Table_TierLevelData>& rows, int tierLevel, int exp) {
    TierProgress progress;
    progress.index = IndexOfLevel(rows, tierLevel);
    if (!progress.found()) return progress;
    const auto& row = rows[static_cast<size_t>(progress.index)];
    const int start = StartExp(rows, progress.index);
    progress.isLast = progress.index + 1 == static_cast<int>(rows.size());
    // With rows ending at 10 and 25, an exp of 18 in the second gives have 8 and need 15. Nothing
    // is clamped: an exp before the row makes have negative, and one past its end makes it larger
    // than need.
    progress.have = exp - start;
    progress.need = row.absolute_max_exp - start;
    return progress;
}

std::string TierProgress::DisplayName(const AppDefine::Table_TierLevelData& row) {
    return HudText::TranslateWithNumber(row.name, row.sub_level);
}

std::string TierProgress::NameOfLevel(const std::vector<AppDefine::Table_TierLevelData>& rows, int level) {
    const int index = IndexOfLevel(rows, level);
    if (index < 0) return std::to_string(level);
    return DisplayName(rows[static_cast<size_t>(index)]);
}
