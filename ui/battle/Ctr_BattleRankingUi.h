#pragma once
// The battle leaderboards of the current season: a weekly tab (ranks 1 to 50
// with each rank's honour reward and grade badge) and an honour tab (ranks
// 1 to 50 of the honour totals), the player's medals, the season period and a
// live countdown to its end, and the player's own rank and value under each
// list. Every showing initialises the screen; its hosts (the lobby, the
// battle result screen) only hand it its board.
//
// When the season runs out while it is shown, the weekly list is cleared and
// reloaded until the server answers with the new week: after 1 s, then
// doubling up to every 30 s; hiding the screen stops the reload.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/define/AppDataMgrTypes.h"
#include "app/define/BattleRankingData.h"
#include "app/ui/IPopupInterface.h"
#include "platform/core/DateTime.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class ScrollRect;
class Text;
class Toggle;
class Transform;
}  // namespace platform

class Ctr_BattleWeeklyRankItem;
class Ctr_BattleHonorRankItem;

class Ctr_BattleRankingUi : public platform::Component, public IPopupInterface {
public:
    using Rank_GroupID = AppDataMgrTypes::Rank_GroupID;
    using Rank_CategoryID = AppDataMgrTypes::Rank_CategoryID;

    static constexpr float kReloadFirstSeconds = 1;
    static constexpr float kReloadMaxSeconds = 30;

    Ctr_BattleRankingUi();
    ~Ctr_BattleRankingUi() override;

    // ---- widgets ----
    Rank_CategoryID NowCaterogy = Rank_CategoryID::battle;
    platform::Toggle* Toggle_Weekly = nullptr;
    platform::Toggle* Toggle_Honor = nullptr;
    platform::GameObject* Obj_PageWeekly = nullptr;
    platform::GameObject* Obj_PageHonor = nullptr;
    platform::ScrollRect* Scroll_Weekly = nullptr;
    platform::ScrollRect* Scroll_Honor = nullptr;
    platform::Text* Txt_MyWeeklyRank = nullptr;
    platform::Text* Txt_MyWeeklyValue = nullptr;
    platform::Text* Txt_MyWeeklyReward = nullptr;
    platform::Text* Txt_WeeklyPeriod = nullptr;
    platform::Text* Txt_WeeklyEnd = nullptr;
    platform::Text* Txt_MyHonorRank = nullptr;
    platform::Text* Txt_MyHonorValue = nullptr;
    platform::Text* Txt_EarnPlatinum = nullptr;
    platform::Text* Txt_EarnGold = nullptr;
    platform::Text* Txt_EarnSilver = nullptr;
    platform::Text* Txt_EarnBronze = nullptr;
    platform::Transform* Pool_Weekly = nullptr;
    platform::Transform* Pool_Honor = nullptr;
    std::function<Ctr_BattleWeeklyRankItem&(platform::Transform& parent)> Prefab_Weekly;
    std::function<Ctr_BattleHonorRankItem&(platform::Transform& parent)> Prefab_Honor;

    // ---- state ----
    bool isStart = false;
    Rank_GroupID NowTab = Rank_GroupID::battle_weekly;
    std::string dtPrevWeekEnd;
    AppDefine::BattleRankCategoryData* categoryRankingData = nullptr;
    bool isInitialize = false;
    platform::DateTime dtLocalSeasonStart, dtLocalSeasonEnd;
    std::string appEvt_menumovePrefix;
    bool isUpdateWeekly = false, isUpdateHonor = false;
    float reloadDelay = kReloadFirstSeconds;  // the next delayed weekly reload

    void Initialize(Rank_CategoryID categoryID, AppDefine::BattleRankCategoryData& rankingData,
                    const std::string& menuMovePrefix);
    void InitView();
    void ChangeTab_Weekly(bool on);
    void ChangeTab_Honor(bool on);
    void OnClickOK();
    void ClosePopup() override;

    // Texts.
    // "{0} : <color='#8fea00'>{1:00}:{2:00}:{3:00}</color>", hours not wrapped at 24.
    static std::string CountdownText(const std::string& label, int64_t remainSeconds);
    // "{0} : <color='#8fea00'>{1}~{2}</color>" with MM/dd (MM/dd hh:mm in developer mode).
    static std::string PeriodText(const std::string& label, const platform::DateTime& start,
                                  const platform::DateTime& end, bool devMode);
    static std::string PointsText(int value);      // "{0:0,0}": 5 -> 05, 1234 -> 1,234
    static std::string OwnHonorRankText(int rank); // "--" for 0, "50+" above 50
    static std::string OwnHonorValueText(int value);

    // What the lists show, in order (tests read them).
    std::vector<Ctr_BattleWeeklyRankItem*> WeeklyRows() const;
    std::vector<Ctr_BattleHonorRankItem*> HonorRows() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void RefreshTab();
    void RefreshWeekly();
    void RefreshHonor();
    void FillWeekly();
    void FillHonor();
    void ClearWeeklyList();
    void ScheduleWeeklyReload();
    platform::Task DoCountdown();
    platform::Task DoDelayedWeeklyReload(float seconds);
    platform::Task DoWaitForSeason();

    platform::TaskHandle countdownTask, reloadTask, waitTask;
    std::shared_ptr<bool> alive;  // answers that come after the screen is gone are dropped
};
