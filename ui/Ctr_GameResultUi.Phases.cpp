// The result screen's presentation: the star animation with the tier-up and
// the skin gift, then the after-result chain, one phase per step.

#include <algorithm>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/define/GameConst.h"
#include "app/ui/CommonUi.h"
#include "app/ui/Ctr_ModeOpenUI.h"
#include "app/ui/UIAssetData.h"
#include "app/util/TimeUtil.h"
#include "platform/core/DateTime.h"
#include "platform/core/Time.h"
#include "platform/device/UrlOpener.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/ClassicScreenHooks.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/HudText.h"
#include "ui/ResultUIADReward.h"
#include "ui/ScreenUtil.h"
#include "ui/battle/Ctr_TierUpUi.h"
#include "ui/battle/TierProgress.h"

using AppDefine::GameMode;
using Phase = Ctr_GameResultUi::E_PostProcessPhase;
using platform::Preferences;
using screens::SetActive;
using screens::SnapshotMode;
namespace Keys = AppDefine::PlayerPrefsKey;

namespace {

void MenuMove(const std::string& status) { AppServices::Get().Log_menu_move(status); }

void PlaySound(std::string_view key) { AudioMgr::Instance().PlaySFX_Key(key); }

float StarFraction(int have, int need) {
    TierProgress progress;
    progress.have = have;
    progress.need = need;
    return progress.Fraction();
}

}  // namespace

void Ctr_GameResultUi::RefreshUi() {
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->SetNowGameState(InGameMgr::GameState::UNKNOWN);
    SetActive(Obj_CloseBtn, SnapshotMode() != GameMode::Tutorial);
    postPhase = Phase::NONE;
    // Callbacks still held by popups of the previous chain carry the old serial and do nothing
    // from here on. Stopping the task as well keeps two chains from running side by side.
    ++chainSerial_;
    StopTask(presentation_);

    // A rewarded extra star calls this again while the screen stays open:
    // the replay shows the star and runs the chain, but the showing is
    // counted (clear count, sound, achievements) only once.
    const bool firstForShowing = !countedThisShowing_;
    countedThisShowing_ = true;
    if (firstForShowing) {
        PlaySound("KEY_RESULT_ALL_CLEAR");
        ++clearCountInSession;
    }
    CheckBannerAdShow();
    if (firstForShowing) ClassicScreenHooks::GameClearAchievements();

    // clearCountInSession is already final at this point, which the review and daily phases rely
    // on. Without a star the chain starts directly and SetRewardButton is not reached.
    presentation_ = StartTask(isEarnStarThisGame ? DoEarnStar() : DoNextPhase());
}

