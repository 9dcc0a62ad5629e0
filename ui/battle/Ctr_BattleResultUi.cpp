// The outcome is booked when the flow hands it over, before the screen shows:
// a player who quits on the result screen keeps what the battle earned. The
// showing only animates what is already stored, from the values kept in
// prev*/next*.

#include "ui/battle/Ctr_BattleResultUi.h"

#include <cmath>
#include <cstdlib>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/season/BattleSeasonManager.h"
#include "app/ui/AnimEventListener.h"
#include "app/ui/CommonUi.h"
#include "app/util/Debug.h"
#include "app/util/GameUtils.h"
#include "app/util/SpriteManager.h"
#include "platform/core/Format.h"
#include "platform/core/Time.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Completion.h"
#include "platform/tween/Manager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "play/InGameMgr.h"
#include "play/StatisticsManager.h"
#include "services/BattleRankBoards.h"
#include "services/Vexa_AppHelper.h"
#include "ui/ScreenUtil.h"
#include "ui/battle/BattleResultCommon.h"
#include "ui/battle/BattleResultMatch.h"
#include "ui/battle/Ctr_BattleRankingUi.h"
#include "ui/battle/Ctr_BattleSeasonResultPopup.h"

using battle_results::PlaySfx;
using battle_results::Tr;
using BattleResult = Battle::PvP::BattleResult;
using GameMode = AppDefine::GameMode;

namespace {

constexpr int kRewardAdType = 2;  // Vexa_AppHelper::ad_type::reward
constexpr float kPvpGameSeconds = 60;

// Read afresh on each call, so the same helper gives the total before and after AddBattlePoint.
int Points() { return AppDataMgr::Instance().Data_User.BattlePoint.Number(); }

std::string Decimal(int value) { return std::to_string(value); }

// A missing picture leaves the image empty, not a white box.
void ShowSprite(platform::Image* image, std::shared_ptr<const platform::render::Sprite> sprite) {
    image->SetColor(sprite ? platform::Color::white() : platform::Color{1, 1, 1, 0});
    image->SetSprite(std::move(sprite));
}

}  // namespace

// gaugeFillSpeed is in gauge lengths per second, so at 0.2 a full gauge takes 5 s.
// gaugeChangeDelay is the pause in seconds before the gauge and the counter start to move.
Ctr_BattleResultUi::Ctr_BattleResultUi() : gaugeFillSpeed(0.2f), gaugeChangeDelay(0.5f) {}

// A total of 0 takes the colour of a gain. It comes up when the video returns a whole loss: -8 + 8
// = 0.
std::string Ctr_BattleResultUi::EarnedText(const std::string& label, int total) {
    return platform::Format("{0}: <color='{1}'>{2}</color>", label, total < 0 ? "#e7012e" : "#ffe100", total);
}

// ---- booking an outcome ----

void Ctr_BattleResultUi::BeginOutcome() {
    // Must run before AddBattlePoint: it keeps the points, grade and gauge rate that the showing
    // animates from. Clearing earnBPbyAD keeps the video bonus of an earlier battle out of the new
    // earned total.
    AppDataMgr& data = AppDataMgr::Instance();
    prevPoint = Points();
    prevGrade = data.NowUserBattleGrade();
    prevPointRate = data.GetBattlePointRate();
    earnBPbyAD = 0;
}

// The counterpart of BeginOutcome, to be called once the points are booked. The texts start at
// prevPoint, not nextPoint, because DoCounter later counts from there to the new total.
void Ctr_BattleResultUi::EndOutcome() {
    AppDataMgr& data = AppDataMgr::Instance();
    nextGrade = data.NowUserBattleGrade();
    nextPoint = Points();
    nextPointRate = data.GetBattlePointRate();
    if (txtBattlePoint) txtBattlePoint->SetText(Decimal(prevPoint));
    if (txtChangePoint) txtChangePoint->SetText(Decimal(earnBP));
}

// The sprite arrives through a callback, which holds the image pointer alone and uses nothing else
// of the screen.
void Ctr_BattleResultUi::ShowResultPicture(const std::string& sprite, platform::Image* image) {
    if (!image) return;
    SpriteManager::Instance().GetUISprite("PopupUIAtlas", sprite, [image](auto found) { ShowSprite(image, found); });
}

void Ctr_BattleResultUi::ShowGradeIcon(int grade) {
    if (!Img_GradeIcon) return;
    platform::Image* icon = Img_GradeIcon;
    GameUtils::GetBattleGradeSprite(grade, [icon](auto sprite) { ShowSprite(icon, sprite); });
}

