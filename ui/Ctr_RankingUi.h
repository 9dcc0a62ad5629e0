#pragma once
// The leaderboard panel of one classic category: tabs for best score, best
// time and longest win streak, each with ranks 1 to 20 and the player's own
// rank and value below. Each showing sends the queued classic records first
// (joining an upload walk already running), then reads the three boards;
// offline or signed out it shows the boards kept on the device.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/define/AppDataMgrTypes.h"
#include "app/define/RankingData.h"
#include "platform/scene/Component.h"
#include "ui/challenge/IRankingUi.h"

namespace platform {
class GameObject;
class ScrollRect;
class Text;
class Toggle;
class Transform;
}  // namespace platform

class Ctr_RankItem;

class Ctr_RankingUi : public platform::Component, public IRankingUi {
public:
    using Rank_GroupID = AppDataMgrTypes::Rank_GroupID;
    using Rank_CategoryID = AppDataMgrTypes::Rank_CategoryID;
    using SortingDirection = AppDataMgrTypes::SortingDirection;

    Rank_CategoryID NowCaterogy = Rank_CategoryID::level_challenge;
    platform::GameObject* Obj_TitleLevel = nullptr;
    platform::GameObject* Obj_TitleDaily = nullptr;
    platform::GameObject* Obj_TitleWinning = nullptr;
    platform::Toggle* Toggle_Score = nullptr;
    platform::Toggle* Toggle_Time = nullptr;
    platform::Toggle* Toggle_Streak = nullptr;
    platform::GameObject* Obj_PageScore = nullptr;
    platform::GameObject* Obj_PageTime = nullptr;
    platform::GameObject* Obj_PageStreak = nullptr;
    platform::ScrollRect* Scroll_Score = nullptr;
    platform::ScrollRect* Scroll_Time = nullptr;
    platform::ScrollRect* Scroll_Streak = nullptr;
    platform::Text* Txt_MyScoreRank = nullptr;
    platform::Text* Txt_MyScoreValue = nullptr;
    platform::Text* Txt_MyTimeRank = nullptr;
    platform::Text* Txt_MyTimeValue = nullptr;
    platform::Text* Txt_MyStreakRank = nullptr;
    platform::Text* Txt_MyStreakValue = nullptr;
    platform::Transform* Pool_ItemRank = nullptr;
    std::function<Ctr_RankItem&(platform::Transform& parent)> Prefab_ItemRank;
    bool isStart = false;
    Rank_GroupID NowTab = Rank_GroupID::score;
    AppDefine::RankCategoryData* categoryRankingData = nullptr;
    bool isInitialize = false;
    std::string appEvt_menumovePrefix;
    bool isUpdateScore = false, isUpdateTime = false, isUpdateStreak = false;

    // IRankingUi
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void Initialize(Rank_CategoryID categoryID, AppDefine::RankCategoryData& rankingData,
                    const std::string& menuMovePrefix) override;

    void InitView();
    void ChangeTab_Score(bool on);
    void ChangeTab_Time(bool on);
    void ChangeTab_Streak(bool on);
    void RefreshTab(Rank_GroupID tab);
    void RefreshRank(Rank_GroupID tab);
    void FillList(Rank_GroupID tab);
    void OnClickClose();

    // Texts of the panel.
    static std::string ValueText(Rank_GroupID tab, int value);
    static std::string OwnRankText(int rank);
    static std::string OwnValueText(Rank_GroupID tab, int value);
    static SortingDirection DirectionOf(Rank_GroupID tab);
    // Puts a list reply into `board`: false (board unchanged) without rows.
    // The own row keeps the better of the server's and the cached value while
    // the cached own rank is not 0.
    static bool ApplyRanks(AppDefine::RankGroupData& board, const nlohmann::json& value, SortingDirection direction,
                           const std::string& ownId, const std::string& vexaUserId);

    // The rows of a tab's list, in order (tests read what is shown).
    std::vector<Ctr_RankItem*> ShownRows(Rank_GroupID tab) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    AppDefine::RankGroupData* BoardOf(Rank_GroupID tab) const;
    bool& FlagOf(Rank_GroupID tab);
    platform::ScrollRect* ScrollOf(Rank_GroupID tab) const;
    platform::Task RefreshTask(Rank_GroupID tab);
    void Report(Rank_GroupID tab, bool ok);
};
