/*
 * Runs the play scene: restores or drops the saved game, switches states, routes keys and taps,
 * tracks open popups and keeps the play clock. Awake publishes the instance and its hooks, then
 * Start readies the sound and starts SceneLoad, which waits for the saves and ends in the
 * tutorial, the menu, a battle flight or a resumed classic game. After that Update drives the
 * input, with NowGameMode and _nowGameState deciding what a press may do. Data_Playing is shared
 * by the clock, the card taps and the save, so pausing or quitting the application stops the clock
 * before it saves.
 */
#include "play/InGameMgr.h"

#include <string>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/season/BattleSeasonManager.h"
#include "app/ui/BackKeyHandler.h"
#include "app/ui/CommonUi.h"
#include "app/ui/IPopupInterface.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/BoxCollider2D.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/input/LayerMask.h"
#include "platform/input/Physics2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Completion.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiTweens.h"
#include "play/CardCtr.h"
#include "play/StatisticsManager.h"
#include "play/SyncPosition.h"
#include "services/BattleRankBoards.h"
#include "services/LeaderboardClient.h"
#include "services/MyZavHandler.h"
#include "services/Vexa_AppHelper.h"

namespace Prefs = AppDefine::PlayerPrefsKey;
using AppDefine::GameMode;

namespace {

// The handler lives in a function-local static, so it is built on first use and does not depend on
// an InGameMgr instance. It returns a reference because SetQuitHandler assigns through it; until
// then it is empty, and QuitGameConfirmed tests for that.
std::function<void()>& QuitHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

InGameMgr::InGameMgr() : NowDailyTime(platform::DateTime::Now()) {}

InGameMgr::~InGameMgr() {
    // Clears the pointer only if it still names this object, so destroying an old instance late
    // doesn't unregister the one that replaced it.
    if (_instance == this) _instance = nullptr;
}

void InGameMgr::SetQuitHandler(std::function<void()> quit) { QuitHandler() = std::move(quit); }

bool InGameMgr::IsAndroid() { return false; }

void InGameMgr::Awake() {
    _instance = this;
    // These hooks and the volume source below capture this, so OnDestroy must take them down
    // before the object goes.
    BackKeyHandler::SetHooks([this](platform::GameObject& popup) { OnPopupOpen(popup); },
                             [this](platform::GameObject& popup) { OnPopupClose(popup); });
    AudioMgr::SetVolumeApmSource([this] { return volumeApm; });
}

void InGameMgr::OnDestroy() {
    // If another instance has run Awake since, the hooks belong to it by now, and clearing them
    // here would cut it off.
    if (_instance != this) return;
    _instance = nullptr;
    BackKeyHandler::ClearHooks();
    AudioMgr::SetVolumeApmSource({});
}

void InGameMgr::Start() {
    // INIT holds until SceneLoad gets further; UpdateInput ignores presses in this state while no
    // mode is set, so the menu can't open over the loading cover.
    _nowGameState = GameState::INIT;
    myCam = platform::Camera::main();
    if (CVG_SceneLoading) {
        CVG_SceneLoading->gameObject().SetActive(true);
        CVG_SceneLoading->alpha = 1.0f;
    }

    AudioMgr& audio = AudioMgr::Instance();
    // A missing preference reads as 0, which leaves the sound on. Mutes are applied before PlayBGM
    // so that a player who turned the music off doesn't hear it start.
    if (platform::Preferences::GetInt(Prefs::OptBGM_Off, 0) == 1) audio.SetMuteBGM(true);
    if (platform::Preferences::GetInt(Prefs::OptSFX_Off, 0) == 1) audio.SetMuteSFX(true);
    audio.PlayBGM(snd_Bgm);
    audio.SetDefaultClickSound(snd_Click);

    dtPreviousInterstitialView = platform::DateTime::Now();
    // Every start of the scene after the first run counts toward the reconnect rule.
    if (!AppServices::Get().isNRU()) ApplyDifficultyRule(AppDataMgrConfigTypes::DifficultyChangeType::RECONNECT);

    // The leaderboard client's overlay, toasts and best weekly rank live in this scene's layers.
    LeaderboardClient::Instance().SetLoadingHook([](bool visible) {
        // The UI is looked up at each call rather than captured, so the hook stays usable if
        // CommonUi is replaced or absent.
        if (CommonUi* ui = CommonUi::Instance()) ui->SetVisibleLoading(visible);
    });
    BattleRankBoards::Instance().onWeeklyRank = [](int rank) { StatisticsManager::UpdateBattleBestRank(rank); };
    BattleRankBoards::Instance().onDevToast = [](const std::string& message) {
        if (CommonUi* ui = CommonUi::Instance()) ui->ShowUpperToastMSG(message);
    };

    handleSceneLoad = StartTask(SceneLoad());
}

// ---- states ----

void InGameMgr::ChangeGameState(GameState newState) {
    // The state is stored before the enter handler runs, so the handler already sees the new one.
    // Nothing is written after the switch, so a handler that changes the state again keeps its own
    // result. States without a case, such as IDLE, need no entry work.
    _nowGameState = newState;
    switch (newState) {
        case GameState::PLAYING: OnEnterStatePlaying(); break;
        case GameState::CLEAR: OnEnterStateClear(); break;
        case GameState::PVP_FINISH: OnEnterStatePvpFinish(); break;
        case GameState::SURVIVAL_FINISH_WAIT: OnEnterStateSurvivalFinishWait(); break;
        case GameState::SURVIVAL_FINISH: OnEnterStateSurvivalFinish(); break;
        default: break;
    }
}

bool InGameMgr::IsBattleMode() const {
    return NowGameMode == GameMode::Battle_PVP || NowGameMode == GameMode::Battle_Survival;
}

// ---- scene load ----

platform::Task InGameMgr::SceneLoad() {
    // isExist is tested first so that Instance is not asked for before the manager is there.
    // Everything below reads the saves and depends on this wait.
    co_await platform::WaitUntil([] { return AppDataMgr::isExist() && AppDataMgr::Instance().LoadedData; });
    AppDataMgr& data = AppDataMgr::Instance();

    if (pivotStockPile)
        if (auto* sync = pivotStockPile->gameObject().GetComponent<SyncPosition>()) sync->Sync();
    if (pivotWaste)
        if (auto* sync = pivotWaste->gameObject().GetComponent<SyncPosition>()) sync->Sync();
    if (Ui_MainMenu) Ui_MainMenu->ScreenObject().SetActive(true);
    co_await platform::WaitSeconds(0.1f);

    CheckCrossPromotionActivateCondition();
    // The first weekly board of a run starts the battle season clock.
    BattleRankBoards::Instance().RefreshBattleWeekRank();
    if (comboIndicator) comboIndicator->Initialize();
    // The saved mode steers the rest of this coroutine. DropUnplayableSnapshot sets it to None,
    // which later leads to the menu instead of a resumed game.
    NowGameMode = data.Data_Playing->NowGameMode;

    // A game whose clear was already processed is not loaded again; it falls through to the menu
    // branch below.
    if (NowGameMode != GameMode::None && !data.Data_Playing->isClearProcessed) {
        if (IsBattleMode()) {
            // A battle can't be resumed. With battles on it ends below as a
            // flight; with them off the scene starts without a game instead
            // of waiting in INIT.
            if (!data.battleConfig.Common.activate) DropUnplayableSnapshot();
        } else {
            // LoadGame reports its outcome through lastLoadSucceeded, so the flag may be read only
            // after the await has finished.
            co_await LoadGame();
            if (!lastLoadSucceeded) DropUnplayableSnapshot();
        }
    }

    // Runs after a broken snapshot has been dropped, so that its mode no longer counts as a game
    // in progress, and before RefreshUi, so the menu is drawn with the flags already set.
    OpenModesByProgress();

    if (Ui_MainMenu) Ui_MainMenu->RefreshUi();
    // The fade is started but not awaited; the one-second wait below matches its length, and only
    // then is the cover switched off. Change both durations together.
    if (CVG_SceneLoading) platform::tween::Fade(*CVG_SceneLoading, 0.0f, 1.0f);
    co_await platform::WaitSeconds(1.0f);
    if (CVG_SceneLoading) CVG_SceneLoading->gameObject().SetActive(false);
    NoticeUnreadableProgress();

    // A lost or damaged preferences file forgets the tutorial flag; the saves
    // still tell a player who has played, whose game in progress must not be
    // replaced by the tutorial.
    if (platform::Preferences::GetInt(Prefs::Tutorial_Played, 0) == 0 && SavesShowProgress())
        platform::Preferences::SetInt(Prefs::Tutorial_Played, 1);
    if (platform::Preferences::GetInt(Prefs::Tutorial_Played, 0) == 0) {
        PlayTutorial();
        // Written as soon as the tutorial has been started, not when it ends, so a tutorial left
        // halfway doesn't start again on the next load.
        platform::Preferences::SetInt(Prefs::Tutorial_Played, 1);
        if (AppServices::Get().isNRU() && platform::Preferences::GetInt(Prefs::EVT_TUTORIAL_START, 0) == 0)
            platform::Preferences::SetInt(Prefs::EVT_TUTORIAL_START, 1);
        co_return;
    }

    if (NowGameMode == GameMode::None || data.Data_Playing->isClearProcessed) {
        ChangeGameState(GameState::IDLE);
        BattleSeasonManager& season = BattleSeasonManager::Instance();
        LUMO_LOG_ERROR(platform::Format("이전 시즌 플레이:{0}  이전 시즌 보상:{1}", season.IsPlayPrevSeason(),
                                        season.IsRewardedPrevSeason()));
        if (data.battleConfig.Common.activate && season.NeedToShowSeasonResultPopup() && UI_BattleSeasonResult) {
            UI_BattleSeasonResult->ShowPopup(true);
            // The season result goes first and the menu follows from the callback once that screen
            // is inactive, so the two don't cover each other.
            co_await WaitForDeactivate(&UI_BattleSeasonResult->ScreenObject(), [this] { ShowGameMenu("restart"); });
        } else {
            ShowGameMenu("restart");
        }
        co_return;
    }

    if (IsBattleMode()) {
        // The interrupted battle ends as a flight; no board is left to play on.
        ChangeGameState(GameState::IDLE);
        if (NowGameMode == GameMode::Battle_PVP)
            OnPvpFlee();
        else
            OnSurvivalFlee();
        co_return;
    }
    // A classic game was resumed: a board cleared before the save settles now.
    CheckGameState();
}

// One trace of play is enough. For example, a player with no wins, no losses and no experience but
// 40 seconds of accumulated play time still counts as having played.
bool InGameMgr::SavesShowProgress() const {
    const AppDataMgr& data = AppDataMgr::Instance();
    const AppDefine::GamePlayingData* playing = data.Data_Playing.get();
    if (playing && playing->NowGameMode != GameMode::None && !playing->isClearProcessed) return true;
    const AppDefine::UserGameData& user = data.Data_User;
    const AppDefine::StatisticsData& stats = user.Statistics;
    return user.Tier_Exp.Number() > 0 || user.LastClearLevel.Number() > 0 || !user.Data_DailyChallenge.empty() ||
           stats.Cnt_TotalWon.Number() > 0 || stats.Cnt_TotalLost.Number() > 0 || stats.Sec_AccPlayTime.Number() > 0;
}

// The saved progress could not be read: the player starts afresh, and is told
// so once (the damaged file stays beside the new one).
void InGameMgr::NoticeUnreadableProgress() {
    AppDataMgr& data = AppDataMgr::Instance();
    if (!data.UserDataUnreadable) return;
    // Cleared before the popup is tried, so a later scene load in the same run doesn't repeat the
    // notice.
    data.UserDataUnreadable = false;
    if (CommonUi* ui = CommonUi::Instance())
        ui->ShowMsgAlertPopup("KEY_CODE_USERDATA_UNREADABLE", CommonUi::MsgButtonType::OK, {}, {}, {}, "KEY_CODE_BUTTON_OK");
}

// The flags are set here but not taken back, so a mode once opened stays open if the configured
// minimum tier rises later. Past results or an unfinished game in the mode open it regardless of
// tier: with a daily minimum of 5, a tier 2 player with a daily challenge record still gets the
// daily mode.
void InGameMgr::OpenModesByProgress() {
    AppDataMgr& data = AppDataMgr::Instance();
    const bool unfinished = !data.Data_Playing->isClearProcessed;
    if (platform::Preferences::GetInt(Prefs::MODE_DAILY_OPENED, 0) == 0) {
        const bool open = !data.Data_User.Data_DailyChallenge.empty() ||
                          (NowGameMode == GameMode::DailyChallenge && unfinished) ||
                          data.NowUserTier() >= data.NowConfigData.MinimumTireForDaily;
        if (open) platform::Preferences::SetInt(Prefs::MODE_DAILY_OPENED, 1);
    }
    if (platform::Preferences::GetInt(Prefs::MODE_WINNING_OPENED, 0) == 0) {
        const bool open = data.Data_User.Statistics.Cnt_TotalWinningDealClear.Number() > 0 ||
                          (NowGameMode == GameMode::WinningDeal && unfinished) ||
                          data.NowUserTier() >= data.NowConfigData.MinimumTireForWinning;
        if (open) platform::Preferences::SetInt(Prefs::MODE_WINNING_OPENED, 1);
    }
}

void InGameMgr::DropUnplayableSnapshot() {
    LUMO_LOG_ERROR(platform::Format("Saved game of mode {0} can't be resumed; starting without a game",
                                    static_cast<int>(NowGameMode)));
    ClearGame();
    // SceneLoad tests this right after the call: None sends it to the menu branch, while the old
    // mode would let it go on as if a game had been restored.
    NowGameMode = GameMode::None;
    NowScore.SetNumber(0);
    NowTime = 0;
    // The fresh snapshot replaces the broken one on disk, so the next start
    // doesn't try it again.
    AppDataMgr::Instance().SavePlayingData();
}

// ---- back key and popups ----

void InGameMgr::OnAndroidBackKey() {
    if (IsAndroid()) {
        // There the makers' exit interstitial owns the back key; its receiver
        // shows the page and quits the app when the player leaves from it.
        MyZavHandler::Instance();
        ZavPub::Plugin::Instance().prepareInterstitialAd(MyZavHandler::kPlacement, MyZavHandler::kHandlerName);
        return;
    }
    CommonUi* common = CommonUi::Instance();
    // One press closes one thing: the message popup first, then the newest open popup, and the
    // quit question comes up when neither is there.
    if (common && common->isShowMgsPopup()) {
        common->BackBtnCloseMsgPopup();
        return;
    }
    if (!listOpenPopup.empty()) {
        platform::GameObject* popup = listOpenPopup.front();
        // A popup with its own ClosePopup gets to run its closing steps; others are simply
        // deactivated.
        if (auto* closable = popup->GetComponent<IPopupInterface>()) {
            closable->ClosePopup();
        } else {
            popup->SetActive(false);
        }
        return;
    }
    if (!common) return;
    common->ShowMsgTextPopup("KEY_CODE_TITLE_GAME", "KEY_CODE_QUIT_GAME_MESSAGE", CommonUi::MsgButtonType::OK_No_Close,
                             [this] { QuitGameConfirmed(); }, {}, {}, "KEY_CODE_BUTTON_YES", "KEY_CODE_BUTTON_NO");
}

// Saving, pushes and the match notice come before the handler, because the handler may end the
// application. Without a handler those steps still run and the game stays open.
void InGameMgr::QuitGameConfirmed() {
    SaveNowPlayingData();
    SetLocalPushes();
    NotifyMatchAppQuit();
    if (QuitHandler()) QuitHandler()();
}

// Newest first: opening A and then B gives B, A, so the back key takes B. The list holds plain
// pointers it doesn't own, so a popup must be reported closed before it is destroyed.
void InGameMgr::OnPopupOpen(platform::GameObject& goPopup) { listOpenPopup.insert(listOpenPopup.begin(), &goPopup); }

void InGameMgr::OnPopupClose(platform::GameObject& goPopup) {
    for (auto it = listOpenPopup.begin(); it != listOpenPopup.end(); ++it) {
        // Closing works in any order, not just from the front. One entry is removed per call, and
        // a popup that isn't listed is ignored.
        if (*it == &goPopup) {
            listOpenPopup.erase(it);
            return;
        }
    }
}

void InGameMgr::CloseOpenedPopups() {
    if (UI_GameResult && UI_GameResult->ScreenObject().activeSelf()) UI_GameResult->ScreenObject().SetActive(false);
    if (Obj_PanGamesPopupUi && Obj_PanGamesPopupUi->activeSelf()) Obj_PanGamesPopupUi->SetActive(false);
}

void InGameMgr::ShowGameMenu(const std::string& reason) {
    (void)reason;  // the occasion is not reported
    Vexa_AppHelper::Instance().Log_game_menu_show("auto");
    if (Obj_PanGamesPopupUi) Obj_PanGamesPopupUi->SetActive(true);
}

// Turning hints off stops a running timer at once. Turning them on starts nothing here; the next
// press during play calls StartAutoHintTimer.
void InGameMgr::SetAutoHint(bool useAutoHint) {
    if (!useAutoHint) KillAutoHintTimer();
}

void InGameMgr::Refresh_SelectSkins() {
    if (Ui_MainMenu) Ui_MainMenu->ChangeGameBgSkin();
    if (UI_GameBg) UI_GameBg->RefreshUi();
    for (CardCtr* card : listPlayCards) card->RefreshSkin();
    for (CardCtr* card : listStockCards) card->RefreshSkin();
    for (CardCtr* card : listWasteCards) card->RefreshSkin();
}

// ---- timers and small tasks ----

platform::Task InGameMgr::StartGameTimer() {
    float accumulator = 0;  // seconds toward the next whole second
    for (;;) {
        // Wait out the rest of the second rather than every frame, so a board
        // at rest does not redraw for its clock; the time the wait took counts.
        const float waitBegan = platform::Time::time();
        // Only the missing part of the second is waited for. If a wait of 1.0 s really took 1.3 s,
        // one second is booked, 0.3 stays in the accumulator and the next wait lasts 0.7 s, so the
        // clock doesn't drift.
        co_await platform::WaitSeconds(1.0f - accumulator);
        accumulator += platform::Time::time() - waitBegan;
        // A wait measured slightly short, say 0.98 s, books nothing yet; the loop then waits out
        // the remaining 0.02 s.
        if (accumulator < 1.0f) continue;
        // A long stall can span several seconds: 3.2 s adds 3 to NowTime in one step and carries
        // 0.2 over.
        const int whole = static_cast<int>(accumulator);
        accumulator -= static_cast<float>(whole);
        NowTime += whole;
        if (AppDataMgr::isExist() && AppDataMgr::Instance().Data_Playing)
            AppDataMgr::Instance().Data_Playing->playingTime = NowTime;
        if (Ui_MainMenu) Ui_MainMenu->RefreshPlayInfoUi();
    }
}

// The fraction of a second gathered so far is lost with the coroutine. The handle is emptied so
// that the next card tap can find no timer running and start a new one.
void InGameMgr::KillGameTimer() {
    StopTask(handleGameTimer);
    handleGameTimer.Reset();
}

bool InGameMgr::IsGameTimerRunning() const { return handleGameTimer.IsRunning(); }

platform::Task InGameMgr::SimpleTimer(float duration, Callback OnFinished) {
    co_await platform::WaitSeconds(duration);
    if (OnFinished) OnFinished();
}

platform::Task InGameMgr::SkipFrame(Callback OnFinished) {
    co_await platform::NextFrame();
    if (OnFinished) OnFinished();
}

// The token is tested before goTarget is touched, since the object may be destroyed during the
// wait; a null target gives an empty token, which counts as expired. Because activeInHierarchy is
// asked, hiding a parent also ends the wait.
platform::Task InGameMgr::WaitForDeactivate(platform::GameObject* goTarget, Callback OnFinished) {
    // A missing or destroyed object counts as closed, so the wait never stalls.
    std::weak_ptr<const bool> alive = goTarget ? goTarget->AliveToken() : std::weak_ptr<const bool>{};
    // The condition points at the frame's token: a weak_ptr copied into it
    // would be released twice by g++ 12 and free the control block early.
    co_await platform::WaitUntil(
        [goTarget, alive = &alive] { return alive->expired() || !goTarget->activeInHierarchy(); });
    if (OnFinished) OnFinished();
}

// The old task is stopped before its handle is overwritten; otherwise it would run on with no
// handle in the slot to stop it by.
void InGameMgr::RestartTask(platform::TaskHandle& slot, platform::Task task) {
    StopTask(slot);
    slot = StartTask(std::move(task));
}

// ---- frame input ----

void InGameMgr::Update() { UpdateInput(); }

void InGameMgr::UpdateInput() {
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyUp(KeyCode::Escape)) {
        OnAndroidBackKey();
        return;
    }
    // No state check is needed here: OnClickUndo itself returns unless the game is in PLAYING and
    // more than one waste card lies there.
    if (Input::GetKeyUp(KeyCode::Space)) {
        OnClickUndo();
        return;
    }
    if (!Input::GetMouseButtonDown(0)) return;
    if (platform::EventSystem* events = platform::EventSystem::current()) {
        // A press on a UI element, or one made while an element is selected, must not also reach
        // the cards behind it.
        if (events->currentSelectedGameObject() || events->IsPointerOverGameObject()) return;
    }