// Books a PvP battle in a fixed order: keep the old values, look up the reward, log the end of the
// game, add the points, read the new values, then update the statistics, which need the new total
// and grade. Call it before the screen is enabled, since RefreshUi animates from earnBP and the
// prev and next values set here.
void Ctr_BattleResultUi::SetPvpResult(int32_t resultValue, bool withAI) {
    const auto result = static_cast<BattleResult>(resultValue);
    AppDataMgr& data = AppDataMgr::Instance();
    AppDefine::GamePlayingData* game = screens::Snapshot();
    gameMode = GameMode::Battle_PVP;
    if (txtBattleMode) txtBattleMode->SetText(Tr("KEY_BATTLE_PVP"));
    playWithAI = withAI;
    BeginOutcome();
    // The reward follows the grade held before this battle, so a promotion earned here counts from
    // the next one. A grade without reward data falls back to a default-built RewardBP.
    pvpRewardBP = data.GetPvpRewardBPInfo(prevGrade).value_or(Config::Battle::Pvp::RewardBP{});
    showRv = false;
    earnBP = 0;

    // Lose, flee and draw all share the Obj_Lose panel, which is why their pictures go into
    // Img_Lose.
    screens::SetActive(Obj_Win, result == BattleResult::WIN);
    screens::SetActive(Obj_Lose, result != BattleResult::WIN);
    std::string endType;
    switch (result) {
    case BattleResult::WIN:
        ShowResultPicture("img_battle_result_win", Img_Win);
        earnBP = pvpRewardBP.win, endType = "win", showRv = pvpRewardBP.winRV;
        break;
    case BattleResult::LOSE:
        ShowResultPicture("img_battle_result_lose", Img_Lose);
        earnBP = pvpRewardBP.lose, endType = "lose", showRv = pvpRewardBP.loseRV;
        break;
    case BattleResult::FLEE:
        ShowResultPicture("img_battle_result_lose", Img_Lose);
        earnBP = pvpRewardBP.flee, endType = "quit", showRv = pvpRewardBP.fleeRV;
        break;
    // A draw, and also a value outside the three cases above, since resultValue is a plain integer
    // cast to the enum.
    default:
        ShowResultPicture("img_battle_result_draw", Img_Lose);
        earnBP = pvpRewardBP.draw, endType = "draw", showRv = pvpRewardBP.drawRV;
        break;
    }

    const bool isClear = game && game->playCards.empty();
    // The cast drops the fraction: with 12.5 s left the battle lasted 47.5 s and 47 is stored. The
    // result line further down keeps the fraction and shows 47.50.
    if (game) game->playingTime = static_cast<int32_t>(kPvpGameSeconds - game->pvpWinnerRemainSec);
    // The end-of-game events describe the battle before its points are booked.
    if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) {
        helper->Log_play_end_pvp(endType, isClear);
        helper->Log_play_stats_pvp();
    }
    data.AddBattlePoint(earnBP);
    EndOutcome();

    if (result == BattleResult::WIN) {
        StatisticsManager::AddPvpWonCount();
        StatisticsManager::AddBattleTotalWonCount();
    } else {
        StatisticsManager::AddBattleTotalLoseCount();  // a draw ends the win streak too
    }
    StatisticsManager::UpdateBattleBestScore(Points());
    StatisticsManager::UpdateBattleBestGrade(nextGrade);
    RefreshEarnBattlePoint();
    RefreshRvButton();

    // Result lines: a board cleared before the 60 s shows only the clearing side's score.
    const bool timeUp = !game || game->pvpRemainSec <= 0;
    const std::string time = Tr("KEY_RESULT_SUCCESS_TIME");
    const std::string mine = Tr("KEY_BATTLE_MY_SCORE");
    const std::string other = Tr("KEY_BATTLE_OTHER_SCORE");
    const float winnerRemain = game ? game->pvpWinnerRemainSec : 0;
    const std::string timeLine = platform::Format("{0} : {1:00.00}", time, kPvpGameSeconds - winnerRemain);
    const std::string mineLine = platform::Format("{0} : {1:#,##0}", mine, game ? game->score : 0);
    const std::string otherLine = platform::Format("{0} : {1:#,##0}", other, game ? game->pvpOtherScore : 0);
    const std::string mineNone = platform::Format("{0} : -", mine);
    const std::string otherNone = platform::Format("{0} : -", other);
    // Starts with all three values filled in and then blanks what does not apply. A win with 12.5
    // s left and a score of 1200 reads 47.50, 1,200 and a dash for the opponent; a loss before
    // time blanks the player's own score instead. A flight blanks all three, and a draw keeps them
    // all. Without a snapshot the time reads 60.00 and both scores 0, unless the player fled.
    std::string line1 = timeLine, line2 = mineLine, line3 = otherLine;
    if (result == BattleResult::FLEE) {
        line1 = platform::Format("{0} : -", time), line2 = mineNone, line3 = otherNone;
    } else if (result == BattleResult::WIN) {
        if (!timeUp) line3 = otherNone;
    } else if (result == BattleResult::LOSE) {
        if (!timeUp) line2 = mineNone;
    }
    if (txtResult1) txtResult1->SetText(line1);
    if (txtResult2) txtResult2->SetText(line2);
    if (txtResult3) txtResult3->SetText(line3);

    // The snapshot keeps the end time of the season the battle was played in. If the current
    // season's end time differs, the season has turned over in between and no rematch is offered.
    const bool seasonChanged =
        game && BattleSeasonManager::Instance().CurrentSeasonEndTimeString() != game->playBattleSeason;
    if (seasonChanged) Debug::LogError("IsInLastBattleSeason");
    // Assigned directly because ChangeRematchState refuses to leave CLOSE, and the previous battle
    // usually ends in that state.
    rematchState = result == BattleResult::FLEE || seasonChanged ? RematchState::CLOSE : RematchState::OPEN;
    RefreshRematchBtn();
    // The old grade stays on show until the grade animation swaps the icon through OnAnimEvt.
    ShowGradeIcon(prevGrade);
    screens::SetActive(Obj_BtnRestart, true);
    screens::SetActive(Obj_BtnRestartDisable, false);
}

