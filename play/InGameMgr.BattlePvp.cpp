// One PvP game on the device: the deal of the room's stage on the player's
// board and on the opponent board, the 60 s clock with its alarm, the pause
// rule, the own moves sent to the match, the opponent's moves replayed (a
// person's action stream or an AI's solver path), the priced undo, the end of
// play, the result, the win streak and the hand-over to the result screen.
//
// The clock, the network check, the replay and the AI run as tasks between
// the start of PLAYING and the end of play; every end path checks PLAYING
// first, so two ends in one frame finish the game once.

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/records/Json.h"
#include "app/season/BattleSeasonManager.h"
#include "app/ui/CheckNetworkPopup.h"
#include "app/ui/CommonUi.h"
#include "app/util/GameUtils.h"
#include "engine/SolutionFinder.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Completion.h"
#include "play/BattleResultScreen.h"
#include "play/CardCtr.h"
#include "play/GameBoard.h"
#include "play/InGameMgr.Battle.h"
#include "play/InGameMgr.h"
#include "play/StatisticsManager.h"
#include "services/BattleRankBoards.h"
#include "services/CloudVariables.h"
#include "services/Vexa_AppHelper.h"

using AppDefine::GameMode;
using Battle::PvP::BattleResult;

namespace {

constexpr int kRunScoreStep = 10;
constexpr int kRunScoreMax = 50;
constexpr const char* kDraw = "draw";
constexpr const char* kBattleTotalScore = "BattleTotalScore";
constexpr const char* kPrefPlayStartPvp = "play_start_pvp";

IPvpMatch*& MatchSlot() {
    static IPvpMatch* match = nullptr;
    return match;
}

void PlaySound(const char* key) { AudioMgr::Instance().PlaySFX_Key(key); }

AppDefine::GamePlayingData& Playing() { return *AppDataMgr::Instance().Data_Playing; }

const char* StateName(InGameMgr::GameState state) {
    switch (state) {
        case InGameMgr::GameState::UNKNOWN: return "UNKNOWN";
        case InGameMgr::GameState::INIT: return "INIT";
        case InGameMgr::GameState::IDLE: return "IDLE";
        case InGameMgr::GameState::MAKING: return "MAKING";
        case InGameMgr::GameState::PLAYING: return "PLAYING";
        case InGameMgr::GameState::CLEAR: return "CLEAR";
        case InGameMgr::GameState::PVP_FINISH_WAIT: return "PVP_FINISH_WAIT";
        case InGameMgr::GameState::PVP_FINISH: return "PVP_FINISH";
        case InGameMgr::GameState::SURVIVAL_FINISH_WAIT: return "SURVIVAL_FINISH_WAIT";
        case InGameMgr::GameState::SURVIVAL_FINISH: return "SURVIVAL_FINISH";
    }
    return "UNKNOWN";
}

const char* ResultName(BattleResult result) {
    switch (result) {
        case BattleResult::FLEE: return "FLEE";
        case BattleResult::LOSE: return "LOSE";
        case BattleResult::DRAW: return "DRAW";
        case BattleResult::WIN: return "WIN";
    }
    return "UNKNOWN";
}

InGameMgr::AlarmState operator|(InGameMgr::AlarmState a, InGameMgr::AlarmState b) {
    return static_cast<InGameMgr::AlarmState>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

InGameMgr::AlarmState Without(InGameMgr::AlarmState a, InGameMgr::AlarmState b) {
    return static_cast<InGameMgr::AlarmState>(static_cast<int32_t>(a) & ~static_cast<int32_t>(b));
}

}  // namespace

void InGameMgr::SetPvpMatch(IPvpMatch* match) { MatchSlot() = match; }
IPvpMatch* InGameMgr::PvpMatch() { return MatchSlot(); }

// ---- the start ----

void InGameMgr::PlayPVP() {
    StopTask(handlePvpStart);
    StopTask(handlePvpFinish);  // a new game supersedes what is left of the last one's finish
    IPvpMatch* match = PvpMatch();
    pvpInfo = match ? match->PvpInfo() : nullptr;
    if (!pvpInfo) {
        LUMO_LOG_ERROR("[PlayPVP] no match is set up");
        return;
    }
    handlePvpStart = StartTask(StartPVPGame());
}

platform::Task InGameMgr::StartPVPGame() {
    if (comboIndicator) comboIndicator->SetActive(false);
    ChangeGameState(GameState::MAKING);
    pvpAlramState = AlarmState::OFF;
    if (Ui_MainMenu) {
        Ui_MainMenu->SetActiveBattleGrade(true);
        Ui_MainMenu->SetActivePvpBoard(true);
    }
    co_await ClearForNewGame();
    if (pvpGameBoard) pvpGameBoard->ClearBoard();

    // The snapshot of the new game.
    const Battle::PvP::Info::PvpSyncInfo::RoomData& room = pvpInfo->pvpSync.roomData;
    ApplyBattleStartValues(GameMode::Battle_PVP, room.stage, room.seed, room.difficult);
    AppDefine::GamePlayingData& playing = Playing();
    playing.score = 0;
    playing.pvpRemainSec = kPvpGameSeconds;
    StatisticsManager::AddPvpPlayCount();
    RefreshPvpUndoBtn();
    RequestNewStage();

    co_await platform::WaitWhile([this] { return stageCreationState == StageCreationState::IN_PROGRES; });
    if (stageCreationState != StageCreationState::SUCCESS || listStockCards.empty()) {
        // A deal that can't be played ends the match: the room is left, the
        // player is told and taken back to the game menu.
        LUMO_LOG_ERROR("스테이지 생성중 에러 발생!");
        if (IPvpMatch* match = PvpMatch()) match->QuitPvp();
        if (Ui_MainMenu) {
            Ui_MainMenu->SetActiveBattleGrade(false);
            Ui_MainMenu->SetActivePvpBoard(false);
            Ui_MainMenu->SetVisibleBottomMenu(true);
        }
        pvpInfo = nullptr;
        AbandonFailedStart();
        co_return;
    }
    // The game is on disk from its start: a device that dies in it (no quit, no pause) finds it
    // unfinished at the next start and ends it as the flight a quit would have been.
    AppDataMgr::Instance().SavePlayingData();
    if (pvpGameBoard)
        pvpGameBoard->Initialize(
            stageRawData, [this] { return SpawnCard(); }, [this](CardCtr* card) { DespawnCard(card); });
    gamePlayCountInSession += 1;
    battlePlayCountInSession += 1;
    if (platform::Preferences::GetInt(kPrefPlayStartPvp, 0) == 0) {
        evt_pvp_start_type = 1;
        platform::Preferences::SetInt(kPrefPlayStartPvp, 1);
    }
    Vexa_AppHelper& helper = Vexa_AppHelper::Instance();
    helper.Log_play_start_pvp(pvpInfo->isVersusAI, evt_pvp_start_type);
    helper.Log_play_start(evt_pvp_start_type == 3 || evt_pvp_start_type == 4 ? "y" : "n");
    evt_pvp_start_type = 2;  // the next game comes from the lobby unless its starter says otherwise
    co_await platform::NextFrame();

    if (Ui_MainMenu) {
        Ui_MainMenu->RefreshUi();
        Ui_MainMenu->RefreshPvpRemainTime(kPvpGameSeconds);
    }
    PlaySound("KEY_BATTLE_INGAME_START");
    if (uiPvpStartNotice) {
        auto finished = std::make_shared<bool>(false);
        const auto& other = pvpInfo->pvpSync.roomData.otherData;
        uiPvpStartNotice->Show(GameUtils::GetBattleNickName(), AppDataMgr::Instance().NowUserBattleGrade(), other.name,
                               other.grade, [finished] { *finished = true; });
        // A notice closed from outside counts as finished.
        co_await platform::WaitUntil(
            [this, finished = finished.get()] { return *finished || !uiPvpStartNotice->ScreenObject().activeSelf(); });
    }

    co_await DealPvpBoards();

    auto bannerDone = std::make_shared<bool>(UI_GameStartNotice == nullptr);
    if (UI_GameStartNotice) UI_GameStartNotice->ShowNotice([bannerDone] { *bannerDone = true; });
    PlaySound("KEY_GAME_START");
    co_await platform::WaitUntil([bannerDone = bannerDone.get()] { return *bannerDone; });  // the frame keeps it

    ChangeGameState(GameState::PLAYING);  // starts the clock and the network check
    indexHandledAction = 0;
    ResetOpponentReplay();
    if (pvpInfo->isVersusAI) {
        StartPvpAI();
    } else {
        NotifyPlayCardMatch.Add(this, [this](const AppDefine::CardData& card) { OnPvpPlayCardMatch(card); });
        NotifyStockOpen.Add(this, [this](const AppDefine::CardData& card) { OnPvpStockOpen(card); });
        StopTask(handlePvpReplay);
        handlePvpReplay = StartTask(HandleActionsFromServer());
    }
    handlePvpStart.Reset();
}

// Both boards dealt side by side: play cards one per frame, the stock, then
// the first waste card.
platform::Task InGameMgr::DealPvpBoards() {
    if (pvpGameBoard) pvpGameBoard->DealPlayCards();
    PlaySound("KEY_CARD_PLAY_DEAL");
    const std::vector<CardCtr*> dealt = listPlayCards;
    for (CardCtr* card : dealt) {
        card->DoDealToPlay();
        co_await platform::NextFrame();
    }

    if (pvpGameBoard) pvpGameBoard->DealStockPile();
    CardCtr* top = listStockCards.front();
    co_await platform::tween::Completion(top->MoveStraightStockPile());
    for (size_t i = 1; i < listStockCards.size(); ++i) listStockCards[i]->transform().SetLocalPosition({0, 0, 0});
    co_await platform::WaitSeconds(0.2f);

    if (pvpGameBoard) pvpGameBoard->DealWaste();
    AddCardToWaste(top);
    Playing().cardRunHistory.front().push_back(top->data->number);
    top->DoMoveStockToWaste(nullptr);
    PlaySound("KEY_CARD_STOCK_START");
    UpdateStockCascade(false);
    co_await platform::WaitSeconds(0.2f);
}

void InGameMgr::RematchPVP(const std::string& rematchMUID) {
    if (UI_BattlePopup) UI_BattlePopup->ShowPopup();
    IPvpMatch* match = PvpMatch();
    if (!match) return;
    match->PrepareRematch(rematchMUID, [this] {
        if (UI_BattlePopup) UI_BattlePopup->ScreenObject().SetActive(false);
    });
}

// ---- own moves ----

void InGameMgr::OnPvpPlayCardMatch(const AppDefine::CardData& cardData) {
    AiCardActionInfo action;
    action.type = static_cast<int32_t>(ActionType::PLAY_CARD_TOUCH);
    action.cardID = cardData.id;
    action.cardNum = cardData.number;
    if (IPvpMatch* match = PvpMatch()) match->PvpSyncToServer(action);
}

void InGameMgr::OnPvpStockOpen(const AppDefine::CardData& cardData) {
    AiCardActionInfo action;
    action.type = static_cast<int32_t>(ActionType::STOCK_TOUCH);
    action.cardID = cardData.id;
    action.cardNum = cardData.number;
    if (IPvpMatch* match = PvpMatch()) match->PvpSyncToServer(action);
}

// ---- clock and alarm ----

void InGameMgr::StartPvpTimer() {
    StartNetworkChecker();
    // Against a person the clock counts from the room's start as this device heard it (the
    // other device heard it at the same moment): the start's deal, however long it took
    // here, is already off it, and both clocks run out together.
    if (pvpInfo && !pvpInfo->isVersusAI && pvpInfo->playStartedAt) {
        const float since = platform::Time::realtimeSinceStartup() - *pvpInfo->playStartedAt;
        Playing().pvpRemainSec = std::clamp(kPvpGameSeconds - since, 0.0f, kPvpGameSeconds);
        if (Ui_MainMenu) Ui_MainMenu->RefreshPvpRemainTime(Playing().pvpRemainSec);
    }
    pvpClockSteppedAt = platform::Time::realtimeSinceStartup();
    StopTask(timerPvpGame);
    timerPvpGame = StartTask(PvpTimer());
}

void InGameMgr::StopPvpTimer() {
    StopNetworkChecker();
    StopTask(timerPvpGame);
    timerPvpGame.Reset();
}

platform::Task InGameMgr::PvpTimer() {
    while (true) {
        co_await platform::NextFrame();
        AppDefine::GamePlayingData& playing = Playing();
        // Real seconds, stalls included: a slow frame here takes no time off the other's clock.
        const float now = platform::Time::realtimeSinceStartup();
        playing.pvpRemainSec -= now - pvpClockSteppedAt;
        pvpClockSteppedAt = now;
        if (playing.pvpRemainSec <= kPvpAlarmSeconds) PlayPvpAlarm(AlarmState::TIME);
        if (Ui_MainMenu) Ui_MainMenu->RefreshPvpRemainTime(playing.pvpRemainSec);
        if (playing.pvpRemainSec <= 0) break;
    }
    Playing().pvpRemainSec = 0;
    if (Ui_MainMenu) Ui_MainMenu->RefreshPvpRemainTime(0);
    timerPvpGame.Reset();
    OnPvpTimeout();
}

void InGameMgr::PlayPvpAlarm(AlarmState playBy) {
    if (pvpAlramState == AlarmState::OFF) AudioMgr::Instance().PlayLoopSFX_Key("KEY_BATTLE_PVP_ALARM");
    pvpAlramState = pvpAlramState | playBy;
}

void InGameMgr::StopPvpAlarm(AlarmState stopBy) {
    if (pvpAlramState == AlarmState::OFF) return;
    pvpAlramState = Without(pvpAlramState, stopBy);
    if (pvpAlramState == AlarmState::OFF) AudioMgr::Instance().StopLoopSFX();
}

// ---- pause ----

void InGameMgr::OnPvpApplicationPause(bool pause) {
    if (NowGameState() != GameState::PLAYING) return;
    AppServices& services = AppServices::Get();
    if (pause) {
        onlineWhenPaused = services.isInternetConnected();
        pauseStart = platform::Clock::MonotonicMillis();
        return;
    }
    if (!pauseStart) return;  // a resume without a pause seen
    // On the monotonic clock: setting the device's clock during a pause
    // neither wins nor loses the game.
    const float elapsed = static_cast<float>(platform::Clock::MonotonicMillis() - *pauseStart) / 1000.0f;
    pauseStart.reset();
    if (!onlineWhenPaused && !services.isInternetConnected()) disconnectedTime += elapsed;
    aiPausedTime += elapsed;
    AppDefine::GamePlayingData& playing = Playing();
    playing.pvpRemainSec = std::max(0.0f, playing.pvpRemainSec - elapsed);
    if (Ui_MainMenu) Ui_MainMenu->RefreshPvpRemainTime(playing.pvpRemainSec);
    if (elapsed > kBattleOfflineSeconds) TimeOutLosePvp(false);
}

void InGameMgr::TimeOutLosePvp(bool offline) {
    StopPvpPlay();
    StopPvpAI();
    if (IPvpMatch* match = PvpMatch()) match->OnAppPauseTimeout();
    if (pvpInfo) {
        pvpInfo->pvpSync.roomData.winner.uid = pvpInfo->pvpSync.roomData.otherData.uid;
        pvpInfo->loseByOffline = true;
        pvpInfo->rematchDisabled = true;
    }
    auto finish = [this] {
        SetNowGameState(GameState::PVP_FINISH);
        OnEnterStatePvpFinish();
    };
    CheckNetworkPopup* popup = UI_CheckNetworkPopup ? UI_CheckNetworkPopup->GetComponent<CheckNetworkPopup>() : nullptr;
    if (offline && popup) {
        popup->Show(finish);
    } else {
        finish();
    }
}

// ---- the opponent ----

platform::Task InGameMgr::HandleActionsFromServer() {
    while (true) {
        if (NowGameState() == GameState::PLAYING && pvpInfo && pvpInfo->pvpSync.otherActions) {
            const auto& actions = pvpInfo->pvpSync.otherActions->actions;
            if (indexHandledAction >= 0 && indexHandledAction < static_cast<int32_t>(actions.size())) {
                const CardActionInfo action = actions[static_cast<size_t>(indexHandledAction)];
                DoSyncedAction(action);
                indexHandledAction += 1;
            }
        }
        co_await platform::NextFrame();
    }
}

void InGameMgr::ResetOpponentReplay() {
    aiCardRun = 0;
    opponentMoves.clear();
    opponentUndoPrice = AppDataMgr::Instance().battleConfig.pvp.undo;
}

// The opponent's score follows its own game's rules: a played card earns its
// run's points, an undo costs its price (one step more each time) and takes
// back what the undone move earned and the run it broke, never below 0.
void InGameMgr::DoSyncedAction(const CardActionInfo& action) {
    int32_t& score = Playing().pvpOtherScore;
    bool ok = false;
    switch (static_cast<ActionType>(action.type)) {
        case ActionType::STOCK_TOUCH:
            ok = AITouchStock();
            if (ok) {
                opponentMoves.push_back({false, 0, aiCardRun});
                aiCardRun = 0;
            }
            break;
        case ActionType::PLAY_CARD_TOUCH:
            ok = AITouchPlayCard(action.cardID);
            // Only an accepted play scores: a refused one is no move of the opponent.
            if (ok) {
                const int32_t earned = std::min((aiCardRun + 1) * kRunScoreStep, kRunScoreMax);
                opponentMoves.push_back({true, earned, aiCardRun});
                aiCardRun += 1;
                score += earned;
            }
            break;
        case ActionType::UNDO:
            // The sender paid before its board took the move back.
            score = std::max(0, score - opponentUndoPrice);
            opponentUndoPrice += AppDataMgr::Instance().battleConfig.pvp.undo;
            ok = pvpGameBoard && pvpGameBoard->OnUndo();
            if (ok && !opponentMoves.empty()) {
                const OpponentMove undone = opponentMoves.back();
                opponentMoves.pop_back();
                score = std::max(0, score - undone.earned);
                aiCardRun = undone.runBefore;
            }
            break;
        default: return;
    }
    if (!ok) LUMO_LOG_ERROR("AI FAIL");
    if (!pvpGameBoard) return;
    if (pvpGameBoard->GetRemainPlayCardCount() <= kPvpCardAlarmCards) {
        PlayPvpAlarm(AlarmState::CARD);
    } else {
        StopPvpAlarm(AlarmState::CARD);
    }
}

bool InGameMgr::AITouchPlayCard(int32_t cardID) { return pvpGameBoard && pvpGameBoard->OnTouchPlayCard(cardID); }

bool InGameMgr::AITouchStock() { return pvpGameBoard && pvpGameBoard->OnTouchStock(); }

void InGameMgr::OtherUndo() {
    if (pvpGameBoard) pvpGameBoard->OnUndo();
}

int InGameMgr::CatchUpOpponentReplay() {
    if (pvpInfo && pvpInfo->pvpSync.otherActions && !pvpInfo->isVersusAI) {
        const auto& actions = pvpInfo->pvpSync.otherActions->actions;
        while (indexHandledAction >= 0 && indexHandledAction < static_cast<int32_t>(actions.size())) {
            const CardActionInfo action = actions[static_cast<size_t>(indexHandledAction)];
            DoSyncedAction(action);
            indexHandledAction += 1;
        }
    }
    return pvpGameBoard ? pvpGameBoard->GetRemainPlayCardCount() : 0;
}

// ---- the AI ----

void InGameMgr::StartPvpAI() {
    AiThinkTimes times;
    for (const auto& row : AppDataMgr::Instance().battleConfig.Common.aiDifficult)
        times.aiDifficult.push_back({row.diff, row.min, row.max});
    if (times.aiDifficult.empty()) times.aiDifficult.push_back({1, 1.0f, 3.0f});  // the solver needs one row
    SolutionFinder finder(nlohmann::json::parse(records::ToJsonText(stageRawData)), times);
    pvpInfo->aiSolution = finder.FindSolution(pvpInfo->aiDifficulty, 0);
    aiCardRun = 0;
    aiPausedTime = 0;
    StopTask(handlePvpAI);
    handlePvpAI = StartTask(DoPvpAIPlay());
}

platform::Task InGameMgr::DoPvpAIPlay() {
    const std::vector<AiCardActionInfo> path = pvpInfo->aiSolution;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i == 0) {
            co_await platform::NextFrame();
        } else if (aiPausedTime > path[i].idleSec) {
            aiPausedTime -= path[i].idleSec;
            co_await platform::NextFrame();
        } else {
            const float wait = path[i].idleSec - aiPausedTime;
            aiPausedTime = 0;
            co_await platform::WaitSeconds(wait);
        }
        while (!AppServices::Get().isInternetConnected()) {
            co_await platform::NextFrame();
            aiPausedTime += platform::Time::deltaTime();
        }
        DoAIAction(path[i], static_cast<int>(i));
    }
    handlePvpAI.Reset();
    // A path cut by the solver's node cap (or none at all) leaves cards on the
    // AI's board: the AI stops there and the game runs on to the player's
    // clear or the clock.
    if (pvpGameBoard && pvpGameBoard->GetRemainPlayCardCount() == 0) {
        pvpInfo->aiCleared = true;
        OnAIClearStage();
    }
}

