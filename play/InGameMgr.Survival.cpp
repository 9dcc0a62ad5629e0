// One Survival game on the device: the participants as actors, the three
// stages dealt one after the other on the player's board, the drain every
// participant suffers, deaths, the end of the player's game and the result.
//
// Hit points move only through the actors; the drain, the AI replays and the
// death notices run from the end of the start task to StopSurvivalPlay, and
// every way out of play goes through OnSurvivalGameOver or
// TimeOutLoseSurvival, which check the game state first, so a game ends once.

#include <algorithm>
#include <memory>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/season/BattleSeasonManager.h"
#include "app/ui/CheckNetworkPopup.h"
#include "app/ui/CommonUi.h"
#include "app/util/GameUtils.h"
#include "battle/DummyAIActor.h"
#include "battle/DummyActor.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalHud.h"
#include "battle/SurvivalInfo.h"
#include "battle/SurvivalMode.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Completion.h"
#include "play/BattleResultScreen.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "play/StatisticsManager.h"
#include "services/BattleRankBoards.h"
#include "services/Vexa_AppHelper.h"

using AppDefine::GameMode;
using Battle::Survival::UserInfo;

namespace {

constexpr int kDeckCards = 52;
constexpr int kBattleUndos = 999;            // the classic undo limit does not apply
constexpr float kAlarmHitPoints = 10;        // the low hit-point alarm at or below
constexpr float kPauseLoseSeconds = 10;      // a longer pause loses the game
constexpr const char* kPrefPlayStartPvp = "play_start_pvp";
constexpr int kStartFirstBattle = 1;  // analytics start types
constexpr int kStartFromLobby = 2;

void PlaySound(const char* key) { AudioMgr::Instance().PlaySFX_Key(key); }
AppDefine::GamePlayingData& Playing() { return *AppDataMgr::Instance().Data_Playing; }
bool Online() { return AppServices::Get().isInternetConnected(); }

}  // namespace

// ---- the start ----------------------------------------------------------------

void InGameMgr::PlaySurvival() {
    StopTask(handleNewGame);
    survivalDrain.ClearOwed();
    SurvivalMode* mode = survivalMode;
    if (!mode) {
        MatchManager* manager = MatchManager::InstanceOrNull();
        mode = manager ? dynamic_cast<SurvivalMode*>(manager->survivalMode) : nullptr;
    }
    survivalMode = mode;
    survivalInfo = mode ? mode->info : nullptr;
    myInfo.reset();
    if (!survivalInfo || !survivalInfo->sync.roomData || survivalInfo->sync.roomData->stages.empty()) {
        LUMO_LOG_ERROR("[서바이벌] no room to play");
        return;
    }
    const std::string me = mode->BattleUID();
    for (const auto& user : survivalInfo->sync.userInfos)
        if (user && user->uid == me) myInfo = user;
    if (!myInfo) {
        LUMO_LOG_ERROR("[서바이벌] the room does not list the player");
        return;
    }
    const auto& stages = survivalInfo->sync.roomData->stages;
    const auto& stage = stages[static_cast<size_t>(std::clamp(myInfo->indexStage, 0, static_cast<int32_t>(stages.size()) - 1))];
    handleNewGame = StartTask(StartSurvivalGame(stage.stage, stage.seed));
}

DummyActor& InGameMgr::SpawnDummyPlayer() {
    if (poolDummyPlayer && poolDummyPlayer->childCount() > 0) {
        if (auto* actor = poolDummyPlayer->GetChild(0).gameObject().GetComponent<DummyActor>()) {
            actor->transform().SetParent(&transform(), false);
            return *actor;
        }
    }
    auto& object = gameObject().scene()->CreateGameObject("DummyActor");
    object.transform().SetParent(&transform(), false);
    return object.template AddComponent<DummyActor>();
}

