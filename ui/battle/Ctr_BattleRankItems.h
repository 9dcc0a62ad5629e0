#pragma once
// The rows of the battle boards: a weekly row (rank, name, points, the
// honour reward of its rank, the grade badge of its points), an honour row
// (rank, tier icon, name, honour total), a row of the previous week's final
// board and a podium place of the season result. Names are other players'
// text and are shown as typed, never read as markup.

#include <vector>

#include "app/define/RankingItemData.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

class Ctr_BattleWeeklyRankItem : public platform::Component {
public:
    platform::GameObject* Obj_MyRank = nullptr;
    platform::GameObject* Obj_imgRank1 = nullptr;
    platform::GameObject* Obj_imgRank2 = nullptr;
    platform::GameObject* Obj_imgRank3 = nullptr;
    platform::GameObject* Obj_imgRankOther = nullptr;
    platform::Text* Txt_rank = nullptr;
    platform::Text* Txt_Name = nullptr;
    platform::Text* Txt_value = nullptr;
    platform::Text* Txt_reward = nullptr;
    std::vector<platform::GameObject*> listGrades;  // the badge of grade k at k - 1

    void RefreshUi(AppDefine::RankingItemData& row);
    void RefreshRankUI(int rank);
};

class Ctr_BattleHonorRankItem : public platform::Component {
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

    void RefreshUi(AppDefine::RankingItemData& row);
    void RefreshRankUI(int rank);
};

class Ctr_BattlePrevWeeklyRankItem : public platform::Component {
public:
    platform::GameObject* Obj_MyRank = nullptr;
    platform::GameObject* Obj_imgRank1 = nullptr;
    platform::GameObject* Obj_imgRank2 = nullptr;
    platform::GameObject* Obj_imgRank3 = nullptr;
    platform::GameObject* Obj_imgRankOther = nullptr;
    platform::Text* Txt_rank = nullptr;
    platform::Text* Txt_Name = nullptr;
    platform::Text* Txt_value = nullptr;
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