void InGameMgr::DoAIAction(const AiCardActionInfo& action, int index) {
    (void)index;
    CardActionInfo rebased = action;
    if (action.type == static_cast<int32_t>(ActionType::PLAY_CARD_TOUCH))
        rebased.cardID = StreamCardID(action.cardID, Playing().LowestCardID);
    DoSyncedAction(rebased);
}

void InGameMgr::StopPvpAI() {
    if (!pvpInfo || !pvpInfo->isVersusAI) return;
    StopTask(handlePvpAI);
    handlePvpAI.Reset();
}

// ---- end of play ----

void InGameMgr::StopPvpPlay() {
    StopPvpAlarm(AlarmState::ALL);
    StopTask(handlePvpReplay);
    handlePvpReplay.Reset();
    NotifyPlayCardMatch.Remove(this);
    NotifyStockOpen.Remove(this);
    StopPvpTimer();
}

void InGameMgr::OnPvpStageClear() { EndPvpPlay(&IPvpMatch::OnGameClearByPlayer); }

void InGameMgr::OnPvpTimeout() { EndPvpPlay(&IPvpMatch::OnGameOverByTimeout); }

// This side's play is over: against the AI the result is made here; otherwise
// the match is told (`tell`) and the result comes from the server.
void InGameMgr::EndPvpPlay(void (IPvpMatch::*tell)()) {
    if (NowGameState() != GameState::PLAYING) return;
    StopPvpPlay();
    if (pvpInfo && pvpInfo->isVersusAI) {
        MockupPvpFinishWait();
        return;
    }
    // The state first: the match may answer with its result at once.
    SetNowGameState(GameState::PVP_FINISH_WAIT);
    if (IPvpMatch* match = PvpMatch()) (match->*tell)();
}

