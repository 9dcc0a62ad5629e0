/*
 * Drives the battle lobby, where a player sees points, grade and season time and starts a PvP or
 * Survival match. Each showing goes through InitView, which checks the game state and the network,
 * asks for the season and the weekly rank, and then has RefreshUi draw the rest. The season clock
 * decides much of the behaviour: until it runs, the entries are dimmed and taps that need it are
 * refused. Once it runs, RemainTimer counts down to the season's end and calls InitView again.
 * Tasks are kept in handles so that hiding the lobby can stop them, and answers from outside test
 * an alive token first.
 */
#include "ui/battle/Ctr_BattleUI.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/season/BattleSeasonManager.h"
#include "app/ui/BattleScreenInterfaces.h"
#include "app/ui/CheckNetworkPopup.h"
#include "app/ui/CommonUi.h"
#include "app/ui/LoadingIcon.h"
#include "app/util/GameUtils.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Ease.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "play/InGameMgr.h"
#include "services/BattleRankBoards.h"
#include "services/LeaderboardClient.h"
#include "services/Vexa_AppHelper.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/ScreenUtil.h"
#include "ui/battle/Ctr_BattleRankingUi.h"

using screens::SetActive;
namespace Keys = AppDefine::PlayerPrefsKey;

namespace {

std::string Tr(std::string_view term) { return CommonUi::GetLocalizeTextCheckString(term); }

void MiddleToast(const std::string& message) {
    if (CommonUi* common = CommonUi::Instance()) common->ShowMiddleToastMSG(message);
}

bool Online() { return AppServices::Get().isInternetConnected(); }

// The scene's no-network popup, when it has one.
void ShowNoNetwork() {
    InGameMgr* mgr = InGameMgr::Instance();
    CheckNetworkPopup* popup =
        mgr && mgr->UI_CheckNetworkPopup ? mgr->UI_CheckNetworkPopup->GetComponent<CheckNetworkPopup>() : nullptr;
    if (popup) popup->Show();
    else LUMO_LOG_ERROR("Ctr_BattleUI: no network popup in the scene");
}

// The one test for whether the season clock runs; the waiting task, the season panel and the taps
// all rely on it.
bool SeasonReady() { return BattleSeasonManager::Instance().Initialized(); }

void SetAlpha(platform::CanvasGroup* group, float alpha) {
    if (group) group->alpha = alpha;
}

void SetText(platform::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

}  // namespace

// Both requests are stored as callables with the real services as defaults, so they can be
// replaced or emptied. The code that uses them tests for an empty one before calling.
Ctr_BattleUI::Ctr_BattleUI() {
    requestWeeklyRank = [](RankAnswer answer) {
        LeaderboardClient::Instance().GetRankInfo_UserRank(
            GameUtils::GetBattleUUID(), LeaderboardClient::Rank_GroupID::battle_weekly,
            LeaderboardClient::Rank_CategoryID::battle, LeaderboardClient::SortingDirection::DESC, std::move(answer));
    };
    requestWeeklyBoard = [](std::function<void(bool)> done) {
        BattleRankBoards::Instance().RefreshBattleWeekRank(std::move(done));
    };
}

void Ctr_BattleUI::ShowPopup() { gameObject().SetActive(true); }

// The ranking panel is set up before the first InitView. isStart is set last, and from then on
// OnEnable does the refreshing for each later showing.
void Ctr_BattleUI::Start() {
    if (initializeRankingPanel) initializeRankingPanel();
    playGauge = false;
    InitView();
    isStart = true;
}

void Ctr_BattleUI::OnEnable() {
    if (!isStart) return;  // the first showing runs the start step
    playGauge = false;
    InitView();
}

// Cleans up here as well as in ClosePopup, because InitView and RefreshUi can also hide the lobby
// by deactivating the object directly.
void Ctr_BattleUI::OnDisable() {
    StopTasks();
    gaugeTween_.Kill(false);
    // A rank request still under way answers into a hidden lobby: the next
    // showing may ask again.
    getUserRank = false;
    if (loadingIcon) loadingIcon->Hide();
}

// Each handle is reset after its task is stopped, so none goes on naming a task that has ended.
void Ctr_BattleUI::StopTasks() {
    StopTask(taskWaitBattleInit);
    taskWaitBattleInit.Reset();
    StopTask(taskRemainTimer);
    taskRemainTimer.Reset();
    StopTask(taskSeasonLimit);
    taskSeasonLimit.Reset();
}

void Ctr_BattleUI::ClosePopup() {
    StopTasks();
    gaugeTween_.Kill(false);
    gameObject().SetActive(false);
}

void Ctr_BattleUI::OnClickClose() {
    AppServices::Get().Log_menu_move("battle_close");
    ClosePopup();
}

// The order of the steps counts: the checks that close the lobby come first, so that no request is
// sent for a showing that is refused, and the season is asked for before RefreshUi writes the
// season texts.
void Ctr_BattleUI::InitView() {
    InGameMgr* mgr = InGameMgr::Instance();
    if (mgr && mgr->NowGameState() == InGameMgr::GameState::CLEAR) {
        gameObject().SetActive(false);
        return;
    }
    if (!Online()) {
        ShowNoNetwork();
        ClosePopup();
        return;
    }
    // A refusal may come back inside this call. It sets seasonUnreachable, and RefreshUi below
    // then keeps the unreachable text instead of writing the loading text over it.
    if (!SeasonReady()) AskForSeason();
    // Runs only while the stored flag is 0, normally on the first visit: the flag becomes 1 and
    // the menus that show a battle notice are redrawn.
    if (platform::Preferences::GetInt(Keys::SHOW_BATTLE_POPUP) == 0) {
        platform::Preferences::SetInt(Keys::SHOW_BATTLE_POPUP, 1);
        if (auto* hud = mgr ? dynamic_cast<Ctr_GameMainUi*>(mgr->Ui_MainMenu) : nullptr) hud->RefreshBottomMenu();
        // The game menu that opened the lobby stays open under it: its badge goes too.
        if (auto* menu = mgr && mgr->Obj_PanGamesPopupUi ? mgr->Obj_PanGamesPopupUi->GetComponent<Ctr_GamePopupUi>()
                                                         : nullptr)
            menu->ShowBattleNotice(mgr->NeedToShowBattleNotice());
    }
    GetUserWeeklyBattleRank();
    if (imgGradeExp) imgGradeExp->SetFillAmount(0);
    RefreshUi();
}

// Asks for the weekly board, whose first answer starts the season clock, and
// waits for the clock with the entries dimmed. A refusal, or no answer within
// kSeasonWaitSeconds, is told on the season panel; the wait goes on, so a late
// answer still lights the lobby.
void Ctr_BattleUI::AskForSeason() {
    // Cleared before the request goes out, because an immediate refusal sets it again and
    // OnClickRetry reads it right after this method returns.
    seasonUnreachable = false;
    SetActive(Obj_RetryBtn, false);
    SetAlpha(cavgrpPvp, kDimmedAlpha);
    SetAlpha(cavgrpSurvival, kDimmedAlpha);
    // A retry comes while the previous wait is still running; without stopping it, two tasks would
    // wait for the same clock and both light the lobby.
    StopTask(taskWaitBattleInit);
    taskWaitBattleInit = StartTask(WaitBattleInit());
    StopTask(taskSeasonLimit);
    taskSeasonLimit = StartTask(SeasonLimit());
    if (!requestWeeklyBoard) return;
    std::weak_ptr<const bool> alive = gameObject().AliveToken();
    // The answer may come at once (no service set): before the texts are written.
    requestWeeklyBoard([this, alive](bool ok) {
        // A success needs no work here, since WaitBattleInit watches the clock itself. A refusal
        // that reaches a hidden lobby is dropped.
        if (alive.expired() || ok || !gameObject().activeInHierarchy()) return;
        ShowUnreachable();
    });
}

// Reached from a refused request, from the time limit and from RefreshUi. The first test keeps a
// late refusal from writing over a season that has started meanwhile. WaitBattleInit is left
// running on purpose, as it is what brings the lobby back.
void Ctr_BattleUI::ShowUnreachable() {
    if (SeasonReady()) return;
    seasonUnreachable = true;
    StopTask(taskSeasonLimit);
    taskSeasonLimit.Reset();
    SetText(Txt_SeasonTime, Tr("KEY_BATTLE_SERVER_UNREACHABLE"));
    SetText(Txt_SeasonReset, "");
    SetActive(Obj_RetryBtn, true);
}

platform::Task Ctr_BattleUI::SeasonLimit() {
    co_await platform::WaitSecondsRealtime(kSeasonWaitSeconds);
    // The handle is emptied before the call because ShowUnreachable stops the task it names, which
    // would be this very task while it is still running.
    taskSeasonLimit.Reset();
    ShowUnreachable();
}

// Undoes all that the waiting state changed: the time limit, the unreachable flag, the retry
// button and the dimming. RefreshSeason then replaces the loading or unreachable text and starts
// the countdown.
platform::Task Ctr_BattleUI::WaitBattleInit() {
    co_await platform::WaitUntil([] { return SeasonReady(); });
    StopTask(taskSeasonLimit);
    taskSeasonLimit.Reset();
    seasonUnreachable = false;
    SetActive(Obj_RetryBtn, false);
    SetAlpha(cavgrpPvp, 1);
    SetAlpha(cavgrpSurvival, 1);
    RefreshSeason();
    taskWaitBattleInit.Reset();
}

void Ctr_BattleUI::OnClickRetry() {
    if (SeasonReady()) return;
    AudioMgr::Instance().PlaySFX_Key("KEY_BUTTON_CLICK", false);
    AskForSeason();
    if (seasonUnreachable) return;  // refused again at once
    // Written here because AskForSeason itself leaves the texts alone, and the panel would
    // otherwise go on saying that the server is unreachable during the new attempt.
    const std::string loading = Tr("KEY_BATTLE_LOADING");
    SetText(Txt_SeasonTime, loading);
    SetText(Txt_SeasonReset, loading);
}

// A tap that needs the season clock, while it is not running: why it is refused.
void Ctr_BattleUI::RefuseWhileWaiting() {
    MiddleToast(Tr(seasonUnreachable ? "KEY_BATTLE_SERVER_UNREACHABLE" : "KEY_BATTLE_TRY_AGAIN_LATER"));
}

// Lets one rank request run at a time, with getUserRank as the guard. Each way out that still has
// a live lobby clears the guard and hides the loading icon; otherwise the rank could not be asked
// for again in this showing.
void Ctr_BattleUI::GetUserWeeklyBattleRank() {
    if (getUserRank) return;
    getUserRank = true;
    if (loadingIcon) loadingIcon->Show();
    SetText(txtWeeklyRank, "");
    if (!requestWeeklyRank) {
        SetText(txtWeeklyRank, "--");
        getUserRank = false;
        if (loadingIcon) loadingIcon->Hide();
        return;
    }
    std::weak_ptr<const bool> alive = gameObject().AliveToken();
    requestWeeklyRank([this, alive](bool ok, const nlohmann::json& value) {
        if (alive.expired()) return;
        // The dashes stay when the request fails, the answer is no object or the rank cannot be
        // read.
        std::string rank = "--";
        if (ok && value.is_object() && value.contains("rank")) {
            const nlohmann::json& field = value["rank"];
            // The rank may come as text or as a number: "12" is shown as it is, the integer 12 is
            // turned into the same text, and other forms go through ReadNumber.
            if (field.is_string()) rank = field.get<std::string>();
            else if (field.is_number_integer()) rank = std::to_string(field.get<long long>());
            else if (auto number = LeaderboardClient::ReadNumber(field)) rank = std::to_string(*number);
        }
        SetText(txtWeeklyRank, rank);
        getUserRank = false;
        if (loadingIcon) loadingIcon->Hide();
    });
}

// Draws the lobby from the local data and the present state of the season; it sends no request
// itself. During a running tutorial it hides the lobby again and explains why.
void Ctr_BattleUI::RefreshUi() {
    InGameMgr* mgr = InGameMgr::Instance();
    if (mgr && screens::SnapshotMode() == AppDefine::GameMode::Tutorial &&
        (mgr->NowGameState() == InGameMgr::GameState::PLAYING ||
         mgr->NowGameState() == InGameMgr::GameState::MAKING)) {
        gameObject().SetActive(false);
        // The battle buttons stay where they are during the tutorial: a tap says why nothing opens.
        if (CommonUi* common = CommonUi::Instance())
            common->ShowMsgTextPopup("KEY_TUTORIAL_TITLE", "KEY_TUTORIAL_AFTER_COMPLETE", CommonUi::MsgButtonType::OK);
        return;
    }
    gaugeTween_.Kill(false);
    SetActive(Obj_LastWeekRankBtn, BattleSeasonManager::Instance().IsPlayPrevSeason());

    AppDataMgr& data = AppDataMgr::Instance();
    const int grade = data.NowUserBattleGrade();
    // Grades count from 1 and the list from 0, so grade 3 lights the entry at index 2. Grade 0
    // matches no entry and leaves them all off.
    for (size_t i = 0; i < listGrades.size(); ++i) SetActive(listGrades[i], static_cast<int>(i) == grade - 1);
    SetText(txtUserPoint, std::to_string(data.Data_User.BattlePoint.Number()));
    AnimateGauge(data.GetBattlePointRate());

    RefreshMode(true);
    RefreshMode(false);

    // Three cases: the clock runs and the real period is shown, the server was given up on and the
    // retry button is offered, or the answer is still awaited and both texts say so.
    if (SeasonReady()) {
        seasonUnreachable = false;
        SetActive(Obj_RetryBtn, false);
        RefreshSeason();
    } else if (seasonUnreachable) {
        ShowUnreachable();
    } else {
        const std::string loading = Tr("KEY_BATTLE_LOADING");
        SetText(Txt_SeasonTime, loading);
        SetText(Txt_SeasonReset, loading);
    }
}

// Moves the gauge from its present fill to the given rate. playGauge lets this happen once until
// Start or OnEnable clears it, so further refreshes in the same showing do not replay the sound.
void Ctr_BattleUI::AnimateGauge(float rate) {
    if (playGauge) return;
    playGauge = true;
    if (rate > 0) AudioMgr::Instance().PlaySFX_Key("KEY_BATTLE_POPUP_GAUGE_UP", false);
    if (!imgGradeExp) return;
    platform::Image& gauge = *imgGradeExp;
    const float from = gauge.fillAmount();
    // The speed is fixed, not the time: going from 0 to 0.6 takes twice as long as going from 0 to
    // 0.3.
    const float duration = std::abs(rate - from) / kGaugeFillPerSecond;
    if (duration <= 0) {
        gauge.SetFillAmount(rate);
        return;
    }
    gaugeTween_ = platform::tween::FillAmount(gauge, rate, duration)
                      .SetEase(platform::tween::Ease::Linear)
                      .SetLink(gameObject().AliveToken());
}

// Draws one of the two modes, PvP or Survival. The open state is also kept in pvpOpened or
// survivalOpend, which StartMatch reads, so a tap is judged by the state the player sees.
void Ctr_BattleUI::RefreshMode(bool pvp) {
    AppDataMgr& data = AppDataMgr::Instance();
    const bool open = pvp ? data.IsBattlePvpOpen() : data.IsBattleSurvivalOpen();
    (pvp ? pvpOpened : survivalOpend) = open;
    platform::Text* status = pvp ? txtPvpStatus : txtSurvivalStatus;
    platform::Text* lock = pvp ? txtPvpLock : txtSurvivalLock;
    SetActive(status ? &status->gameObject() : nullptr, open);
    SetActive(lock ? &lock->gameObject() : nullptr, !open);
    SetActive(pvp ? Obj_PvpLockImg : Obj_SurvivalLockImg, !open);
    if (open) {
        // PvP shows the number of wins, Survival the average rank with two decimals, so 2.5 reads
        // 2.50.
        const auto& stats = data.Data_User.Cloud_Statistics;
        SetText(status, pvp ? platform::Format("{0}: <color='#fffa1e'>{1}</color>", Tr("KEY_BATTLE_WIN_COUNT"),
                                               stats.Cnt_Pvp_TotalWon.Number())
                            : platform::Format("{0}: <color='#fffa1e'>{1:0.00}</color>", Tr("KEY_BATTLE_AVG_RANK"),
                                               stats.AVG_Survival_Rank.Number()));
    } else {
        const int unlock = pvp ? data.battleConfig.pvp.unlock : data.battleConfig.survival.unlock;
        SetText(lock, platform::Format(Tr("KEY_BATTLE_REQ_TIER"), unlock));
    }
}

// Keeps the season's start and end in members; RemainTimer compares the stored end with the
// clock's to notice that a new season has begun. The old countdown is stopped first so that only
// one writes the text.
void Ctr_BattleUI::RefreshSeason() {
    BattleSeasonManager& season = BattleSeasonManager::Instance();
    dtLocalSeasonStart = season.dtCurrentSeasonStartLocalTime();
    dtLocalSeasonEnd = season.dtCurrentSeasonEndLocalTime();
    // Development mode adds the time of day to both dates.
    const char* pattern = AppServices::Get().DevMode() ? "MM/dd hh:mm" : "MM/dd";
    SetText(Txt_SeasonTime, platform::Format("{0} : <color='#8fea00'>{1}\n~{2}</color>", Tr("KEY_GAMES_PLAY_TIME"),
                                             dtLocalSeasonStart.ToString(pattern), dtLocalSeasonEnd.ToString(pattern)));
    StopTask(taskRemainTimer);
    taskRemainTimer = StartTask(RemainTimer());
}

// Hours are not split into days: 93784 seconds give 26:03:04, since 26 hours take 93600 and the
// remaining 184 are 3 minutes and 4 seconds. Zero and negative values give the plain zero text.
std::string Ctr_BattleUI::CountdownText(long long remainSeconds) {
    if (remainSeconds <= 0) return "00:00:00";
    return platform::Format("{0:00}:{1:00}:{2:00}", remainSeconds / 3600, (remainSeconds % 3600) / 60,
                            remainSeconds % 60);
}

// Rewrites the time left until the shown season ends, then hands over to InitView, whose refresh
// starts a new countdown for the next season.
platform::Task Ctr_BattleUI::RemainTimer() {
    while (true) {
        BattleSeasonManager& season = BattleSeasonManager::Instance();
        long long remain = static_cast<long long>(season.RemainSecondCurrentSeason().TotalSeconds());
        // The season clock may have moved on in this frame before this task ran:
        // the season shown has ended all the same.
        if (season.dtCurrentSeasonEndLocalTime() != dtLocalSeasonEnd) remain = 0;
        SetText(Txt_SeasonReset, platform::Format("{0} : <color='#8fea00'>{1}</color>", Tr("KEY_STATISTICS_RESET"),
                                                  CountdownText(remain)));
        if (remain <= 0) {
            co_await platform::WaitSeconds(0.1f);
            // Emptied before InitView, because RefreshSeason stops the task in this handle and
            // would otherwise stop the task that is calling it.
            taskRemainTimer.Reset();
            InitView();  // the next season
            co_return;
        }
        // The text changes when the seconds left do: a window at rest sleeps until then.
        co_await platform::WaitSecondsRealtime(static_cast<float>(season.SecondsToNextRemainChange()));
    }
}

void Ctr_BattleUI::OnClickPVP() { StartMatch(true); }
void Ctr_BattleUI::OnClickSurvival() { StartMatch(false); }

// Common path of both battle buttons. The checks go from the lasting reason to the passing ones: a
// locked mode is explained even offline, then comes the network, then the season clock.
void Ctr_BattleUI::StartMatch(bool pvp) {
    AppDataMgr& data = AppDataMgr::Instance();
    if (!(pvp ? pvpOpened : survivalOpend)) {
        const int unlock = pvp ? data.battleConfig.pvp.unlock : data.battleConfig.survival.unlock;
        MiddleToast(platform::Format(
            Tr(pvp ? "KEY_BATTLE_PVP_OPEN_CONDITION" : "KEY_BATTLE_SURVIVAL_OPEN_CONDITION"), unlock));
        return;
    }
    if (!Online()) {
        ShowNoNetwork();
        return;
    }
    if (!SeasonReady()) {
        RefuseWhileWaiting();
        return;
    }
    AudioMgr::Instance().PlaySFX_Key("KEY_BATTLE_POPUP_START", false);
    AppServices::Get().Log_menu_move(pvp ? "battle_1v1" : "battle_survival");
    if (InGameMgr* game = InGameMgr::Instance()) game->evt_pvp_start_type = 2;  // started from the lobby
    const BattleMatchEntry::Starter& start = pvp ? BattleMatchEntry::StartPvp() : BattleMatchEntry::StartSurvival();
    // An empty starter means that no match mode is set for this button; the tap then ends with a
    // log entry and the lobby stays open.
    if (!start) {
        LUMO_LOG_ERROR(std::string("Ctr_BattleUI: no match mode for ") + (pvp ? "PvP" : "Survival"));
        return;
    }
    // The lobby stays open under the matching overlay; the mode calls back
    // when the match starts.
    std::weak_ptr<const bool> alive = gameObject().AliveToken();
    start([this, alive, pvp](int code) {
        // The matching may outlast the lobby, so the token is tested before any member is used.
        if (alive.expired()) return;
        if (pvp) OnResultPvpMatch(code);
        else OnResultSurvivalMatch(code);
    });
}

// The code plays no part: whichever value the mode reports, the lobby closes.
void Ctr_BattleUI::OnResultPvpMatch(int code) {
    (void)code;
    ClosePopup();
}

void Ctr_BattleUI::OnResultSurvivalMatch(int code) {
    (void)code;
    ClosePopup();
}

void Ctr_BattleUI::OnClickRanking() {
    if (!Online()) {
        ShowNoNetwork();
        return;
    }
    Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull();
    // The platform's own leaderboard comes first and opens even while the season clock is not
    // running; the game's rankings below do need the clock.
    if (helper && helper->CanShowLeaderboardUI()) {
        helper->GPGS_AGC_ShowLeaderboardUI(kLeaderboardId);
        if (SeasonReady()) AppServices::Get().Log_menu_move("battle_ranking");
        else RefuseWhileWaiting();
        return;
    }
    // No overlay to show it (off a phone, or signed out): the game's own
    // weekly and honour rankings, which need the season.
    if (!SeasonReady()) {
        RefuseWhileWaiting();
        return;
    }
    AppServices::Get().Log_menu_move("battle_ranking");
    InGameMgr* mgr = InGameMgr::Instance();
    auto* ranking = mgr && mgr->UI_BattleRanking ? mgr->UI_BattleRanking->GetComponent<Ctr_BattleRankingUi>() : nullptr;
    if (!ranking) {
        LUMO_LOG_ERROR("Ctr_BattleUI: no battle rankings in the scene");
        return;
    }
    // The panel is initialised here only if nothing has done so before, and always before it is
    // activated, so that its first showing finds its data set.
    if (!ranking->isInitialize)
        ranking->Initialize(AppDataMgrTypes::Rank_CategoryID::battle, AppDataMgr::Instance().Data_BattleRanking.Battle,
                            "game_battle_");
    ranking->gameObject().SetActive(true);
}

// Opens the previous season's result. The argument says whether that result is still due, so a tap
// here can become the showing that grants the season reward, not just a look back.
void Ctr_BattleUI::OnClickLastResult() {
    if (!Online()) {
        ShowNoNetwork();
        return;
    }
    if (!SeasonReady()) {
        RefuseWhileWaiting();
        return;
    }
    InGameMgr* mgr = InGameMgr::Instance();
    if (mgr && mgr->UI_BattleSeasonResult)
        mgr->UI_BattleSeasonResult->ShowPopup(BattleSeasonManager::Instance().NeedToShowSeasonResultPopup());
}