// Unlike PvP, the caller supplies the earned points and the video button is offered whatever the
// outcome. The order of BeginOutcome, AddBattlePoint and EndOutcome is the same, and this too has
// to come before the screen is enabled.
void Ctr_BattleResultUi::SetSurvivalResult(int32_t rank, int32_t earnedBP, int32_t stageIndex) {
    AppDataMgr& data = AppDataMgr::Instance();
    AppDefine::GamePlayingData* game = screens::Snapshot();
    gameMode = GameMode::Battle_Survival;
    if (txtBattleMode) txtBattleMode->SetText(Tr("KEY_BATTLE_SURVIVAL"));
    BeginOutcome();
    earnBP = earnedBP;
    showRv = true;

    // The points decide the outcome, not the rank: 0 or fewer earned points count as a loss in the
    // panel, the statistics and the log.
    const bool won = earnedBP > 0;
    screens::SetActive(Obj_Win, won);
    screens::SetActive(Obj_Lose, !won);
    ShowResultPicture(platform::Format("img_battle_result_num_{0}", rank), won ? Img_Win : Img_Lose);
    data.AddBattlePoint(earnedBP);
    EndOutcome();

    if (won) StatisticsManager::AddBattleTotalWonCount();
    else StatisticsManager::AddBattleTotalLoseCount();
    StatisticsManager::UpdateBattleBestScore(Points());
    StatisticsManager::UpdateBattleBestGrade(nextGrade);
    RefreshEarnBattlePoint();
    // The end-of-game events of Survival describe the battle with its points booked.
    if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) {
        helper->Log_play_end_pvp(won ? "win" : "lose", stageIndex > 0);
        helper->Log_play_stats_pvp();
    }
    RefreshRvButton();

    // playingTime holds whole seconds here, so the two decimals are zeros: 95 shows as 95.00.
    if (txtResult1)
        txtResult1->SetText(
            platform::Format("{0} : {1:00.00}", Tr("KEY_GAMES_PLAY_TIME"), static_cast<double>(game ? game->playingTime : 0)));
    if (txtResult2)
        txtResult2->SetText(
            platform::Format("{0} : {1:#,##0}", Tr("KEY_BATTLE_TOTAL_OTHER"), game ? game->survivalTotalPlayer : 0));
    if (txtResult3) txtResult3->SetText(platform::Format("{0} : {1:#,##0}", Tr("KEY_BATTLE_RANK"), rank));

    rematchState = RematchState::HIDE_ALL;
    RefreshRematchBtn();
    ShowGradeIcon(prevGrade);
    screens::SetActive(Obj_BtnRestart, true);
    screens::SetActive(Obj_BtnRestartDisable, false);
}

// Shows the battle's points and the video bonus as one sum: 10 earned and 5 from the video read
// 15.
void Ctr_BattleResultUi::RefreshEarnBattlePoint() {
    if (txtEarnPoint) txtEarnPoint->SetText(EarnedText(Tr("KEY_BATTLE_EARNED_SCORE"), earnBP + earnBPbyAD));
}