// Plays the gained star, then the tier-up and gift panels one after another, and at the end starts
// the phase chain. nowStar and countStar come from the last RefreshTierUI and must not yet include
// this star: 2 of 5 becomes 3 of 5 here.
platform::Task Ctr_GameResultUi::DoEarnStar() {
    const UIAssetData::GameResult& timing = UIAssetData::instance().gameResult;
    co_await platform::WaitSeconds(timing.tierProgressDelay);

    ++nowStar;
    if (Txt_Exp) Txt_Exp->SetText(HudText::StarProgress(nowStar, countStar));
    PlaySound("KEY_RESULT_GAIN_STAR");
    SetActive(Obj_FX_ExpSlider, true);
    if (Slider_Exp) {
        const float from = Slider_Exp->value();
        const float to = StarFraction(nowStar, countStar);
        float elapsed = 0;
        while (true) {
            // A time of zero or less gives t = 1 at once and avoids the division. Otherwise 0.2 of
            // 0.5 seconds gives 0.4, so a bar going from 0.4 to 0.6 stands at 0.48. The value is
            // written before the break, so the bar ends on its target.
            const float t = timing.tierProgressTime > 0 ? std::min(elapsed / timing.tierProgressTime, 1.0f) : 1.0f;
            Slider_Exp->SetValueWithoutNotify(from + (to - from) * t);
            if (t >= 1.0f) break;
            co_await platform::NextFrame();
            elapsed += platform::Time::deltaTime();
        }
    }
    co_await platform::WaitSeconds(timing.tierUpWaitTime);
    SetActive(Obj_FX_ExpSlider, false);

    // Kept in a local because RefreshTierUI below overwrites nowStar and countStar with the new
    // tier's counts. With 5 needed, the step from 4 to 5 makes it true.
    const bool tierUp = nowStar == countStar;
    AppDataMgr& data = AppDataMgr::Instance();
    if (tierUp) {
        if (Ctr_PanTierUP) {
            Ctr_PanTierUP->ShowTierUp();
            Ctr_PanTierUP->gameObject().SetActive(true);
        }
        RefreshTierUI(data.NowUserTier(), data.Data_User.Tier_Exp.Number());
        if (InGameMgr* mgr = InGameMgr::Instance())
            if (mgr->Ui_MainMenu) mgr->Ui_MainMenu->RefreshTierUI();
    }
    platform::GameObject* tierUpPanel = Ctr_PanTierUP ? &Ctr_PanTierUP->gameObject() : nullptr;
    co_await screens::WaitForDeactivate(tierUpPanel, {});

    if (tierUp) {
        // The gift shows only when a card skin unlocks at exactly the tier just reached. Its turn
        // comes after the wait for the tier-up panel, so the two do not overlap.
        SetActive(Ctr_SkinGiftPopup, activeNewIcon(data.NowUserTier()));
        co_await screens::WaitForDeactivate(Ctr_SkinGiftPopup, {});
    }
    SetRewardButton();
    DoNextPostProcessPhase();
}

void Ctr_GameResultUi::SetRewardButton() {
    switch (SnapshotMode()) {
    case GameMode::WinningDeal:
        if (ADRewardWinning) ADRewardWinning->SetRewardADButton();
        break;
    case GameMode::LevelChallenge:
        if (ADRewardLevelChallenge) ADRewardLevelChallenge->SetRewardADButton();
        break;
    case GameMode::DailyChallenge:
        if (ADRewardDaily) ADRewardDaily->SetRewardADButton();
        break;
    default: break;
    }
}

// Each phase replaces presentation_, so StopTask in RefreshUi reaches the step that is running now
// and not a finished one.
void Ctr_GameResultUi::DoNextPostProcessPhase() { presentation_ = StartTask(DoNextPhase()); }

// A popup can be answered after its chain has ended. RefreshUi and OnDisable both raise
// chainSerial_, so a callback made at serial 3 compares 3 with 4 and does nothing. Without the
// check a late click would start a phase on a closed or replayed screen.
std::function<void()> Ctr_GameResultUi::NextPhaseCallback() {
    return [this, serial = chainSerial_] {
        if (serial == chainSerial_) DoNextPostProcessPhase();
    };
}

platform::Task Ctr_GameResultUi::DoNextPhase() {
    // The phases run in the numeric order of the enum. A value without a case stops the chain, so
    // a new phase needs both an enum value before END_OF_PHASE and a case below. The wait for a
    // frame lets a skipped phase return before the next one runs, instead of nesting the calls.
    postPhase = static_cast<Phase>(static_cast<int>(postPhase) + 1);
    co_await platform::NextFrame();
    switch (postPhase) {
    case Phase::PRE_REGISTRATION: ShowPreRegistrationPopup(); break;
    case Phase::REVIEW_INDUCE: ShowReviewInducePopup(); break;
    case Phase::TODAYS_CHALLENGE: ShowTodaysChallenge(); break;
    case Phase::OPEN_CHALLENGE: ShowOpenChallenge(); break;
    case Phase::OPEN_WINNING: ShowOpenWinning(); break;
    case Phase::OPEN_BATTLE: ShowOpenBattle(); break;
    case Phase::END_OF_PHASE: DoPostProcessComplete(); break;
    default: break;
    }
}