void InGameMgr::OnRecvGameOver() {
    if (NowGameState() != GameState::PLAYING) return;
    StopPvpPlay();
    // The other clock ran out a moment before ours: ours is out too, not cut short.
    AppDefine::GamePlayingData& playing = Playing();
    if ((!pvpInfo || !pvpInfo->opponentLeft) && playing.pvpRemainSec <= kPvpClockSkewSeconds) {
        playing.pvpRemainSec = 0;
        if (Ui_MainMenu) Ui_MainMenu->RefreshPvpRemainTime(0);
    }
    SetNowGameState(GameState::PVP_FINISH_WAIT);
}

void InGameMgr::OnPvpOpponentLeft() {
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMiddleToastMSG(CommonUi::GetLocalizeTextCheckString("KEY_BATTLE_OPPONENT_LEFT"));
}

void InGameMgr::OnAIClearStage() {
    if (NowGameState() != GameState::PLAYING) return;
    StopPvpPlay();
    MockupPvpFinishWait();
}

void InGameMgr::MockupPvpFinishWait() {
    StopPvpAI();
    AppDefine::GamePlayingData& playing = Playing();
    if (pvpInfo) {
        const bool playerCleared = listPlayCards.empty();
        const bool aiCleared = pvpGameBoard && pvpGameBoard->GetRemainPlayCardCount() == 0;
        std::string& winner = pvpInfo->pvpSync.roomData.winner.uid;
        if (playerCleared && !aiCleared) {
            winner = GameUtils::GetBattleUUID();
        } else if (!playerCleared && aiCleared) {
            winner = pvpInfo->aiUID;
        } else if (playing.score > playing.pvpOtherScore) {
            winner = GameUtils::GetBattleUUID();
        } else if (playing.score < playing.pvpOtherScore) {
            winner = pvpInfo->aiUID;
        } else {
            winner = kDraw;
        }
    }
    playing.pvpWinnerRemainSec = playing.pvpRemainSec;
    SetNowGameState(GameState::PVP_FINISH);
    OnEnterStatePvpFinish();
}

