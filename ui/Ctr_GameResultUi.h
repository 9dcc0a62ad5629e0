#pragma once
// The screen after a cleared classic game: score, time, highest card run and
// cards left with their new-best marks; the tier with an experience bar that
// fills by the star of this clear (opening the tier-up panel and the skin
// gift when the tier rises); then a fixed chain of after-result phases (a
// one-time gift notice, the review request, the invitation to today's
// challenge, the notices that a mode has opened). Its buttons act only once
// the chain has ended. The banner area under it shows while it is open.
//
// Split: Ctr_GameResultUi.cpp (data, tier, lifecycle, buttons),
// Ctr_GameResultUi.Phases.cpp (the star animation and the chain).

#include <functional>
#include <string>

#include "app/define/AppDefineEnums.h"
#include "platform/scene/Component.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class GameObject;
class Image;
class LocalizedText;
class Slider;
class Text;
}  // namespace platform

class Ctr_ModeOpenUI;
class IRankingUi;
class Ctr_TierUpUi;
class ResultUIADReward;

class Ctr_GameResultUi : public platform::Component, public IGameResultUi {
public:
    enum class E_PostProcessPhase : int {
        NONE = 0,
        PRE_REGISTRATION = 1,
        REVIEW_INDUCE = 2,
        TODAYS_CHALLENGE = 3,
        OPEN_CHALLENGE = 4,
        OPEN_WINNING = 5,
        OPEN_BATTLE = 6,
        END_OF_PHASE = 7,
    };
    // The review request comes at every this many result screens of a run.
    static constexpr int kReviewEvery = 20;

    // ---- scene-wired ----
    Ctr_TierUpUi* Ctr_PanTierUP = nullptr;
    Ctr_ModeOpenUI* Ctr_ModeOpen = nullptr;
    platform::GameObject* Obj_PanBannerAdBG = nullptr;
    platform::GameObject* Obj_CloseBtn = nullptr;
    platform::GameObject* Obj_TutorialInfo = nullptr;
    platform::GameObject* Obj_DailyInfo = nullptr;
    platform::GameObject* Obj_LevelInfo = nullptr;
    platform::GameObject* Obj_WinningInfo = nullptr;
    platform::LocalizedText* LZP_DailyInfo = nullptr;
    platform::LocalizedText* LZP_LevelInfo = nullptr;
    platform::GameObject* Obj_RankingButton = nullptr;
    platform::Text* Txt_CurrentTier = nullptr;
    platform::Image* RI_CurrentTier = nullptr;
    platform::GameObject* Obj_NextTier = nullptr;
    platform::Text* Txt_NextTier = nullptr;
    platform::Image* RI_NextTier = nullptr;
    platform::Text* Txt_Exp = nullptr;
    platform::Slider* Slider_Exp = nullptr;
    platform::GameObject* Obj_MaxTier = nullptr;
    platform::Text* Txt_Score = nullptr;
    platform::GameObject* Obj_ScoreNew = nullptr;
    platform::Text* Txt_Time = nullptr;
    platform::GameObject* Obj_TimeNew = nullptr;
    platform::Text* Txt_HighestCardRun = nullptr;
    platform::GameObject* Obj_HighestCardRun = nullptr;
    platform::Text* Txt_CardsLeft = nullptr;
    platform::GameObject* Obj_CardsLeftNew = nullptr;
    platform::GameObject* Obj_TutorialBtns = nullptr;
    platform::GameObject* Obj_LevelBtns = nullptr;
    platform::GameObject* Obj_DailyBtns = nullptr;
    platform::GameObject* Obj_WinningBtns = nullptr;
    platform::GameObject* Obj_LevelNextBtn = nullptr;
    platform::GameObject* Obj_LevelMenuBtn = nullptr;
    bool isStart = false;
    int clearCountInSession = 0;
    int reviewInducedCount = 0;
    // The leaderboard panels of the three classic categories (none in a bare screen).
    IRankingUi* UI_RankingLevel = nullptr;
    IRankingUi* UI_RankingDaily = nullptr;
    IRankingUi* UI_RankingWinning = nullptr;
    std::string appevt_logtype;
    platform::GameObject* Obj_FX_ExpSlider = nullptr;
    ResultUIADReward* ADRewardLevelChallenge = nullptr;
    ResultUIADReward* ADRewardWinning = nullptr;
    ResultUIADReward* ADRewardDaily = nullptr;
    platform::GameObject* NewTheme = nullptr;
    platform::GameObject* Ctr_SkinGiftPopup = nullptr;
    bool isEarnStarThisGame = false;
    int countStar = 0;
    int nowStar = 0;
    bool bannerAreaHide = false;
    E_PostProcessPhase postPhase = E_PostProcessPhase::NONE;

    // ---- IScreen / IGameResultUi ----
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void SetResultData(int tierLevel, int tierExp, bool _earnStar, bool newScore, bool newTime, bool newCardRun,
                       bool newCardLeft) override;
    // Starts the presentation: at every showing, and again after a rewarded
    // extra star (which replays the star and the chain but counts nothing twice).
    void RefreshUi() override;
    int ClearCountInSession() const override { return clearCountInSession; }

    void RefreshTierUI(int tierLevel, int tierExp);
    // A card-front or card-back skin unlocks at exactly that tier.
    static bool activeNewIcon(int nextTier);
    void CheckBannerAdShow();
    platform::Task DoEarnStar();
    platform::Task DoNextPhase();
    void DoNextPostProcessPhase();
    void SetRewardButton();
    void DoPostProcessComplete();
    platform::Task WaitForDeactivate(platform::GameObject* goTarget, std::function<void()> OnFinished);

    // ---- the chain's phases and go actions ----
    void ShowPreRegistrationPopup();
    void ShowReviewInducePopup();
    void ShowTodaysChallenge();
    void ShowOpenChallenge();
    void ShowOpenWinning();
    void ShowOpenBattle();
    void OnClickGoTodaysChallenge();
    void OnClickGoChallengeOpen();
    void OnClickGoWinningOpen();
    void OnClickGoBattleOpen();

    // ---- buttons (act only once the chain has ended) ----
    void OnNextTutorialClick();
    void OnNextLevelClick();
    void OnNewDealClick();
    void OnNextDayClick();
    void OnClickClose();
    void OnMenuBtnClick();
    void OnClickLevelList();
    void OnClickDailyList();
    void OnClickRankingButton();
    void OnClickLevelRanking();
    void OnClickWinningRanking();
    void OnClickDailyRanking();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool ButtonsAct() const { return postPhase == E_PostProcessPhase::END_OF_PHASE; }
    void Close();
    // A callback for a phase's popup that moves the chain on, unless a newer
    // presentation has replaced the chain it belongs to.
    std::function<void()> NextPhaseCallback();
    void BannerBackUnlessHidden();
    void HideBannerUntilClosed(platform::GameObject* panel);
    void OpenLeaderboard(AppDefine::GameMode mode, IRankingUi* panel);
    void StartNewDailyToday();

    // This showing has been counted (clear count, sound, achievements); a
    // rewarded star's replay does not count it again.
    bool countedThisShowing_ = false;
    // The clear count at which the review request was last asked.
    int reviewAskedAt_ = -1;
    // Bumped by every presentation, so callbacks of a replaced chain do nothing.
    int chainSerial_ = 0;
    platform::TaskHandle presentation_;
};