void Ctr_GameResultUi::ShowPreRegistrationPopup() {
    CommonUi* common = CommonUi::Instance();
    if (Preferences::GetInt(Keys::PREREGISTRATION) == 1 || !common) {
        DoNextPostProcessPhase();
        return;
    }
    // Written before the popup is answered, so the gift is announced once whatever the choice.
    // Without a CommonUi the flag stays unset and a later result can still show it.
    Preferences::SetInt(Keys::PREREGISTRATION, 1);
    auto next = NextPhaseCallback();
    common->ShowMsgGiftArrived(
        "KEY_COMMON_GIFT_ARRIVED",
        [this, next] {
            MenuMove("gift_ok");
            screens::ShowBanner(false, appevt_logtype);
            InGameMgr* mgr = InGameMgr::Instance();
            platform::GameObject* theme = mgr ? mgr->Obj_PanThemeUi : nullptr;
            SetActive(theme, true);
            // The chain goes on when the theme panel closes, not when the button is pressed, so
            // the next popup does not open over it.
            StartTask(WaitForDeactivate(theme, [this, next] {
                BannerBackUnlessHidden();
                next();
            }));
        },
        [this, next] {
            BannerBackUnlessHidden();
            MenuMove("gift_later");
            next();
        },
        "KEY_COMMON_GO", "KEY_BUTTON_LATER");
}

// Asks at multiples of kReviewEvery in the session's clear count. Choosing later leaves
// REVIEW_INDUCED unset, so the question returns at the next multiple; choosing OK sets it and ends
// the asking, even when the URL is empty.
void Ctr_GameResultUi::ShowReviewInducePopup() {
    CommonUi* common = CommonUi::Instance();
    // A replay after a rewarded star keeps the clear count, so it must not ask again.
    const bool due = Preferences::GetInt(Keys::REVIEW_INDUCED) != 1 && clearCountInSession % kReviewEvery == 0 &&
                     reviewAskedAt_ != clearCountInSession;
    if (!due || !common) {
        DoNextPostProcessPhase();
        return;
    }
    reviewAskedAt_ = clearCountInSession;
    ++reviewInducedCount;
    auto next = NextPhaseCallback();
    common->ShowMsgTextPopup(
        "KEY_REVIEW_MESSAGE_TITLE", "KEY_REVIEW_DESC", CommonUi::MsgButtonType::OK_No,
        [next] {
            Preferences::SetInt(Keys::REVIEW_INDUCED, 1);
            MenuMove("rate_ok");
            const std::string url = AppDefine::GameConst::REVIEW_URL();
            if (!url.empty()) platform::device::UrlOpener::Instance().Open(url);
            next();
        },
        [next] {
            MenuMove("rate_later");
            next();
        },
        next, "KEY_REVIEW_CONFIRM", "KEY_REVIEW_LATE");
}

// The key is made from today's date, so the invitation is limited per day. A record for today also
// sets the flag, which saves the search next time. A low clear count leaves it unset: with
// DailyInduceCount at 3, clears 1 and 2 pass by and the third can show the popup.
void Ctr_GameResultUi::ShowTodaysChallenge() {
    const platform::DateTime today = platform::DateTime::Now();
    const std::string key = HudText::TodaysChallengeKey(today);
    const GameMode mode = SnapshotMode();
    if (Preferences::GetInt(key) == 1 || mode == GameMode::Tutorial || mode == GameMode::DailyChallenge) {
        DoNextPostProcessPhase();
        return;
    }
    AppDataMgr& data = AppDataMgr::Instance();
    for (const auto& record : data.Data_User.Data_DailyChallenge) {
        if (DateTimeExtension::IsSameYMD(record.Challenge_Date, today)) {
            Preferences::SetInt(key, 1);
            DoNextPostProcessPhase();
            return;
        }
    }
    CommonUi* common = CommonUi::Instance();
    if (AppServices::Get().isNRU() || clearCountInSession < data.NowConfigData.DailyInduceCount || !common) {
        DoNextPostProcessPhase();
        return;
    }
    Preferences::SetInt(key, 1);
    auto next = NextPhaseCallback();
    common->ShowMsgTodaysChallenge("KEY_DAILY_INDUCE_TEXT", [this] { OnClickGoTodaysChallenge(); }, next, next,
                                   "KEY_COMMON_GO", "KEY_BUTTON_LATER");
}