DummyAIActor& InGameMgr::SpawnDummyAI() {
    if (poolDummyAI && poolDummyAI->childCount() > 0) {
        if (auto* actor = poolDummyAI->GetChild(0).gameObject().GetComponent<DummyAIActor>()) {
            actor->transform().SetParent(&transform(), false);
            return *actor;
        }
    }
    auto& object = gameObject().scene()->CreateGameObject("DummyAIActor");
    object.transform().SetParent(&transform(), false);
    return object.template AddComponent<DummyAIActor>();
}

platform::Task InGameMgr::StartSurvivalGame(int level, int seed) {
    // 1. The HUD and the state.
    if (comboIndicator) comboIndicator->SetActive(false);
    playSurvivalAlarm = false;
    ChangeGameState(GameState::MAKING);
    if (Ui_MainMenu) Ui_MainMenu->SetActiveBattleGrade(true);
    if (uiSurvivalProgress) {
        uiSurvivalProgress->Clear();
        uiSurvivalProgress->Show(true);
    }

    // 2-3. The participants: people in the room's order, then the AIs.
    ReleaseSurvivalActors();
    for (const auto& user : survivalInfo->sync.userInfos) {
        DummyActor& actor = SpawnDummyPlayer();
        actor.survivalMode = survivalMode;
        actor.progressUI = uiSurvivalProgress;
        const bool mine = user == myInfo;
        actor.Initialize(user, false, uiSurvivalProgress ? uiSurvivalProgress->AddGauge() : nullptr, mine);
        listActors.push_back(&actor);
        if (mine) actorPlayer = &actor;
    }
    const auto& aiInfos = survivalInfo->sync.aiStates.aiInfos;
    const int32_t aiCount = std::min<int32_t>(
        survivalInfo->sync.roomState ? survivalInfo->sync.roomState->aiCount : 0,
        static_cast<int32_t>(std::min(aiInfos.size(), survivalInfo->sync.roomData->aiDatas.size())));
    for (int32_t i = 0; i < aiCount; ++i) {
        DummyAIActor& ai = SpawnDummyAI();
        ai.survivalMode = survivalMode;
        ai.Initialize(aiInfos[static_cast<size_t>(i)], survivalInfo->sync.roomData, i,
                      uiSurvivalProgress ? uiSurvivalProgress->AddGauge() : nullptr);
        listActors.push_back(&ai);
        listAIs.push_back(&ai);
    }
    // AI states received from the owner show on the gauges, and a death they
    // bring is told once.
    if (survivalMode)
        survivalMode->OnAiStatesChanged = [this] {
            for (DummyAIActor* ai : listAIs) ai->RefreshFromRecord();
        };

    // 4. The board cleared of anything before.
    if (uiSurvivalProgress) uiSurvivalProgress->SortGauges();
    co_await ClearForNewGame();

    // 5. The snapshot of the new game.
    const auto& firstStage = survivalInfo->sync.roomData->stages[static_cast<size_t>(
        std::clamp(myInfo->indexStage, 0, static_cast<int32_t>(survivalInfo->sync.roomData->stages.size()) - 1))];
    ApplyBattleStartValues(GameMode::Battle_Survival, level, seed, firstStage.difficult);
    AppDefine::GamePlayingData& playing = Playing();
    RefreshSurvivalUndoBtn();
    StatisticsManager::AddSurvivalPlayCount();

    // 6. The deal.
    RequestNewStage();
    co_await platform::WaitWhile([this] { return stageCreationState == StageCreationState::IN_PROGRES; });
    if (SurvivalDealFailed()) co_return;

    // 7. Counters and the play-start events, with the start type the lobby
    // or the result screen set (the first battle on the device reads 1).
    gamePlayCountInSession += 1;
    battlePlayCountInSession += 1;
    if (platform::Preferences::GetInt(kPrefPlayStartPvp, 0) == 0) {
        evt_pvp_start_type = kStartFirstBattle;
        platform::Preferences::SetInt(kPrefPlayStartPvp, 1);
    }
    if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) {
        const bool versusAI = survivalInfo->sync.roomState && survivalInfo->sync.roomState->userCount == 1;
        helper->Log_play_start_pvp(versusAI, evt_pvp_start_type);
        helper->Log_play_start(evt_pvp_start_type == 3 || evt_pvp_start_type == 4 ? "y" : "n");
    }
    evt_pvp_start_type = kStartFromLobby;  // the next battle comes from the lobby unless its starter says otherwise
    co_await platform::NextFrame();

    // 8. The HUD, the count and the start notice.
    if (Ui_MainMenu) Ui_MainMenu->RefreshUi();
    UpdateRemainActorCount();
    PlaySound("KEY_BATTLE_INGAME_START");
    playing.survivalTotalPlayer = playing.survivalRemainPlayer = static_cast<int32_t>(listActors.size());
    // The game is on disk from its start, and again at each player out: a
    // device that dies in it finds it unfinished at the next start and ends
    // it as a flight at the rank it had reached.
    AppDataMgr::Instance().SavePlayingData();
    if (uiSurvivalStartNotice) {
        auto finished = std::make_shared<bool>(false);
        uiSurvivalStartNotice->Show(playing.survivalTotalPlayer, [finished] { *finished = true; });
        const bool* done = finished.get();
        co_await platform::WaitUntil([done] { return *done; });
    }

    // 9-10. The cards.
    co_await DealSurvivalBoard();

    // 11. The start banner.
    auto bannerDone = std::make_shared<bool>(UI_GameStartNotice == nullptr);
    if (UI_GameStartNotice) UI_GameStartNotice->ShowNotice([bannerDone] { *bannerDone = true; });
    PlaySound("KEY_GAME_START");
    co_await platform::WaitUntil([bannerDone = bannerDone.get()] { return *bannerDone; });  // the frame keeps it

    // 12. Play. The game clock runs from here, not from the first tap: the
    // result's play time is the time alive.
    ChangeGameState(GameState::PLAYING);  // starts the network check
    handleNewGame.Reset();
    if (!IsGameTimerRunning()) handleGameTimer = StartTask(StartGameTimer());
    NotifyPlayCardMatch.Add(this, [this](const AppDefine::CardData& card) { OnEvtPlayCardMatch(card); });
    NotifyStockOpen.Add(this, [this](const AppDefine::CardData& card) { OnEvtStockOpen(card); });
    NotifyUseUndo.Add(this, [this](const AppDefine::CardData& card) { OnEvtUseUndo(card); });
    for (DummyAIActor* ai : listAIs) ai->PlayAI();
    for (DummyActor* actor : listActors) actor->notifyDead = [this](const std::string& uuid) { OnActorDead(uuid); };
    UpdateRemainActorCount();
    StopTask(taskDot);
    taskDot = StartTask(DoDot());
    if (actorPlayer) actorPlayer->NotifyHP = [this](float hp) { OnPlayerHPChange(hp); };
}