    if (NowGameMode == GameMode::None) {
        if (_nowGameState == GameState::INIT) return;
        Vexa_AppHelper::Instance().Log_game_menu_show("background");
        if (Obj_PanGamesPopupUi) Obj_PanGamesPopupUi->SetActive(true);
        return;
    }
    if (_nowGameState != GameState::PLAYING) return;

    // Done before the hit test, so a press that misses the cards also hides the hint and restarts
    // the wait for the next one.
    KillHint();
    StartAutoHintTimer();
    if (CardCtr* card = HitCard(Input::pressPosition())) OnCardTapped(*card);
}

// Cards overlap, so one point can hit several; the highest sortingOrder is the one the player
// sees. With orders 12 and 15 under the finger the card at 15 is returned, and on a tie the first
// hit stays. Returns null without a camera or a card.
CardCtr* InGameMgr::HitCard(platform::Vector2 screenPoint) const {
    platform::Camera* camera = myCam ? myCam : platform::Camera::main();
    if (!camera) return nullptr;
    const platform::Vector3 world = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
    static const int cardMask = platform::LayerMask::GetMask({"Card"});
    CardCtr* best = nullptr;
    for (platform::BoxCollider2D* hit : platform::Physics2D::OverlapPointAll({world.x, world.y}, cardMask)) {
        CardCtr* card = hit->gameObject().GetComponent<CardCtr>();
        if (card && (!best || card->sortingOrder() > best->sortingOrder())) best = card;
    }
    return best;
}

