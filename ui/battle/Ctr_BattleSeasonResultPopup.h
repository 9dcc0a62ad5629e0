#pragma once
// The previous season's final weekly ranking, shown once its season is over:
// the period, the top three on a podium and in the list of ranks 1 to 50, the
// player's own final rank, points and honour reward. Opened by season end it
// grants the season reward (a medal of the grade the points reached, honour
// points for the rank) from the player's real rank and points as soon as the
// board and the player's own entry have arrived, and refuses to close until
// the request has answered. A request that fails (or does not answer in
// time) leaves the reward pending and the popup closable; the next run asks
// again. The reward of a season is granted at most once.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/define/RankGroupData.h"
#include "platform/core/DateTime.h"
#include "platform/scene/Component.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class ScrollRect;
class Text;
class Transform;
}  // namespace platform

class Ctr_BattleSeasonResultTop3;
class Ctr_BattlePrevWeeklyRankItem;

class Ctr_BattleSeasonResultPopup : public platform::Component, public IBattleSeasonResultPopup {
public:
    // A request without an answer after this long counts as failed: two board
    // requests of the web queue's 30 s each, and a margin.
    static constexpr float kRequestTimeoutSeconds = 70;

    Ctr_BattleSeasonResultPopup();
    ~Ctr_BattleSeasonResultPopup() override;

    // ---- widgets ----
    platform::ScrollRect* Scroll_Rank = nullptr;
    platform::Text* Txt_MyWeeklyRank = nullptr;
    platform::Text* Txt_MyWeeklyValue = nullptr;
    platform::Text* Txt_MyWeeklyReward = nullptr;
    platform::Text* Txt_WeeklyPeriod = nullptr;
    std::vector<Ctr_BattleSeasonResultTop3*> listTop3;
    platform::Transform* Pool_Weekly = nullptr;
    std::function<Ctr_BattlePrevWeeklyRankItem&(platform::Transform& parent)> Prefab_Weekly;

    // ---- state ----
    bool isStart = false;
    bool openBySeasonEnds = false;
    bool isLoaded = false;
    bool isInitialize = false;
    AppDefine::RankGroupData* prevWeeklyRankingData = nullptr;
    platform::DateTime dtLocalPrevSeasonStart, dtLocalPrevSeasonEnd;
    bool isUpdatePrevWeekly = false;
    std::string rankingDataDate;

    // IBattleSeasonResultPopup
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void ShowPopup(bool bySeasonEnd) override;

    void OnClickClose();
    void ClosePopup();
    void HandleSeasonEnds(int battlePoint, int honorPoint);

    std::vector<Ctr_BattlePrevWeeklyRankItem*> ShownRows() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void LaterShowing();
    void RefreshFrame();
    void RequestRanking();
    void OnRankingAnswer(bool ok);
    void FillList();
    platform::Task DoRequestTimeout(uint64_t request);

    uint64_t requestSerial = 0;  // the request whose answer is awaited
    std::shared_ptr<bool> alive;
};
