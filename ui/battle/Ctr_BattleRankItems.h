#pragma once
// The rows of the battle boards: a weekly row (rank, name, points, the
// honour reward of its rank, the grade badge of its points), an honour row
// (rank, tier icon, name, honour total), a row of the previous week's final
// board and a podium place of the season result. Names are other players'
// text and are shown as typed, never read as markup.

#include <vector>

#include "app/define/RankingItemData.h"
#include "platform/scene/Component.h"
#include "ui/RankRow.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

class Ctr_BattleWeeklyRankItem : public platform::Component, public RankRowParts {
public:
    platform::Text* Txt_reward = nullptr;
    std::vector<platform::GameObject*> listGrades;  // the badge of grade k at k - 1

    void RefreshUi(AppDefine::RankingItemData& row);
    void RefreshRankUI(int rank);
};

class Ctr_BattleHonorRankItem : public platform::Component, public RankRowParts {
public:
    platform::Image* RI_tier = nullptr;

    void RefreshUi(AppDefine::RankingItemData& row);
    void RefreshRankUI(int rank);
};

class Ctr_BattlePrevWeeklyRankItem : public platform::Component, public RankRowParts {
public:
    platform::Text* Txt_reward = nullptr;
    platform::Image* RI_tier = nullptr;

    void RefreshUi(AppDefine::RankingItemData& row);
    void RefreshRankUI(int rank);
};

class Ctr_BattleSeasonResultTop3 : public platform::Component {
public:
    platform::Image* rawTier = nullptr;
    platform::Text* txtName = nullptr;
    platform::Text* txtScore = nullptr;

    void RefreshUI(AppDefine::RankingItemData& rankData);
    void Clear();
};