// After a loss the button offers to cancel it; otherwise it offers 5 points. OnClickRV and
// OnShowAdResult work out the bonus by the same rule, so the three must change together.
void Ctr_BattleResultUi::RefreshRvButton() {
    screens::SetActive(Btn_RV, showRv);
    if (showRv && TxtRv) TxtRv->SetText(earnBP < 0 ? Tr("KEY_BATTLE_EVENT_OUT") : std::string("+5"));
}

// ---- showing ----

void Ctr_BattleResultUi::OnEnable() {
    // The ranking screen gets its board once, on the first showing. It keeps a pointer into the
    // user data, not a copy, so it sees later updates of that board.
    if (!isStart) {
        if (UI_BattleRanking && AppDataMgr::isExist()) {
            UI_BattleRanking->NowCaterogy = AppDataMgrTypes::Rank_CategoryID::battle;
            UI_BattleRanking->categoryRankingData = &AppDataMgr::Instance().Data_BattleRanking.Battle;
            UI_BattleRanking->appEvt_menumovePrefix = "game_battle_";
            UI_BattleRanking->isInitialize = true;
        }
        CheckSeasonEndBeforeRefreshUI();
        isStart = true;
        return;
    }
    CheckSeasonEndBeforeRefreshUI();
}

// Clearing rvAnswerPending means a video answer that arrives after the screen is hidden is dropped
// by OnShowAdResult and adds no points.
void Ctr_BattleResultUi::OnDisable() {
    // Hiding ends the showing's tasks; its subscriptions go with it.
    if (match && rematchSubscribed) match->UnsubscribeRematchChange();
    rematchSubscribed = false;
    if (AnimEvtListener) {
        AnimEvtListener->NotifyOnAnimEvt = nullptr;
        AnimEvtListener->NotifyOnAnimFinished = nullptr;
    }
    rvAnswerPending = false;
}

// A pending season result goes first. RefreshUi, and with it the sounds, the gauge and the rematch
// window, waits until that popup is deactivated, so none of it runs unseen behind the popup.
void Ctr_BattleResultUi::CheckSeasonEndBeforeRefreshUI() {
    InGameMgr* game = InGameMgr::Instance();
    IBattleSeasonResultPopup* popup = game ? game->UI_BattleSeasonResult : nullptr;
    if (popup && BattleSeasonManager::Instance().NeedToShowSeasonResultPopup()) {
        popup->ShowPopup(true);
        seasonWait = StartTask(screens::WaitForDeactivate(&popup->ScreenObject(), [this] { RefreshUi(); }));
        return;
    }
    RefreshUi();
}

// Starts one showing: resets its flags, hooks up the animation, starts the gauge and counter, then
// sets up the rematch offer. It leaves the rematchState chosen by SetPvpResult alone, so an offer
// closed there stays closed.
void Ctr_BattleResultUi::RefreshUi() {
    requestRematch = false;
    rematchTimeout = false;
    rematchAccepted = false;
    lastRematchNode.reset();
    AppServices& services = AppServices::Get();
    services.Log_menu_move("battle_result");
    // One key per showing: the later ad events of this screen carry the same string, which ties
    // them together.
    adsKey_Battle = platform::FormatValue(services.Time_PST_now(), "yyyy-MM-dd HH:mm:ss");

    if (Img_PointGauge) platform::tween::KillAll(Img_PointGauge);
    gradeUpAnimFinished = false;
    rvWatched = false;
    rvAnswerPending = false;
    // Kept disabled so that the grade animation does not play by itself; WaitGradeAnimation
    // enables it when the gauge reaches its end.
    if (Ani_GradeUp) Ani_GradeUp->SetEnabled(false);
    screens::SetActive(Obj_GradeUpFX, false);
    if (AnimEvtListener) {
        AnimEvtListener->NotifyOnAnimEvt = [this](int id) { OnAnimEvt(id); };
        AnimEvtListener->NotifyOnAnimFinished = [this] { OnAnimFinished(); };
    }
    StartGaugeAndCounter(earnBP, gaugeChangeDelay);
    if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) helper->Log_pvp_page_imp();
    services.Log_ads_show(adsKey_Battle, "result_pvp", "");
    PlaySfx("KEY_BATTLE_RESULT_POPUP_OPEN");

    if (gameMode == GameMode::Battle_Survival) {
        rematchState = RematchState::HIDE_ALL;
        RefreshRematchBtn();
        return;
    }
    // There is no room to listen to against an AI opponent. The offer simply closes after
    // kAiDeclineSeconds, even if the player has already sent a request.
    if (playWithAI) {
        StartTask(DoAiDecline());
        return;
    }
    const Battle::PvP::Info* info = match ? match->PvpInfo() : nullptr;
    if (!info || info->rematchDisabled || !match->IsRematchableUser()) {
        ChangeRematchState(RematchState::CLOSE);
    } else {
        match->SubscribeRematchChange([this](const Battle::PvP::Info::RematchInfo& node) { OnRematchChange(node); });
        // Set before the current node is handled: if that node is already "success",
        // OnRematchAccepted needs the flag to know that it has to unsubscribe.
        rematchSubscribed = true;
        // The opponent may have acted before this screen subscribed, so the state already in the
        // room is handled at once. If the subscription reports the same node too, the comparison
        // with lastRematchNode drops the repeat.
        OnRematchChange(info->pvpSync.roomData.rematch);
    }
    timerRematchTimeout = StartTask(DoRematchTimeout());
}

