#pragma once
// Where an experience total stands inside a tier: the tier's row, the stars
// reached in it and the stars it holds. Row i covers the experience from row
// i - 1's absolute_max_exp (0 for the first row) up to its own, exclusive.

#include <string>
#include <vector>

#include "app/tables/TableRows.h"

struct TierProgress {
    int index = -1;     // row of the tier; -1 when the table has no such level
    bool isLast = false;
    int have = 0;       // stars reached inside the tier
    int need = 0;       // stars that make up the tier

    bool found() const { return index >= 0; }
    // have / need as a fraction in floating point, 0 for a tier of no stars.
    float Fraction() const;

    // The progress of `exp` in the row whose level is `tierLevel`.
    static TierProgress For(const std::vector<AppDefine::Table_TierLevelData>& rows, int tierLevel, int exp);
    // The row whose level is `level`, -1 when none.
    static int IndexOfLevel(const std::vector<AppDefine::Table_TierLevelData>& rows, int level);
    // The experience at which row `index` begins (0 for the first row).
    static int StartExp(const std::vector<AppDefine::Table_TierLevelData>& rows, int index);
    // The row's name term translated with its sub-level as {0}.
    static std::string DisplayName(const AppDefine::Table_TierLevelData& row);
    // The tier of `level` named as the tiers screen names it ("Apprentice 1"),
    // its number alone when the table has no such level.
    static std::string NameOfLevel(const std::vector<AppDefine::Table_TierLevelData>& rows, int level);
};