// A deal the engine did not make cannot be played: the game ends as a time-out loss.
bool InGameMgr::SurvivalDealFailed() {
    if (stageCreationState == StageCreationState::SUCCESS && !listStockCards.empty()) return false;
    LUMO_LOG_ERROR("스테이지 생성중 에러 발생!");
    SetNowGameState(GameState::PLAYING);  // the loss settles from play
    TimeOutLoseSurvival(false);
    if (CommonUi* common = CommonUi::Instance()) common->ShowToastMSG("KEY_BATTLE_SURVIVAL_DEAL_FAILED");
    return true;
}

// Play cards one per frame, the stock, then the first waste card.
platform::Task InGameMgr::DealSurvivalBoard() {
    PlaySound("KEY_CARD_PLAY_DEAL");
    const std::vector<CardCtr*> dealt = listPlayCards;
    for (CardCtr* card : dealt) {
        card->DoDealToPlay();
        co_await platform::NextFrame();
    }
    if (Ui_MainMenu) Ui_MainMenu->RefreshUi();
    CardCtr* top = listStockCards.front();
    co_await platform::tween::Completion(top->MoveStraightStockPile());
    for (size_t i = 1; i < listStockCards.size(); ++i) listStockCards[i]->transform().SetLocalPosition({0, 0, 0});
    co_await platform::WaitSeconds(0.2f);
    AddCardToWaste(top);
    Playing().cardRunHistory.front().push_back(top->data->number);
    top->DoMoveStockToWaste(nullptr);
    PlaySound("KEY_CARD_STOCK_START");
    UpdateStockCascade(false);
    co_await platform::WaitSeconds(0.2f);
}