void InGameMgr::PvpFinish() {
    LUMO_LOG_ERROR(platform::Format(">>>> PvpFinish = currentState:{0}", StateName(NowGameState())));
    if (NowGameState() != GameState::PVP_FINISH_WAIT) return;
    if (pvpInfo) Playing().pvpWinnerRemainSec = pvpInfo->pvpSync.roomData.winner.remainSec;
    SetNowGameState(GameState::PVP_FINISH);
    OnEnterStatePvpFinish();
}

void InGameMgr::OnEnterStatePvpFinishWait() {}

void InGameMgr::OnEnterStatePvpFinish() {
    BattleResult result = BattleResult::LOSE;
    if (pvpInfo && pvpInfo->loseByOffline) {
        result = BattleResult::FLEE;
    } else if (pvpInfo && pvpInfo->pvpSync.roomData.winner.uid == kDraw) {
        result = BattleResult::DRAW;
    } else if (pvpInfo && pvpInfo->pvpSync.roomData.winner.uid == GameUtils::GetBattleUUID()) {
        result = BattleResult::WIN;
    }
    LUMO_LOG_ERROR(std::string("OnEnterStatePvpFinish : ") + ResultName(result));
    StopTask(handlePvpFinish);
    handlePvpFinish = StartTask(DoPvpFinished(result));
}