// ---- gauge and counter ----

void Ctr_BattleResultUi::StartGaugeAndCounter(int changePoint, float delay) {
    // The two tasks run side by side and share only the delay, so neither waits for the other to
    // finish.
    StartTask(DoGauge(changePoint, delay));
    StartTask(DoCounter(changePoint, delay));
}

// Moves at constant speed, so the duration follows the distance: from 0.3 to 0.7 at 0.2 per second
// takes 2 s. A speed of 0 or less gives a duration of 0, which avoids the division.
platform::Task Ctr_BattleResultUi::TweenFill(platform::Image* image, float to, const char* sound) {
    if (!image) co_return;
    if (sound) PlaySfx(sound);
    const float distance = std::fabs(image->fillAmount() - to);
    const float duration = gaugeFillSpeed > 0 ? distance / gaugeFillSpeed : 0;
    auto tween = platform::tween::FillAmount(*image, to, duration).SetEase(platform::tween::Ease::Linear);
    co_await platform::tween::Completion(tween);
    // Sets the exact target, so the next step of DoGauge does not start from a rounded value.
    image->SetFillAmount(to);
}

// The flag is cleared before the animator is enabled, so that an earlier end is not taken for this
// one. Normally the animation swaps the icon through OnAnimEvt; on a timeout the swap is done
// here, so the new grade still appears.
platform::Task Ctr_BattleResultUi::WaitGradeAnimation() {
    gradeUpAnimFinished = false;
    if (Ani_GradeUp) Ani_GradeUp->SetEnabled(true);
    float waited = 0;
    // An animation that never reports its end must not hold the gauge.
    while (!gradeUpAnimFinished && waited < kGradeAnimTimeoutSeconds) {
        co_await platform::NextFrame();
        waited += platform::Time::deltaTime();
    }
    if (!gradeUpAnimFinished) ChangeNextGradeIcon();
}

// Three overlaid images work together: the point gauge, the plus gauge that marks where a gain
// will end, and the minus gauge that shows a loss shrinking. A change within one grade is a single
// tween. A change of grade takes two, with the grade animation between them, because each grade
// has its own scale from 0 to 1.
platform::Task Ctr_BattleResultUi::DoGauge(int changePoint, float delay) {
    auto set = [](platform::Image* image, float value) {
        if (image) image->SetFillAmount(value);
    };
    const bool sameGrade = prevGrade == nextGrade;
    if (changePoint == 0) {
        if (sameGrade) set(Img_PointGauge, nextPointRate), set(Img_PlusPointGuage, 0), set(Img_MinusPointGauge, 0);
        co_return;
    }
    if (sameGrade && changePoint > 0) {
        set(Img_PointGauge, prevPointRate), set(Img_PlusPointGuage, nextPointRate), set(Img_MinusPointGauge, 0);
        co_await platform::WaitSeconds(delay);
        co_await TweenFill(Img_PointGauge, nextPointRate, "KEY_BATTLE_RESULT_GAUGE_UP");
    } else if (sameGrade) {
        set(Img_PointGauge, nextPointRate), set(Img_PlusPointGuage, 0), set(Img_MinusPointGauge, prevPointRate);
        co_await platform::WaitSeconds(delay);
        co_await TweenFill(Img_MinusPointGauge, nextPointRate, "KEY_BATTLE_RESULT_GAUGE_DOWN");
    } else if (changePoint > 0) {
        set(Img_PointGauge, prevPointRate), set(Img_PlusPointGuage, 1), set(Img_MinusPointGauge, 0);
        co_await platform::WaitSeconds(delay);
        co_await TweenFill(Img_PointGauge, 1, "KEY_BATTLE_RESULT_GAUGE_UP");
        PlaySfx("KEY_BATTLE_RESULT_RANK_UP");
        co_await WaitGradeAnimation();
        set(Img_PointGauge, 0), set(Img_PlusPointGuage, nextPointRate);
        co_await TweenFill(Img_PointGauge, nextPointRate, nullptr);
    } else {
        set(Img_PointGauge, 0), set(Img_PlusPointGuage, 0), set(Img_MinusPointGauge, prevPointRate);
        co_await platform::WaitSeconds(delay);
        co_await TweenFill(Img_MinusPointGauge, 0, "KEY_BATTLE_RESULT_GAUGE_DOWN");
        PlaySfx("KEY_BATTLE_RESULT_RANK_DOWN");
        co_await WaitGradeAnimation();
        set(Img_MinusPointGauge, 1), set(Img_PointGauge, nextPointRate);
        co_await TweenFill(Img_MinusPointGauge, nextPointRate, nullptr);
    }
}