// ---- the next stage -------------------------------------------------------------

void InGameMgr::OnSurvivalLevelClear() {
    if (NowGameState() != GameState::PLAYING || !myInfo || !survivalInfo || !survivalInfo->sync.roomData) return;
    const auto& stages = survivalInfo->sync.roomData->stages;
    if (myInfo->indexStage + 1 >= static_cast<int32_t>(stages.size())) {
        OnSurvivalClearAllStage();
        return;
    }
    myInfo->indexStage += 1;
    const auto& next = stages[static_cast<size_t>(myInfo->indexStage)];
    StopTask(taskNextStage);
    taskNextStage = StartTask(DoMakeNextSurvivalLevel(next.stage, next.seed));
}

platform::Task InGameMgr::DoMakeNextSurvivalLevel(int stage, int seed) {
    ChangeGameState(GameState::MAKING);
    if (actorPlayer) actorPlayer->StageClearHeal(static_cast<int>(listStockCards.size()));
    for (CardCtr* card : listPlayCards) DespawnCard(card);
    for (CardCtr* card : listStockCards) DespawnCard(card);
    for (CardCtr* card : listWasteCards) DespawnCard(card);
    listPlayCards.clear();
    listStockCards.clear();
    listWasteCards.clear();
    listActivateSlots.clear();
    co_await platform::NextFrame();

    AppDefine::GamePlayingData& playing = Playing();
    playing.NowLevel = stage;
    playing.SeedNum = seed;
    playing.NowDifficulty = survivalInfo->sync.roomData->stages[static_cast<size_t>(myInfo->indexStage)].difficult;
    playing.cardRunHistory = {{}};
    NowLevel.SetNumber(stage);
    playing.remainUndo = kBattleUndos;
    // A fresh deck of ids: what the last stage left unused would be handed out twice.
    playing.notUsedCardIndices.clear();
    for (int i = 0; i < kDeckCards; ++i) playing.notUsedCardIndices.push_back(i);
    RequestNewStage();
    co_await platform::WaitWhile([this] { return stageCreationState == StageCreationState::IN_PROGRES; });
    if (stageCreationState != StageCreationState::SUCCESS || listStockCards.empty()) {
        LUMO_LOG_ERROR("스테이지 생성중 에러 발생!");
        taskNextStage.Reset();
        SetNowGameState(GameState::PLAYING);
        TimeOutLoseSurvival(false);
        co_return;
    }
    co_await DealSurvivalBoard();
    PlaySound("KEY_GAME_START");
    ChangeGameState(GameState::PLAYING);
    taskNextStage.Reset();
}

void InGameMgr::OnSurvivalClearAllStage() {
    // The player leaves as finished: everyone still alive ranks above.
    if (actorPlayer) actorPlayer->SetHP(0);
    OnSurvivalGameOver();
}

// ---- the drain ------------------------------------------------------------------

platform::Task InGameMgr::DoDot() {
    const auto& rows = AppDataMgr::Instance().battleConfig.survival.dot;
    survivalDrain.Start(std::vector<SurvivalDrain::Row>(rows.begin(), rows.end()));
    while (true) {
        co_await platform::NextFrame();
        const float amount = survivalDrain.Step(platform::Time::deltaTime(), Online());
        if (amount <= 0) continue;
        // The list is copied: a death in it may end the game and clear the list.
        const std::vector<DummyActor*> actors = listActors;
        for (DummyActor* actor : actors) {
            if (!taskDot.IsRunning()) co_return;
            actor->ApplyDoT(amount);
        }
        if (uiSurvivalProgress) uiSurvivalProgress->SortGauges();
    }
}