void InGameMgr::SortClickObjectDistances() {
    hitList.clear();
    platform::Camera* camera = myCam ? myCam : platform::Camera::main();
    if (!camera) return;
    const platform::Vector2 pointer = platform::Input::pressPosition();
    const platform::Vector3 world = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0});
    const float eyeZ = camera->transform().position().z;
    // Every layer; the hits come nearest the camera first.
    const auto hits = platform::Physics2D::OverlapPointAll({world.x, world.y}, platform::LayerMask::kEverything);
    for (platform::BoxCollider2D* hit : hits) {
        const float distance = hit->transform().position().z - eyeZ;
        // Distance is measured along z only. With the camera at z -10, an object at z 5 is 15 away
        // and kept, while one at z 95 is 105 away and left out. The order of the hits is
        // preserved.
        if (distance <= 100.0f) hitList.push_back({distance, hit});
    }
}

// Expects a game in progress, as Data_Playing is dereferenced unchecked; UpdateInput calls it only
// in PLAYING.
void InGameMgr::OnCardTapped(CardCtr& card) {
    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    playing.cardMoved = true;
    // The clock starts with the first tap on a card, so time spent looking at a new deal isn't
    // counted, and a clock stopped by a pause resumes the same way. PvP doesn't use this timer.
    if (!IsGameTimerRunning() && NowGameMode != GameMode::Battle_PVP) handleGameTimer = StartTask(StartGameTimer());
    if (extraWildHint) {
        extraWildHint->HideWildGlow();
        extraWildHint = nullptr;
    }
    // A card without data is treated as lying nowhere, and the tap then ends at the slot test
    // below.
    const int32_t slot = card.data ? card.data->currentSlotID : kNoSlotID;
    if (slot == kStockSlotID) {
        // Only the front stock card can be drawn; a tap on one beneath it in the cascade does
        // nothing.
        if (listStockCards.empty() || listStockCards.front() != &card) return;
        // The tutorial draws only the card it points at; a refused draw is no
        // move and shows no skipped plays.
        if (NowGameMode == GameMode::Tutorial && prevHintCard != &card) return;
        // This check and the combo cancel run before the card moves, so they work on the piles as
        // they stood when the player chose to draw.
        CheckMissClick();
        // Drawing a Wild keeps the combo. OnClickUndo relies on the same rule and restores a combo
        // for a returned stock card only if it isn't a Wild, so change both together.
        if (card.data->type != AppDefine::CardType::Wild) CancelCombo();
        MoveStockToWaste();
        playing.moveCount += 1;
        return;
    }
    // Waste cards can't be played, so what remains is a card on the board, which handles its own
    // click.
    if (slot == kWasteSlotID || slot == kNoSlotID) return;
    card.OnCardClick();
}

// ---- focus and pause ----

void InGameMgr::OnApplicationFocus(bool focused) {
    if (!focused) SetLocalPushes();
}

void InGameMgr::OnApplicationQuit() {
    KillGameTimer();
    SaveNowPlayingData();
}

void InGameMgr::OnApplicationPause(bool paused) {
    if (paused) {
        // The clock is stopped before the save. It books however long its wait took, so left
        // running it could count the time away as play. Nothing here restarts it for a classic
        // game; the next card tap does.
        KillGameTimer();
        SaveNowPlayingData();
    }
    // The battle modes are told about both pausing and resuming, hence these calls stand outside
    // the paused branch.
    if (NowGameMode == GameMode::Battle_Survival) OnSurvivalApplicationPause(paused);
    if (NowGameMode == GameMode::Battle_PVP) OnPvpApplicationPause(paused);
}