platform::Task Ctr_BattleResultUi::DoCounter(int changePoint, float delay) {
    if (changePoint == 0) co_return;
    co_await platform::WaitSeconds(delay);
    // The step time is divided by the number of points, so the whole count aims at
    // kCounterStepSeconds whatever its size: 5 points take five long steps, 50 points fifty short
    // ones.
    const int steps = std::abs(changePoint);
    const float step = kCounterStepSeconds / static_cast<float>(steps);
    int shown = prevPoint;
    for (int i = 0; i < steps; ++i) {
        co_await platform::WaitSeconds(step);
        shown = CountStep(shown, changePoint);
        if (txtBattlePoint) txtBattlePoint->SetText(Decimal(shown));
    }
}

// Event 0 marks the moment in the grade animation at which the icon changes; other ids are
// ignored.
void Ctr_BattleResultUi::OnAnimEvt(int evtID) {
    if (evtID == 0) ChangeNextGradeIcon();
}

void Ctr_BattleResultUi::OnAnimFinished() { gradeUpAnimFinished = true; }

void Ctr_BattleResultUi::ChangeNextGradeIcon() { ShowGradeIcon(nextGrade); }

// ---- rematch ----

void Ctr_BattleResultUi::RefreshRematchBtn() {
    screens::SetActive(Btn_Rematch, rematchState == RematchState::OPEN);
    screens::SetActive(Btn_RematchWait, rematchState == RematchState::SENT);
    screens::SetActive(Btn_RematchRequested, rematchState == RematchState::RECV);
    screens::SetActive(Btn_RematchDisable, rematchState == RematchState::CLOSE);
}

// Sets the state without the checks and sounds of ChangeRematchState, so it can also leave CLOSE.
void Ctr_BattleResultUi::SetRematchState(RematchState state) {
    rematchState = state;
    RefreshRematchBtn();
}

// CLOSE is final for a showing: after a timeout, a refusal or a started video, a late "open" or
// "req" from the room cannot bring the offer back. Survival keeps HIDE_ALL.
void Ctr_BattleResultUi::ChangeRematchState(RematchState state) {
    if (gameMode == GameMode::Battle_Survival || rematchState == RematchState::CLOSE) return;
    rematchState = state;
    if (state == RematchState::SENT) PlaySfx("KEY_BATTLE_RESULT_REMATCH_SEND");
    if (state == RematchState::RECV) PlaySfx("KEY_BATTLE_RESULT_REMATCH_RECV");
    RefreshRematchBtn();
}

void Ctr_BattleResultUi::OnRematchChange(const Battle::PvP::Info::RematchInfo& node) {
    if (gameMode != GameMode::Battle_PVP || node.state.empty()) return;
    // The database may deliver one change twice: each change is handled once.
    if (lastRematchNode && lastRematchNode->state == node.state && lastRematchNode->uid == node.uid &&
        lastRematchNode->muid == node.muid)
        return;
    lastRematchNode = node;
    // A "req" node carries the uid of the player who asked. The player's own uid means the request
    // is waiting for an answer; another uid means the opponent is asking.
    if (node.state == "open") ChangeRematchState(RematchState::OPEN);
    else if (node.state == "req")
        ChangeRematchState(node.uid == GameUtils::GetBattleUUID() ? RematchState::SENT : RematchState::RECV);
    else if (node.state == "close") ChangeRematchState(RematchState::CLOSE);
    else if (node.state == "success") OnRematchAccepted(node.muid);
}

// The common end for both sides of a rematch. It unsubscribes first, so no further room change
// reaches this screen, and the success counts only if the rematch window has not run out.
void Ctr_BattleResultUi::OnRematchAccepted(const std::string& muid) {
    if (rematchAccepted) return;  // two "success" events start one rematch
    if (match && rematchSubscribed) match->UnsubscribeRematchChange();
    rematchSubscribed = false;
    if (rematchTimeout) {
        Debug::LogError("[PVP] 리매치 성공 했지만 10초 경과로 무시당함... ㅠㅠ");
        ChangeRematchState(RematchState::CLOSE);
        return;
    }
    rematchAccepted = true;
    if (match) {
        match->RematchPVP(muid);
        match->AddRematchCount();
    }
    ClosePopup();
}