// ---- moves, the alarm and deaths ----------------------------------------------------

void InGameMgr::OnEvtPlayCardMatch(const AppDefine::CardData&) {
    if (actorPlayer) actorPlayer->OnPlayCardMatch();
    if (uiSurvivalProgress) uiSurvivalProgress->SortGauges();
}

void InGameMgr::OnEvtStockOpen(const AppDefine::CardData&) {
    if (actorPlayer) actorPlayer->OnStockTouch();
    if (uiSurvivalProgress) uiSurvivalProgress->SortGauges();
}

void InGameMgr::OnEvtUseUndo(const AppDefine::CardData&) {
    if (actorPlayer) actorPlayer->OnUndo();
    RefreshSurvivalUndoBtn();
}

void InGameMgr::OnClickSurvivalUndo() { OnClickUndo(); }

// The battle undo button comes up with the first card played.
void InGameMgr::CheckSurvivalUndoActivate() {
    if (Ui_MainMenu) Ui_MainMenu->ShowBattleUndoBtn(true);
}

// The next undo's price in hit points; the button is usable while the player
// has at least that many. Refreshed at the start and after each undo only.
void InGameMgr::RefreshSurvivalUndoBtn() {
    if (!Ui_MainMenu || !survivalInfo) return;
    Ui_MainMenu->SetBattleUndoPrice(survivalInfo->undoPrice);
    Ui_MainMenu->SetInteractableBattleUndo(myInfo && myInfo->hp >= static_cast<float>(survivalInfo->undoPrice));
}

void InGameMgr::OnPlayerHPChange(float playerHP) {
    if (playerHP <= kAlarmHitPoints) PlaySurvivalAlarm();
    else StopSurvivalAlarm();
}

void InGameMgr::PlaySurvivalAlarm() {
    if (playSurvivalAlarm) return;
    playSurvivalAlarm = true;
    AudioMgr::Instance().PlayLoopSFX_Key("KEY_BATTLE_SURVIVAL_ALARM");
}

void InGameMgr::StopSurvivalAlarm() {
    if (!playSurvivalAlarm) return;
    playSurvivalAlarm = false;
    AudioMgr::Instance().StopLoopSFX();
}

void InGameMgr::UpdateRemainActorCount() {
    const auto alive = std::count_if(listActors.begin(), listActors.end(), [](DummyActor* a) { return !a->IsDead(); });
    const bool changed = Playing().survivalRemainPlayer != static_cast<int32_t>(alive);
    Playing().survivalRemainPlayer = static_cast<int32_t>(alive);
    // Booked while the player is still in: the rank of a player out is one below those left.
    if (changed && NowGameState() == GameState::PLAYING && actorPlayer && !actorPlayer->IsDead())
        AppDataMgr::Instance().SavePlayingData();
    if (uiSurvivalProgress) uiSurvivalProgress->SetRemainPlayerCount(static_cast<int>(alive));
}

void InGameMgr::OnActorDead(const std::string& uuid) {
    UpdateRemainActorCount();
    if (myInfo && uuid == myInfo->uid) {
        OnSurvivalGameOver();
        return;
    }
    auto it = std::find_if(listActors.begin(), listActors.end(),
                           [&](DummyActor* a) { return a->userInfo && a->userInfo->uid == uuid; });
    if (uiSurvivalProgress && it != listActors.end()) uiSurvivalProgress->ShowOutPlayer((*it)->userInfo->name);
    PlaySound("KEY_BATTLE_SURVIVAL_OTHER_OUT");
    if (Playing().survivalRemainPlayer == 1 && actorPlayer && !actorPlayer->IsDead()) OnSurvivalGameOver();
}

// ---- the end ----------------------------------------------------------------------

void InGameMgr::OnSurvivalGameOver() {
    const GameState state = NowGameState();
    if (state != GameState::PLAYING && state != GameState::MAKING) return;
    if (state == GameState::MAKING) {
        StopTask(taskNextStage);
        taskNextStage.Reset();
        StopTask(handleNewGame);
    }
    SetNowGameState(GameState::SURVIVAL_FINISH_WAIT);
    OnEnterStateSurvivalFinishWait();
}