void InGameMgr::OnPvpFlee() {
    StopTask(handlePvpFinish);
    handlePvpFinish = StartTask(DoPvpFinished(BattleResult::FLEE));
}

platform::Task InGameMgr::DoPvpFinished(BattleResult battleResult) {
    StopPvpAI();
    StopPvpTimer();
    if (TR_PopupUI_Root)
        for (int i = 0; i < TR_PopupUI_Root->childCount(); ++i) TR_PopupUI_Root->GetChild(i).gameObject().SetActive(false);
    if (CommonUi* common = CommonUi::Instance())
        if (common->isShowMgsPopup()) common->HideMsgPopup();
    StopComboCountUp();  // the displayed score level with the game's
    AppDefine::GamePlayingData& playing = Playing();
    const bool withAI = pvpInfo && pvpInfo->isVersusAI;

    const int32_t before = pvpWinState;
    switch (battleResult) {
        case BattleResult::LOSE: pvpWinState = before < 0 ? before - 1 : -1; break;
        case BattleResult::WIN: pvpWinState = before > 0 ? before + 1 : 1; break;
        default: pvpWinState = 0; break;
    }
    // Only the win that starts a streak adds to the battle total.
    if (battleResult == BattleResult::WIN && before <= 0) {
        AppServices& services = AppServices::Get();
        const int total = services.GetCloudVariable(kBattleTotalScore) + playing.score;
        services.SetCloudVariable(kBattleTotalScore, total);
        if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull())
            helper->GPGS_AGC_SendLeaderboardScore(total, kBattleTotalScore);
        if (services.IsCloudUsable()) CloudVariables::Save();
    }
    if (IBattleResultScreen* screen = UI_BattleResult ? UI_BattleResult->GetComponent<IBattleResultScreen>() : nullptr)
        screen->SetPvpResult(static_cast<int32_t>(battleResult), withAI);
    AppDataMgr::Instance().SaveUserData();
    co_await platform::NextFrame();

    Playing().isClearProcessed = true;
    AppDataMgr::Instance().SavePlayingData();
    co_await platform::NextFrame();

    BattleSeasonManager& season = BattleSeasonManager::Instance();
    if (season.Initialized()) {
        if (battleResult == BattleResult::FLEE && !season.IsPlayCurrentSeason()) {
            if (UI_BattleSeasonResult) UI_BattleSeasonResult->ShowPopup(true);
            handlePvpFinish.Reset();
            co_return;
        }
        BattleRankBoards::Instance().UploadToBattleRankingServer();
    }
    IBattleOverPopup* banner = battleResult == BattleResult::WIN ? UI_BattleOverWin : UI_BattleOverLose;
    const char* sprite = battleResult == BattleResult::WIN    ? BattleOverSprites::kPvpWin
                         : battleResult == BattleResult::DRAW ? BattleOverSprites::kPvpDraw
                                                              : BattleOverSprites::kPvpLose;
    PlaySound(battleResult == BattleResult::WIN ? "KEY_BATTLE_PVP_WIN" : "KEY_BATTLE_PVP_LOSE");
    if (banner) {
        banner->ShowPopup(sprite);
        co_await platform::WaitUntil([banner] { return !banner->ScreenObject().activeSelf(); });
        co_await platform::NextFrame();
    }

    if (UI_BattleResult) {
        UI_BattleResult->SetActive(true);
    } else {
        ShowGameMenu("result");  // without a result screen the player goes straight back to the menu
    }
    ClearGame();
    if (pvpGameBoard) pvpGameBoard->ClearBoard();
    if (Ui_MainMenu) {
        Ui_MainMenu->SetActiveBattleGrade(false);
        Ui_MainMenu->SetActivePvpBoard(false);
        Ui_MainMenu->ShowBattleUndoBtn(false);
        Ui_MainMenu->RefreshBottomMenu();
        Ui_MainMenu->SetVisibleBottomMenu(true);
    }
    handlePvpFinish.Reset();
}