// Runs out only if the player neither asks nor accepts in time, as BeginRematchRequest stops this
// timer.
platform::Task Ctr_BattleResultUi::DoRematchTimeout() {
    co_await platform::WaitSeconds(kRematchWindowSeconds);
    rematchTimeout = true;
    ChangeRematchState(RematchState::CLOSE);
}

platform::Task Ctr_BattleResultUi::DoAiDecline() {
    co_await platform::WaitSeconds(kAiDeclineSeconds);
    ChangeRematchState(RematchState::CLOSE);
}

void Ctr_BattleResultUi::SendRematchRequest() {
    if (!match) {
        ChangeRematchState(RematchState::CLOSE);
        return;
    }
    // Code -1 closes the offer. Any other code changes nothing here: the outcome then comes
    // through OnRematchChange.
    match->RequestRematchReq([this](int32_t code) {
        if (code == -1) ChangeRematchState(RematchState::CLOSE);
    });
}

// The checks shared by asking and accepting. The connection is tested before requestRematch is
// set, so a tap made offline does not use up the one request of this showing.
bool Ctr_BattleResultUi::BeginRematchRequest() {
    if (!AppServices::Get().isInternetConnected()) {
        battle_results::ShowNoNetwork();
        return false;
    }
    if (requestRematch) return false;
    requestRematch = true;
    // Without this, the window could run out while the opponent is still deciding, and
    // OnRematchAccepted would then ignore the success.
    StopTask(timerRematchTimeout);
    AppServices::Get().Log_menu_move("battle_result_rebattle");
    return true;
}

void Ctr_BattleResultUi::OnClickRematch() {
    if (!BeginRematchRequest()) return;
    ChangeRematchState(RematchState::SENT);
    SendRematchRequest();
}

// Leaves the state at RECV: the requested button stays until the room reports "success" or
// "close", or the request fails.
void Ctr_BattleResultUi::OnClickRematchAccept() {
    if (BeginRematchRequest()) SendRematchRequest();
}

// ---- rewarded video ----

void Ctr_BattleResultUi::OnClickRV() {
    if (rvAnswerPending) return;  // one tap, one ad
    AppServices& services = AppServices::Get();
    if (!services.isRewardAdsAble(0)) {
        if (CommonUi* ui = CommonUi::Instance())
            ui->ShowMsgTextPopup("KEY_COMMON_ATTENTION", "KEY_COMMON_AD_LOAD_FAILED", CommonUi::MsgButtonType::OK, {},
                                 {}, {}, "KEY_CODE_BUTTON_YES", "KEY_CODE_BUTTON_NO");
        return;
    }
    services.Log_menu_move("battle_result_ad");
    const int bonus = earnBP < 0 ? -earnBP : 5;
    services.Log_ads("ads_imps", adsKey_Battle, kRewardAdType, "result_pvp", Decimal(bonus),
                     {{"cool_time", int64_t{0}}, {"time_outcome", std::string("show")},
                      {"probability", int64_t{100}}, {"prob_outcome", std::string("show")}});
    services.Log_ads("ads_start", adsKey_Battle, kRewardAdType, "result_pvp", Decimal(bonus));
    // Set before the ad call, so that an answer given during the call itself is still accepted.
    rvAnswerPending = true;
    services.ShowRewardedAds(0, [this](bool ok) { OnShowAdResult(ok); });
    ChangeRematchState(RematchState::CLOSE);  // starting the video ends the rematch offer
}