void InGameMgr::StopSurvivalPlay() {
    NotifyPlayCardMatch.Remove(this);
    NotifyStockOpen.Remove(this);
    NotifyUseUndo.Remove(this);
    if (actorPlayer) actorPlayer->NotifyHP = nullptr;
    StopSurvivalAlarm();
    StopNetworkChecker();
    for (DummyAIActor* ai : listAIs) ai->StopAI();
    for (DummyActor* actor : listActors) actor->notifyDead = nullptr;
    StopTask(taskDot);
    taskDot.Reset();
}

void InGameMgr::OnEnterStateSurvivalFinishWait() {
    StopSurvivalPlay();
    KillGameTimer();
    if (survivalMode && !survivalMode->IsPlayAiMode()) {
        survivalMode->SetWaitResult();  // the rank comes back through OnGetFinalRankSuccess
        return;
    }
    if (survivalMode) survivalMode->CalcFinalRankByLocalData();
    ChangeGameState(GameState::SURVIVAL_FINISH);
}

void InGameMgr::OnGetFinalRankSuccess() {
    if (NowGameState() != GameState::SURVIVAL_FINISH_WAIT) return;
    SetNowGameState(GameState::SURVIVAL_FINISH);
    OnEnterStateSurvivalFinish();
}

void InGameMgr::OnEnterStateSurvivalFinish() {
    const int rank = survivalInfo ? survivalInfo->rank : Playing().survivalRemainPlayer;
    LUMO_LOG_ERROR(platform::Format(
        "[서바이벌] 클리어 : actorPlayer.hpGauge.rank:{0}   Data_Playing.survivalRemainPlayer:{1}   info.rank:{2}",
        actorPlayer && actorPlayer->hpGauge ? 1 : 0, Playing().survivalRemainPlayer, rank));
    ReleaseSurvivalActors();
    StopTask(handleStageClear);
    handleStageClear = StartTask(DoSurvivalClear(rank, false));
}

// The actors of a finished game: no handler, task or notice of theirs reaches
// a later game; they go back to their pools.
void InGameMgr::ReleaseSurvivalActors() {
    for (DummyActor* actor : listActors) {
        actor->Release();
        const bool ai = dynamic_cast<DummyAIActor*>(actor) != nullptr;
        platform::Transform* pool = ai ? poolDummyAI : poolDummyPlayer;
        if (pool) actor->transform().SetParent(pool, false);
    }
    if (survivalMode) survivalMode->OnAiStatesChanged = nullptr;
    listActors.clear();
    listAIs.clear();
    actorPlayer = nullptr;
}