// ---- the priced undo ----

void InGameMgr::CheckPvpUndoActivate() {
    if (Ui_MainMenu) Ui_MainMenu->ShowBattleUndoBtn(true);
}

void InGameMgr::OnPvpScoreChange() { RefreshPvpUndoBtn(); }

void InGameMgr::RefreshPvpUndoBtn() {
    if (!pvpInfo || !Ui_MainMenu) return;
    const AppDefine::GamePlayingData* playing = AppDataMgr::Instance().Data_Playing.get();
    Ui_MainMenu->SetBattleUndoPrice(pvpInfo->undoPrice);
    Ui_MainMenu->SetInteractableBattleUndo(playing && playing->score >= pvpInfo->undoPrice);
}

void InGameMgr::OnClickPVPUndo() {
    if (NowGameState() != GameState::PLAYING || !pvpInfo) return;
    // The button is not usable below the price; a tap that comes anyway buys nothing.
    if (Playing().score < pvpInfo->undoPrice || GetWastePileCount() <= 1) return;
    AddScore(-pvpInfo->undoPrice);
    SyncUIScore();
    if (!pvpInfo->isVersusAI) {
        AiCardActionInfo action;
        action.type = static_cast<int32_t>(ActionType::UNDO);
        if (IPvpMatch* match = PvpMatch()) match->PvpSyncToServer(action);
    }
    OnClickUndo();
    pvpInfo->undoPrice += AppDataMgr::Instance().battleConfig.pvp.undo;
    RefreshPvpUndoBtn();
}
