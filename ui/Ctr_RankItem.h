#pragma once
// One row of a classic leaderboard panel: medal or plain background by rank,
// the name as plain text (names come from other players, so markup is never
// interpreted), the tier icon and the value in the tab's format.

#include "app/define/RankingItemData.h"
#include "platform/scene/Component.h"
#include "ui/RankRow.h"

namespace platform {
class Image;
}  // namespace platform

class Ctr_RankItem : public platform::Component, public RankRowParts {
public:
    platform::Image* RI_tier = nullptr;
    int rankValue = 0;

    void RefreshUi(AppDefine::RankingItemData& row);
    void RefreshScoreUi(AppDefine::RankingItemData& row);
    void RefreshTimeUi(AppDefine::RankingItemData& row);
    void RefreshStreakUi(AppDefine::RankingItemData& row);
};