platform::Task InGameMgr::DoSurvivalClear(int rank, bool isFlee) {
    // 1. The result booked.
    if (TR_PopupUI_Root)
        for (int i = 0; i < TR_PopupUI_Root->childCount(); ++i) TR_PopupUI_Root->GetChild(i).gameObject().SetActive(false);
    if (CommonUi* common = CommonUi::Instance()) common->BtnClick_MsgClose();
    StatisticsManager::UpdateSurvivalAvgRank(rank);
    AppDataMgr& data = AppDataMgr::Instance();
    const int earned = data.GetSurvivalBattlePoint(rank);
    IBattleResultScreen* result = UI_BattleResult ? UI_BattleResult->GetComponent<IBattleResultScreen>() : nullptr;
    if (result) result->SetSurvivalResult(rank, earned, myInfo ? myInfo->indexStage : 0);
    data.SaveUserData();
    co_await platform::NextFrame();

    // 2. Settled in the snapshot.
    Playing().isClearProcessed = true;
    data.SavePlayingData();
    co_await platform::NextFrame();

    // 3. The season.
    BattleSeasonManager& season = BattleSeasonManager::Instance();
    if (season.Initialized()) {
        if (isFlee && !season.IsPlayCurrentSeason() && UI_BattleSeasonResult) {
            UI_BattleSeasonResult->ShowPopup(true);
            co_return;
        }
        BattleRankBoards::Instance().UploadToBattleRankingServer();
    }

    // 4. The banner with the rank.
    PlaySound(earned > 0 ? (rank == 1 ? "KEY_BATTLE_SURVIVAL_1ST" : "KEY_BATTLE_SURVIVAL_HIGH_RANK")
                         : "KEY_BATTLE_SURVIVAL_LOW_RANK");
    IBattleOverPopup* banner =
        BattleOverSprites::SurvivalOnWinBanner(earned) ? UI_BattleOverWin : UI_BattleOverLose;
    if (banner) {
        banner->ShowPopup(BattleOverSprites::SurvivalRank(rank));
        platform::GameObject* shown = &banner->ScreenObject();
        co_await platform::WaitWhile([shown] { return shown->activeSelf(); });
        co_await platform::NextFrame();
    }

    // 5. The result screen; the board and the HUD cleared.
    if (UI_BattleResult) UI_BattleResult->SetActive(true);
    ClearGame();
    if (uiSurvivalProgress) {
        uiSurvivalProgress->Clear();
        uiSurvivalProgress->Show(false);
    }
    if (Ui_MainMenu) {
        Ui_MainMenu->SetActiveBattleGrade(false);
        Ui_MainMenu->ShowBattleUndoBtn(false);
        Ui_MainMenu->RefreshBottomMenu();
        Ui_MainMenu->SetVisibleBottomMenu(true);
        Ui_MainMenu->RefreshUi();
    }
    handleStageClear.Reset();
}

// ---- flight, pause and time-out -------------------------------------------------------

void InGameMgr::OnSurvivalFlee() {
    StopTask(handleStageClear);
    handleStageClear = StartTask(DoSurvivalClear(Playing().survivalRemainPlayer, true));
}

void InGameMgr::OnSurvivalApplicationPause(bool pause) {
    if (NowGameState() != GameState::PLAYING) return;
    if (pause) {
        onlineWhenPaused = Online();
        pauseStart = platform::Clock::MonotonicMillis();
        return;
    }
    if (!pauseStart) return;  // a resume without a pause seen
    // On the monotonic clock: setting the device's clock during a pause
    // neither wins nor loses the game.
    const float paused = static_cast<float>(platform::Clock::MonotonicMillis() - *pauseStart) / 1000.0f;
    pauseStart.reset();
    // Offline before and after: the pause counts as time offline, so the
    // network check's limit holds across it.
    if (!onlineWhenPaused && !Online()) disconnectedTime += paused;
    if (paused > kPauseLoseSeconds) {
        TimeOutLoseSurvival(false);
        return;
    }
    // The frame clock stood still: the drain and the AI waits catch up. The
    // pause adds to what was owed already (offline time, an earlier pause).
    survivalDrain.AddOwed(paused);
    for (DummyAIActor* ai : listAIs) ai->OnPauseFinished(paused);
}

void InGameMgr::TimeOutLoseSurvival(bool offline) {
    StopSurvivalPlay();
    KillGameTimer();
    if (survivalMode) {
        survivalMode->TimeOutLose();
        survivalMode->CalcFinalRankByLocalData();
    }
    // Also between stages: a loss while the next deal is being made settles too.
    const GameState state = NowGameState();
    if (state != GameState::PLAYING && state != GameState::MAKING) return;
    if (state == GameState::MAKING) {
        StopTask(taskNextStage);
        taskNextStage.Reset();
    }
    auto finish = [this] {
        SetNowGameState(GameState::SURVIVAL_FINISH);
        OnEnterStateSurvivalFinish();
    };
    SetNowGameState(GameState::SURVIVAL_FINISH_WAIT);
    if (offline && UI_CheckNetworkPopup) {
        if (auto* popup = UI_CheckNetworkPopup->GetComponent<CheckNetworkPopup>()) {
            popup->Show(finish);
            return;
        }
    }
    finish();
}