void Ctr_BattleResultUi::OnShowAdResult(bool bResult) {
    // An ad service may answer one video twice: only its first answer counts.
    if (!rvAnswerPending) return;
    rvAnswerPending = false;
    // Any first answer counts as a video seen, even one without a reward, so closing or replaying
    // afterwards skips the interstitial.
    rvWatched = true;
    if (!bResult) return;
    screens::SetActive(Btn_RV, false);
    AppDataMgr& data = AppDataMgr::Instance();
    // Books the bonus as a second outcome on top of the first. The prev values are read again from
    // the stored data, so the gauge and counter start from the total after the battle rather than
    // before it.
    prevPoint = Points();
    prevGrade = data.NowUserBattleGrade();
    prevPointRate = data.GetBattlePointRate();
    // The whole loss comes back, even where the 0 floor took less of it.
    earnBPbyAD = earnBP < 0 ? -earnBP : 5;
    AppServices::Get().Log_ads("ads_end", adsKey_Battle, kRewardAdType, "result_pvp", Decimal(earnBPbyAD));
    data.AddBattlePoint(earnBPbyAD);
    nextGrade = data.NowUserBattleGrade();
    StatisticsManager::UpdateBattleBestScore(Points());
    StatisticsManager::UpdateBattleBestGrade(nextGrade);
    BattleRankBoards::Instance().UploadToBattleRankingServer();
    nextPoint = Points();
    nextPointRate = data.GetBattlePointRate();
    RefreshEarnBattlePoint();
    // The icon is set at once here, without waiting for the grade animation that DoGauge plays if
    // the bonus changes the grade.
    ShowGradeIcon(nextGrade);
    // No delay this time, as the player has just come back from the video and the total is already
    // on show.
    StartGaugeAndCounter(earnBPbyAD, 0);
}

// ---- leaving ----

void Ctr_BattleResultUi::OnClickClose() {
    AppServices::Get().Log_menu_move("battle_result_close");
    if (match) {
        match->ClearRematchCount();
        match->QuitPvp();
    }
    // The mode and the video flag are copied before the screen is hidden, and the interstitial
    // callback captures just the game, so what follows does not depend on this screen's state.
    const GameMode mode = gameMode;
    const bool watched = rvWatched;
    ClosePopup();
    InGameMgr* game = InGameMgr::Instance();
    if (!game) return;
    if (watched) game->OnResultPopupCloseByUser();
    else game->ShowInterstitial(mode, InGameMgr::GameStartType::NORMAL, [game] { game->OnResultPopupCloseByUser(); });
    if (AppDefine::GamePlayingData* snapshot = screens::Snapshot()) game->NowGameMode = snapshot->NowGameMode;
}

// Saves the booked points, then takes the screen down. Clearing rematchSubscribed before the
// object is deactivated keeps OnDisable from unsubscribing a second time.
void Ctr_BattleResultUi::ClosePopup() {
    AppDataMgr::Instance().SaveUserData();
    if (AnimEvtListener) {
        AnimEvtListener->NotifyOnAnimEvt = nullptr;
        AnimEvtListener->NotifyOnAnimFinished = nullptr;
    }
    if (match && rematchSubscribed) match->UnsubscribeRematchChange();
    rematchSubscribed = false;
    if (Ani_GradeUp) Ani_GradeUp->SetEnabled(false);
    screens::SetActive(Obj_GradeUpFX, false);
    gameObject().SetActive(false);
}

void Ctr_BattleResultUi::OnClickReplay() {
    if (!AppServices::Get().isInternetConnected()) {
        battle_results::ShowNoNetwork();
        return;
    }
    AppServices::Get().Log_menu_move("battle_result_restart");
    InGameMgr* game = InGameMgr::Instance();
    if (rvWatched || !game) {
        RestartBattle();
        return;
    }
    game->ShowInterstitial(gameMode, InGameMgr::GameStartType::REPLAY, [this] { RestartBattle(); });
}

// Looks for a new match, so the rematch count starts over. The screen closes only on
// MATCH_SUCCESS; with any other code the player stays on the result and can try again.
void Ctr_BattleResultUi::RestartBattle() {
    PlaySfx("KEY_BATTLE_RESULT_RESTART");
    if (!match) return;
    match->ClearRematchCount();
    match->SetPvpStartType(4);
    auto onResult = [this](MatchResultCode code) {
        if (code == MatchResultCode::MATCH_SUCCESS) ClosePopup();
    };
    if (gameMode == GameMode::Battle_Survival) match->StartSurvival(onResult);
    else match->StartPVP(onResult);
}

void Ctr_BattleResultUi::OnClickRanking() {
    AppServices::Get().Log_menu_move("battle_result_rank");
    Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull();
    if (helper && helper->CanShowLeaderboardUI()) {
        helper->GPGS_AGC_ShowLeaderboardUI("BattleTotalScore");
        return;
    }
    // No overlay to show it (off a phone, or signed out): the game's own battle rankings.
    if (UI_BattleRanking) UI_BattleRanking->gameObject().SetActive(true);
}

// A target of -1 switches the interstitial off, and so does a video answered in this showing.
// Otherwise the game decides, and without a game the answer is no.
bool Ctr_BattleResultUi::IsNeedToShowInterstitial(const std::string& type, int targetElapsedTime) {
    if (targetElapsedTime == -1 || rvWatched) return false;
    InGameMgr* game = InGameMgr::Instance();
    return game && game->IsNeedToShowInterstitial(type, targetElapsedTime);
}