// The mode notices compare with >= so that a tier that jumps past a mode's
// threshold still opens it (the scene load opens modes the same way).
void Ctr_GameResultUi::ShowOpenChallenge() {
    AppDataMgr& data = AppDataMgr::Instance();
    if (!Ctr_ModeOpen || data.NowUserTier() < data.NowConfigData.MinimumTireForDaily ||
        Preferences::GetInt(Keys::MODE_DAILY_OPENED) != 0) {
        DoNextPostProcessPhase();
        return;
    }
    // This flag also enables the daily button in the game menu, so the mode is open even if the
    // player declines here.
    Preferences::SetInt(Keys::MODE_DAILY_OPENED, 1);
    Ctr_ModeOpen->ShowChallengeOpen([this] { OnClickGoChallengeOpen(); }, NextPhaseCallback());
}

void Ctr_GameResultUi::ShowOpenWinning() {
    AppDataMgr& data = AppDataMgr::Instance();
    if (!Ctr_ModeOpen || data.NowUserTier() < data.NowConfigData.MinimumTireForWinning ||
        Preferences::GetInt(Keys::MODE_WINNING_OPENED) != 0) {
        DoNextPostProcessPhase();
        return;
    }
    Preferences::SetInt(Keys::MODE_WINNING_OPENED, 1);
    Ctr_ModeOpen->ShowWinningOpen([this] { OnClickGoWinningOpen(); }, NextPhaseCallback());
}

void Ctr_GameResultUi::ShowOpenBattle() {
    AppDataMgr& data = AppDataMgr::Instance();
    InGameMgr* mgr = InGameMgr::Instance();
    // Announced once the battle lobby exists, so its go button leads somewhere.
    const bool lobby = mgr && mgr->UI_BattlePopup;
    const int tier = data.NowUserTier();
    // At most one battle notice shows per result. With unlocks at 5 and 7 and a player at tier 8,
    // the first result announces PvP and returns; survival waits for a later result.
    if (Ctr_ModeOpen && lobby && tier >= data.battleConfig.pvp.unlock &&
        Preferences::GetInt(Keys::MODE_BATTLE_PVP_OPENED) == 0) {
        Preferences::SetInt(Keys::MODE_BATTLE_PVP_OPENED, 1);
        Ctr_ModeOpen->ShowBattlePvpOpen([this] { OnClickGoBattleOpen(); }, NextPhaseCallback());
        return;
    }
    if (Ctr_ModeOpen && lobby && tier >= data.battleConfig.survival.unlock &&
        Preferences::GetInt(Keys::MODE_BATTLE_SURVIVAL_OPENED) == 0) {
        Preferences::SetInt(Keys::MODE_BATTLE_SURVIVAL_OPENED, 1);
        Ctr_ModeOpen->ShowBattleSurvivalOpen([this] { OnClickGoBattleOpen(); }, NextPhaseCallback());
        return;
    }
    DoNextPostProcessPhase();
}

void Ctr_GameResultUi::DoPostProcessComplete() {
    InGameMgr* mgr = InGameMgr::Instance();
    if (!mgr) return;
    // The mode is cleared before the main menu refreshes, so the refresh can see that no game is
    // running. A go button skips this, since closing the screen ends the chain first.
    mgr->NowGameMode = GameMode::None;
    if (mgr->Ui_MainMenu) mgr->Ui_MainMenu->RefreshUi();
}

// The new game is started before Close, whose OnDisable raises chainSerial_ and so silences
// callbacks left from the notice.
void Ctr_GameResultUi::StartNewDailyToday() {
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->NewDailyChallenge(platform::DateTime::Today(), false);
    Close();
}

void Ctr_GameResultUi::OnClickGoTodaysChallenge() { StartNewDailyToday(); }

void Ctr_GameResultUi::OnClickGoChallengeOpen() { StartNewDailyToday(); }

void Ctr_GameResultUi::OnClickGoWinningOpen() {
    screens::StartNextWinningDeal();
    Close();
}

void Ctr_GameResultUi::OnClickGoBattleOpen() {
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->ShowBattleMode();
    Close();
}
