#pragma once
// The battle lobby: the player's grade badge and battle points with a gauge
// inside the grade band (animated once per showing), the weekly rank (or
// "--"), the season's period and a live countdown to its end, and the PvP and
// Survival entries with their unlock state. Until the season clock runs (the
// first weekly board answer starts it) the entries are dimmed and every match
// is refused; a board that fails, or has not answered within
// kSeasonWaitSeconds, is told on the season panel with a retry, and every
// refused tap says the server cannot be reached. The ranking button opens the
// games service's overlay where it has one, else the game's own battle
// rankings. A first showing sets "SHOW_BATTLE_POPUP" for good.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/ui/IPopupInterface.h"
#include "platform/core/DateTime.h"
#include "platform/scene/Component.h"
#include "platform/scene/Task.h"
#include "platform/tween/Tween.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class CanvasGroup;
class GameObject;
class Image;
class Text;
}  // namespace platform

class LoadingIcon;

class Ctr_BattleUI : public platform::Component, public IBattleUI, public IPopupInterface {
public:
    static constexpr const char* kObjectName = "BattlePopupUI";
    // The gauge fills at a constant speed: a whole gauge in 5 s.
    static constexpr float kGaugeFillPerSecond = 0.2f;
    static constexpr float kDimmedAlpha = 0.75f;
    // How long the lobby waits for the weekly board before it says the
    // server cannot be reached (the web queue's own time-out is 30 s).
    static constexpr float kSeasonWaitSeconds = 8;
    // The games service's board the ranking button opens.
    static constexpr const char* kLeaderboardId = "BattleTotalScore";

    std::vector<platform::GameObject*> listGrades;  // element 0 is grade 1
    platform::Text* txtUserPoint = nullptr;
    platform::Image* imgGradeExp = nullptr;
    platform::Text* txtWeeklyRank = nullptr;
    LoadingIcon* loadingIcon = nullptr;
    platform::GameObject* Obj_LastWeekRankBtn = nullptr;
    platform::CanvasGroup* cavgrpPvp = nullptr;
    platform::CanvasGroup* cavgrpSurvival = nullptr;
    platform::Text* txtPvpStatus = nullptr;
    platform::Text* txtSurvivalStatus = nullptr;
    platform::Text* txtPvpLock = nullptr;
    platform::Text* txtSurvivalLock = nullptr;
    platform::GameObject* Obj_PvpLockImg = nullptr;
    platform::GameObject* Obj_SurvivalLockImg = nullptr;
    platform::Text* Txt_SeasonTime = nullptr;
    platform::Text* Txt_SeasonReset = nullptr;
    // On the season panel while the weekly board cannot be had.
    platform::GameObject* Obj_RetryBtn = nullptr;
    // The embedded battle rankings panel; handed its board at the first start.
    std::function<void()> initializeRankingPanel;

    bool isStart = false;
    bool pvpOpened = false;
    bool survivalOpend = false;
    bool getUserRank = false;
    bool playGauge = false;
    bool seasonUnreachable = false;  // the weekly board failed or did not answer in time
    platform::TaskHandle taskWaitBattleInit;
    platform::TaskHandle taskSeasonLimit;
    platform::TaskHandle taskRemainTimer;
    platform::DateTime dtLocalSeasonStart;
    platform::DateTime dtLocalSeasonEnd;

    // The weekly rank request (the player's own row of the weekly battle
    // board); the default asks the leaderboard client. Tests replace it.
    using RankAnswer = std::function<void(bool ok, const nlohmann::json& value)>;
    std::function<void(RankAnswer)> requestWeeklyRank;
    // The weekly board request whose first answer starts the season clock;
    // the default asks the battle boards. Tests replace it.
    std::function<void(std::function<void(bool ok)>)> requestWeeklyBoard;

    Ctr_BattleUI();

    platform::GameObject& ScreenObject() override { return gameObject(); }
    void ShowPopup() override;
    void ClosePopup() override;

    void OnClickClose();
    void OnClickPVP();
    void OnClickSurvival();
    void OnClickRanking();
    void OnClickLastResult();
    void OnClickRetry();
    void OnResultPvpMatch(int code);
    void OnResultSurvivalMatch(int code);
    void OnCancelPvp() {}

    void InitView();
    void RefreshUi();
    void RefreshSeason();
    void GetUserWeeklyBattleRank();

    // The countdown line's number part: total hours (not wrapped at 24),
    // minutes and seconds, "30:05:09"; 0 or less reads "00:00:00".
    static std::string CountdownText(long long remainSeconds);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RefreshMode(bool pvp);
    void StartMatch(bool pvp);
    void AnimateGauge(float rate);
    void StopTasks();
    void AskForSeason();
    void ShowUnreachable();
    void RefuseWhileWaiting();
    platform::Task WaitBattleInit();
    platform::Task SeasonLimit();
    platform::Task RemainTimer();

    platform::tween::Tween gaugeTween_;
};
