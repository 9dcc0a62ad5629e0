#pragma once
// One row of a classic leaderboard panel: medal or plain background by rank,
// the name as plain text (names come from other players, so markup is never
// interpreted), the tier icon and the value in the tab's format.

#include "app/define/RankingItemData.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

class Ctr_RankItem : public platform::Component {
public:
    platform::GameObject* Obj_MyRank = nullptr;
    platform::GameObject* Obj_imgRank1 = nullptr;
    platform::GameObject* Obj_imgRank2 = nullptr;
    platform::GameObject* Obj_imgRank3 = nullptr;
    platform::GameObject* Obj_imgRankOther = nullptr;
    platform::Text* Txt_rank = nullptr;
    platform::Text* Txt_Name = nullptr;
    platform::Text* Txt_value = nullptr;
    platform::Image* RI_tier = nullptr;
    int rankValue = 0;

    void RefreshUi(AppDefine::RankingItemData& row);
    void RefreshScoreUi(AppDefine::RankingItemData& row);
    void RefreshTimeUi(AppDefine::RankingItemData& row);
    void RefreshStreakUi(AppDefine::RankingItemData& row);
};
