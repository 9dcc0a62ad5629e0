#pragma once
// The popup that closes every PvP and Survival battle, and where its rewards
// are booked. SetPvpResult / SetSurvivalResult apply the outcome while the
// screen is still hidden (battle points, statistics, end-of-game analytics)
// and fill its texts; each showing animates the battle-point gauge (with the
// grade-change animation when the grade moved), counts the shown points,
// runs the rematch handshake with a human PvP opponent, and offers a
// rewarded video (+5, or the points just lost given back), a restart behind
// the interstitial gate and the close back to the game menu.
//
// The rematch state of a showing only moves away from CLOSE by a new
// showing: CLOSE is final.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/config/BattleConfig.h"
#include "app/define/AppDefineEnums.h"
#include "battle/PvpInfo.h"
#include "platform/scene/Component.h"
#include "play/BattleResultScreen.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

class AnimEventListener;
class BattleResultMatch;
class Ctr_BattleRankingUi;

class Ctr_BattleResultUi : public platform::Component, public IBattleResultScreen {
public:
    enum class RematchState : int32_t { HIDE_ALL = -1, OPEN = 0, SENT = 1, RECV = 2, CLOSE = 3 };

    static constexpr float kRematchWindowSeconds = 10;
    static constexpr float kAiDeclineSeconds = 1;
    static constexpr float kCounterStepSeconds = 0.2f;  // the whole count takes this long
    // A grade animation that never reports its end lets the gauge go on after this long.
    static constexpr float kGradeAnimTimeoutSeconds = 4;

    Ctr_BattleResultUi();

    // ---- widgets (set by the builder) ----
    platform::Image* Img_PointGauge = nullptr;
    platform::Image* Img_PlusPointGuage = nullptr;
    platform::Image* Img_MinusPointGauge = nullptr;
    platform::Image* Img_GradeIcon = nullptr;
    platform::Component* Ani_GradeUp = nullptr;  // enabling it plays it
    platform::GameObject* Obj_GradeUpFX = nullptr;
    AnimEventListener* AnimEvtListener = nullptr;
    platform::Text* txtBattleMode = nullptr;
    platform::Text* txtBattlePoint = nullptr;
    platform::Text* txtChangePoint = nullptr;
    platform::GameObject* Obj_Win = nullptr;
    platform::GameObject* Obj_Lose = nullptr;
    platform::Image* Img_Win = nullptr;
    platform::Image* Img_Lose = nullptr;
    platform::GameObject* Btn_Rematch = nullptr;
    platform::GameObject* Btn_RematchWait = nullptr;
    platform::GameObject* Btn_RematchRequested = nullptr;
    platform::GameObject* Btn_RematchDisable = nullptr;
    platform::Text* txtResult1 = nullptr;
    platform::Text* txtResult2 = nullptr;
    platform::Text* txtResult3 = nullptr;
    platform::Text* txtEarnPoint = nullptr;
    platform::GameObject* Btn_RV = nullptr;
    platform::Text* TxtRv = nullptr;
    platform::GameObject* Obj_BtnRestart = nullptr;
    platform::GameObject* Obj_BtnRestartDisable = nullptr;
    Ctr_BattleRankingUi* UI_BattleRanking = nullptr;
    // The match side; none: no rematch, a restart finds no match.
    BattleResultMatch* match = nullptr;

    // ---- settings ----
    float gaugeFillSpeed = 0.2f;   // fill per second
    float gaugeChangeDelay = 0.5f; // seconds after the showing

    // ---- state ----
    AppDefine::GameMode gameMode = AppDefine::GameMode::None;
    bool playWithAI = false;
    Config::Battle::Pvp::RewardBP pvpRewardBP;
    int32_t prevPoint = 0, nextPoint = 0;
    int32_t prevGrade = 0, nextGrade = 0;
    float prevPointRate = 0, nextPointRate = 0;
    int32_t earnBP = 0;
    int32_t earnBPbyAD = 0;
    bool showRv = false;
    bool rvWatched = false;
    RematchState rematchState = RematchState::HIDE_ALL;
    bool requestRematch = false;
    bool rematchTimeout = false;
    platform::TaskHandle timerRematchTimeout;
    bool gradeUpAnimFinished = false;
    std::string adsKey_Battle;
    bool isStart = false;

    // IBattleResultScreen
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void SetPvpResult(int32_t result, bool withAI) override;
    void SetSurvivalResult(int32_t rank, int32_t earnedBP, int32_t stageIndex) override;

    void OnClickClose();
    void OnClickRematch();
    void OnClickRematchAccept();
    void OnClickReplay();
    void OnClickRanking();
    void OnClickRV();
    void OnShowAdResult(bool bResult);
    void OnRematchChange(const Battle::PvP::Info::RematchInfo& rematchInfo);
    void OnAnimEvt(int evtID);
    void OnAnimFinished();
    void ClosePopup();

    void SetRematchState(RematchState state);
    void ChangeRematchState(RematchState state);
    void ChangeNextGradeIcon();
    bool IsNeedToShowInterstitial(const std::string& type, int targetElapsedTime);

    // The text of the earned total: "{0}: <color='{1}'>{2}</color>".
    static std::string EarnedText(const std::string& label, int total);
    // The count the shown points pass through, from `from` by `change` steps (never below 0).
    static int CountStep(int value, int change) { return change > 0 ? value + 1 : std::max(value - 1, 0); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void CheckSeasonEndBeforeRefreshUI();
    void RefreshUi();
    void RefreshEarnBattlePoint();
    void RefreshRematchBtn();
    void RefreshRvButton();
    void ShowGradeIcon(int grade);
    void ShowResultPicture(const std::string& sprite, platform::Image* image);
    void BeginOutcome();
    void EndOutcome();
    void OnRematchAccepted(const std::string& muid);
    // What both rematch buttons do first: refused offline (the no-network
    // notice) or once asked; else the request is marked sent and logged.
    bool BeginRematchRequest();
    void SendRematchRequest();
    void RestartBattle();
    void StartGaugeAndCounter(int changePoint, float delay);
    platform::Task DoGauge(int changePoint, float delay);
    platform::Task DoCounter(int changePoint, float delay);
    platform::Task DoRematchTimeout();
    platform::Task DoAiDecline();
    platform::Task TweenFill(platform::Image* image, float to, const char* sound);
    platform::Task WaitGradeAnimation();

    bool rvAnswerPending = false;   // a video was started and its first answer has not come
    bool rematchAccepted = false;   // a "success" was handled in this showing
    bool rematchSubscribed = false;
    std::optional<Battle::PvP::Info::RematchInfo> lastRematchNode;  // the node last handled
    platform::TaskHandle seasonWait;
};
