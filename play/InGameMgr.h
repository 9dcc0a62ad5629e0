#pragma once
// The single controller of the game scene. It owns the three card piles and
// the occupied layout slots, the game state, the identity of the game on the
// board, the per-frame input, the back key, the open popups and the reaction
// to focus loss and pause; it starts the scene, deals, plays, scores and
// clears classic games.
//
// The card views' CardData objects are the very objects of the snapshot
// AppDataMgr::Data_Playing (playCards, stockCards, wasteCards, pile by pile and
// in the same order), so the snapshot always describes the board. Element 0 of
// the stock and of the waste is the top card. Slot ids: 1000 the stock, 2000
// the waste, -1 none, any other a slot of the deal's layout. Draw orders: a
// play card its slot's order, stock 1000 + n, waste 2000 + n (n the cards
// under it), the hint card 3000; the highest order wins a tap.
//
// Two scores: the game score Data_Playing.score, changed at once, and the
// displayed score NowScore, which counts up after a bonus.
//
// Split by concern, one header:
//   InGameMgr.cpp             lifetime, states, scene load, input, popups, timers, pause
//   InGameMgr.NewGame.cpp     entry points, seeds, difficulty, daily days, tutorial
//   InGameMgr.Deal.cpp        the deal request, the board build, the card pool
//   InGameMgr.Resume.cpp      rebuilding a saved game, saving the snapshot
//   InGameMgr.StartGame.cpp   the start task, abandoning a game
//   InGameMgr.CardPlay.cpp    the play rule, matches, stock, waste
//   InGameMgr.Combo.cpp       combos and score
//   InGameMgr.StageClear.cpp  the stage clear
//   InGameMgr.Undo.cpp        taking the top waste card back, the undo allowance
//   InGameMgr.Hint.cpp        the hint ghost, the no-move toast, automatic hints
//   InGameMgr.ExtraCards.cpp  the extra-card offer and its batches
//   InGameMgr.Ads.cpp         the interstitial gate, cross promotion, reminders
//   InGameMgr.Rank.cpp,
//   .Battle.cpp               operations whose full rules come with later work;
//                             until then they keep the game going (a gate passes
//                             straight on, a battle call does nothing)

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config/ConfigData.h"
#include "app/data/CatalogueData.h"
#include "app/define/AppDefineEnums.h"
#include "app/define/CardData.h"
#include "app/define/ComboTargetData.h"
#include "app/define/Crypt_Int.h"
#include "app/define/InitResult.h"
#include "app/define/RankUploadData.h"
#include "app/define/ScoreRules.h"
#include "app/define/SlotData.h"
#include "app/ui/BattleScreenInterfaces.h"
#include "battle/SurvivalDrain.h"
#include "battle/PvpInfo.h"
#include "engine/Enums.h"
#include "platform/core/DateTime.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/tween/Tween.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class BoxCollider2D;
namespace audio {
class AudioClip;
}
class Camera;
class CanvasGroup;
class GameObject;
class Transform;
}  // namespace platform

class CardCtr;
class GameBoard;
class IPvpMatch;
class TweenAssetData;
class DummyActor;
class DummyAIActor;
class ISurvivalProgressUI;
class SurvivalMode;
namespace Battle::Survival {
struct SurvivalInfo;
struct UserInfo;
}  // namespace Battle::Survival

class InGameMgr : public platform::Component {
public:
    enum class GameState : int32_t {
        UNKNOWN = 0,   // no state; also while the result screen is shown
        INIT = 1,      // the scene is starting; input does nothing
        IDLE = 2,      // started without a game on the board
        MAKING = 3,    // a deal is being built and dealt
        PLAYING = 4,   // card taps are accepted
        CLEAR = 5,     // the board is cleared, the stage-clear sequence runs
        PVP_FINISH_WAIT = 6,
        PVP_FINISH = 7,
        SURVIVAL_FINISH_WAIT = 8,
        SURVIVAL_FINISH = 9,
    };
    enum class StageCreationState : int32_t { UNKNOWN = 0, IN_PROGRES = 1, FAIL = 2, SUCCESS = 3 };
    enum class GameStartType : int32_t { NORMAL = 0, REPLAY = 1, NEWGAME = 2 };

    using Callback = std::function<void()>;
    using CardEvent = platform::Event<const AppDefine::CardData&>;

    static constexpr int32_t kStockSlotID = 1000;
    static constexpr int32_t kWasteSlotID = 2000;
    static constexpr int32_t kNoSlotID = -1;
    static constexpr int kStockOrderBase = 1000;
    static constexpr int kWasteOrderBase = 2000;
    static constexpr int kHintOrder = 3000;
    // The stock fan shows at most this many cards; the rest lie under the last.
    static constexpr int kStockFanCards = 20;
    static constexpr float kStockFanStep = -0.18f;  // local x per card
    static constexpr bool CHEAT_MODE = false;       // developer controls stay hidden

    // The class's own copies of the deal document's records; nothing reads them.
    using CardData = AppDefine::CardResult;
    using SlotData = AppDefine::SlotResult;
    using InitLogicResult = AppDefine::InitResult;
    // One 2D hit under the pointer (SortClickObjectDistances).
    struct RaycastResult {
        float distance = 0;  // from the camera, world units
        platform::BoxCollider2D* collider = nullptr;
    };
    std::vector<RaycastResult> hitList;
    // Every 2D hit under the pointer on any layer within 100 units, nearest first, into hitList.
    void SortClickObjectDistances();

    InGameMgr();
    ~InGameMgr() override;

    // The scene's controller; null when no game scene is loaded.
    static InGameMgr* Instance() { return _instance; }

    // ---- state ----
    GameState NowGameState() const { return _nowGameState; }
    void SetNowGameState(GameState state) { _nowGameState = state; }  // no entry action
    void ChangeGameState(GameState newState);
    // The scene-load task has begun and finished: the board is as the start
    // left it (a resumed game, the menu or the tutorial). A deal asked for
    // before this would be resumed by the load a second time.
    bool SceneLoadSettled() const {
        return _nowGameState != GameState::UNKNOWN && _nowGameState != GameState::INIT &&
               !handleSceneLoad.IsRunning();
    }
    bool IsBattleMode() const;

    // ---- the game on the board ----
    AppDefine::GameMode NowGameMode = AppDefine::GameMode::None;
    AppDefine::Crypt_Int NowLevel;
    platform::DateTime NowDailyTime;           // the local time when the controller is made
    platform::DateTime dtMinDailyChallengeDate{2017, 1, 1};
    AppDefine::Crypt_Int NowScore;             // the displayed score
    int32_t NowTime = 0;                       // play time, whole seconds
    std::vector<CardCtr*> listPlayCards;       // deal order; an undone card goes to the end
    std::vector<CardCtr*> listStockCards;      // element 0 is the next card drawn
    std::vector<CardCtr*> listWasteCards;      // element 0 is the card matched against
    std::vector<int32_t> listActivateSlots;    // layout slots that still hold a play card
    AppDefine::InitResult stageRawData;        // the last deal document
    StageCreationState stageCreationState = StageCreationState::UNKNOWN;
    bool IsAllClearDailyChallenge = false;
    bool _isStartReplay = false;
    platform::Camera* myCam = nullptr;
    std::vector<platform::GameObject*> listOpenPopup;  // element 0 is the newest

    // Raised after the move has been recorded, with the card concerned.
    CardEvent NotifyPlayCardMatch;
    CardEvent NotifyStockOpen;
    CardEvent NotifyUseUndo;

    // ---- fields of single concerns ----
    CardCtr* prevHintCard = nullptr;
    CardCtr* cardHint = nullptr;
    bool isHintShowing = false;
    CardCtr* extraWildHint = nullptr;
    bool addExtraCardInProgress = false;
    bool bookingClear = false;  // a clear is being booked: its saves wait for SaveClearBooking
    bool undoAdPending = false;  // the undo's rewarded ad was asked for and has not answered yet
    float ComboSlotFillDuration = 0.15f;
    float ComboFXDuration = 0.5f;
    int Cheat_NextComboTarget = -1;
    float volumeApm = 2.0f;
    std::string appevt_Ads_Logtype;
    std::string AdsKey_I;
    std::string AdsKey_B;
    std::string AdsKey_ExtraCards;
    std::string AdsKey_Undo;
    platform::DateTime dtPreviousInterstitialView;
    int countNotEnoughElapsedTime = 0;
    bool isFirstInterstitial = true;
    bool isPlayStartByRV = false;
    int battlePlayCountInSession = 0;
    bool IsCrossPromotionActivated = false;
    int adViewCountForCorssInSession = 0;
    int targetViewCountForCross = 0;
    int indexTargetCossPromotion = 0;
    int crossViewCount = 0;
    bool useLevelSelect = false;
    int stageLevelChallenge = 0;
    int stageDailyChallenge = 0;
    int stageWinningDeal = 0;
    int seedLevelSelect = 0;
    bool CHEAT_allWild = false;

    // Battle fields; the battle flows use them, the controller only sets them up.
    std::string db_pvp_ai = "Dev/match_pvp/debugRoom";
    std::string AI_UID = "DUMMY_AI";
    std::string pvpRematchMuid;
    int undoDamage = 5;

    // ---- scene-wired (the scene builders set them; screens may be null) ----
    platform::CanvasGroup* CVG_SceneLoading = nullptr;
    IGameMainUi* Ui_MainMenu = nullptr;
    IGameUiBG* UI_GameBg = nullptr;
    IGameStartNotice* UI_GameStartNotice = nullptr;
    IComboIndicator* comboIndicator = nullptr;
    IAddExtraCardBtn* UI_AddExtraCardButton = nullptr;
    platform::GameObject* Obj_PanAddExtraCard = nullptr;
    platform::GameObject* Obj_PanGamesPopupUi = nullptr;
    IGameResultUi* UI_GameResult = nullptr;
    platform::GameObject* UI_PanDailyChallenge = nullptr;
    platform::GameObject* UI_PanLevelChallenge = nullptr;
    platform::GameObject* Obj_PanDailyResult = nullptr;
    IGetTrophyUi* Ui_GetTrophy = nullptr;
    platform::GameObject* Obj_PanAllClear = nullptr;
    platform::GameObject* UI_CrossPromotion = nullptr;
    platform::GameObject* Obj_PanOtherGamesPopupUi = nullptr;
    platform::GameObject* Obj_PanThemeUi = nullptr;
    platform::GameObject* Ui_Option = nullptr;
    platform::GameObject* Ui_Theme = nullptr;
    IBattleUI* UI_BattlePopup = nullptr;
    IBattleSeasonResultPopup* UI_BattleSeasonResult = nullptr;
    ITierUpUi* UI_TierUp = nullptr;
    platform::GameObject* UI_BattleResult = nullptr;
    // The battle rankings, which the lobby's ranking button opens where the
    // games service has no overlay.
    platform::GameObject* UI_BattleRanking = nullptr;
    IBattleLoadingUI* UI_BattleLoading = nullptr;
    IBattleOverPopup* UI_BattleOverWin = nullptr;
    IBattleOverPopup* UI_BattleOverLose = nullptr;
    IPvpStartNotice* uiPvpStartNotice = nullptr;
    ISurvivalStartNotice* uiSurvivalStartNotice = nullptr;
    platform::GameObject* UI_CheckNetworkPopup = nullptr;
    platform::Transform* TR_PopupUI_Root = nullptr;
    platform::Transform* TR_PanTouchFX = nullptr;
    platform::Transform* pivotPlayCard = nullptr;
    platform::Transform* pivotStockPile = nullptr;
    platform::Transform* pivotWaste = nullptr;
    platform::Transform* pivotPoolCard = nullptr;
    platform::Transform* pivotPoolEarnScore = nullptr;
    platform::Transform* pivotComboFXPool = nullptr;
    // Makes a new card view under the given parent (the scene's card template).
    std::function<CardCtr&(platform::Transform* parent)> cardTemplate;
    // Makes a new floating score text under the given parent; may be empty.
    std::function<IEarnScore*(platform::Transform& parent)> earnScoreTemplate;
    // Makes a new combo effect under the given parent; may be empty.
    std::function<platform::GameObject*(platform::Transform& parent)> comboFXTemplate;
    const TweenAssetData* tweenAssetData = nullptr;
    const platform::audio::AudioClip* snd_Bgm = nullptr;    // the background music; may be null
    const platform::audio::AudioClip* snd_Click = nullptr;  // the default click sound; may be null

    // ---- scene controller ----
    void OnAndroidBackKey();
    void OnPopupOpen(platform::GameObject& goPopup);
    void OnPopupClose(platform::GameObject& goPopup);
    void CloseOpenedPopups();
    void ShowGameMenu(const std::string& reason);
    void SetAutoHint(bool useAutoHint);
    void Refresh_SelectSkins();
    platform::Task StartGameTimer();
    void KillGameTimer();
    bool IsGameTimerRunning() const;
    platform::Task SimpleTimer(float duration, Callback OnFinished);
    platform::Task SkipFrame(Callback OnFinished);
    platform::Task WaitForDeactivate(platform::GameObject* goTarget, Callback OnFinished);
    // The scene-load task (run by Start).
    platform::Task SceneLoad();
    // The frame input (run by Update); public so a test can drive one frame's reading.
    void UpdateInput();
    // True when the app runs on the phone platform whose back key belongs to
    // the ad plug-in; false on desktop builds.
    static bool IsAndroid();
    // What quitting the application does (the program installs its window's
    // quit); until one is installed the confirmed quit only saves.
    static void SetQuitHandler(std::function<void()> quit);

    // ---- new games and deal selection ----
    void NewWinningDeal(int level);
    void NewLevelChallenge(int level);
    void NextLevelChallenge();
    void NewDailyChallenge(platform::DateTime dtSelected, bool afterRV);
    void NextDailyChallenge();
    void Replay();
    void NewGame();
    void TutorialNextClick();
    void PlayTutorial();
    void CheatNewDailyChallenge(int level);
    int GetWinningSeed(int level);
    int GetLevelSeed(int level);
    void ChangeDifficulty(AppDataMgrConfigTypes::DifficultyChangeType type, int impactValue);
    // One counted event of an adaptive-difficulty rule (STREAK, LOST, RECONNECT).
    void ApplyDifficultyRule(AppDataMgrConfigTypes::DifficultyChangeType type);
    platform::DateTime GetNextDailyChallengeDay();
    int DailyDayNumber(platform::DateTime date) const;  // 2017-01-01 is day 1
    void ShowTutorialCardHint();
    void ShowBattleMode();
    bool NeedToShowBattleNotice() const;

    // ---- dealing ----
    void RequestNewStage();
    void OnResultLogicInit(const std::string& json);
    CardCtr* SpawnCard();
    void AddCardToPlay(CardCtr* card);
    void AddCardToStock(CardCtr* card);
    int GetNotUsedCardID();

    // ---- resume ----
    platform::Task LoadGame();
    void SaveNowPlayingData();
    // Whether the last LoadGame rebuilt the whole board.
    bool lastLoadSucceeded = false;

    // ---- start and abandon ----
    platform::Task StartNewGame(AppDefine::GameMode gameMode, int level, int seedNum);
    void DoClearPlayingGame();
    void ClearGame();

    // ---- card play, stock and waste ----
    bool TryGetWasteCard(CardCtr*& card) const;
    int GetWastePileCount() const;
    bool IsAllPlayCardUsed() const;
    bool IsMatchWithWaste(const CardCtr* card) const;
    bool IsBlockedByOtherCards(const CardCtr* card) const;
    void OnMatchPlayCard(CardCtr* playCard);
    void AddCardToWaste(CardCtr* card);
    void MoveStockToWaste();
    void UpdateStockCascade(bool bUndo);
    void CheckMissClick();
    void OnPlayCardMissClick(CardCtr* card);
    void DespawnCard(CardCtr* card);
    void SetCardUsed(const CardCtr* card);
    void ShowTouchFX(platform::Vector3 _pos);
    static AppDefine::CardType CardKindToType(Lumo::CARD_KIND kind);
    void OnEnterStatePlaying();
    void OnEnterStateClear();
    // The local x of stock element i in the fan.
    static float StockFanX(int index);

    // --- combos and score (InGameMgr.Combo.cpp)
    void InitCombo();
    void LoadCombo();
    void AddCardToCombo(AppDefine::CardType cardType, int number);
    void CancelCombo();
    void AddScore(int score);
    void AddUiScore(int score);
    void SyncUIScore();
    // Pushes a new target at index 0 of the history; -1 draws one by weight.
    void SetNewComboTarget(int targetCount);
    // A target of the configuration drawn by weight, or none.
    std::optional<AppDefine::ComboTargetData> GetRandomComboTarget();
    void CheckComboComplete();
    void UndoComboByStock();
    void UndoComboByPlay();
    // The completion task: bonus, effects, count-up, next target.
    platform::Task DoCompleteCombo(Callback OnFinished);
    // The displayed score counts the bonus up over kComboCountUpSeconds.
    platform::Task DoShowEarnComboScore(int earnedScore);
    void ShowComboSuccessFX();
    platform::GameObject* SpawnComboFX();
    void DelayedDespawn(platform::GameObject* fx);
    void ComboTest();
    static constexpr float kComboCountUpSeconds = 0.5f;
    // Stops a running bonus count-up and brings the displayed score level with
    // the game score, so the bonus's remainder is never lost.
    void StopComboCountUp();
    // --- end of combos and score

    // --- stage clear (InGameMgr.StageClear.cpp)
    void CheckGameState();
    void OnStageClear();
    void OnResultPopupCloseByUser();
    // The stage-clear task; showTween false is the developer clear without pauses.
    platform::Task DoStageClear(bool showTween);
    // Books the experience and the cleared level or day; true when a star was earned.
    bool DoClearProcess();
    void UpdateStatisticsForWin();
    IEarnScore* SpawnScoreText();
    void DespawnScoreText(IEarnScore* ctrEarnScore);
    void OnDailyResultFinish();
    platform::Task WaitUntilGetTrophy();
    // The clear's bonuses: for the cleared board, for the stock card at
    // `index` from the top, and for the play time in seconds (a game of 0 to
    // 30 s counts as 30 s).
    static constexpr int kClearBonus = AppDefine::ScoreRules::CLEAR_BONUS;
    static int StockCardBonus(int index);
    static int TimeBonus(int playingTime);
    static constexpr float kTimeBonusCountSeconds = 0.5f;
    // Opens the result screen; without one the player is taken straight back
    // to the game menu, as if the screen had been closed.
    void OpenGameResult();
    // Floats "+amount" from a card: the text leaves the pool while it shows.
    void ShowScoreText(IEarnScore& text, int amount, const CardCtr& card,
                       const TweenAssetData::StockEarnScore& timing);
    // --- end of stage clear

    // ---- undo (InGameMgr.Undo.cpp) ----
    void OnClickUndo();
    // A game is on and the waste holds more than the card the deal turned.
    bool IsUndoAble() const;
    void OnUndoRvComplete(bool bResult);
    void OnClickBattleUndo();
    void CheckBattleUndoActivate();
    // Turns face down again every card dealt face down that is covered again.
    void RecoverUncoveredCards();

    // ---- hints (InGameMgr.Hint.cpp) ----
    void OnClickShowHint();
    // Chooses and starts a hint; skipped while one shows (one ghost at most).
    void ShowHint();
    platform::Task ShowPlayAreaHint(std::vector<CardCtr*> listHintCards);
    platform::Task ShowStockHint();
    void ShowNoHint();
    void StartAutoHintTimer();
    void KillAutoHintTimer();
    void KillHint();

    // ---- extra cards (InGameMgr.ExtraCards.cpp) ----
    // Withdraws the offer: the pending button, the button and the panel.
    void CancelAddExtraCards();
    void ShowExtraCardBtn();
    void OnClickAddExtraCardBtn();       // the button's ad face
    void OnClickAddExtraCardBtnNoADs();  // the button's free face
    void OnRvResultAddExtraCardBtn(bool bResult);
    // Starts one batch; refused while a batch is being added.
    void AddExtraCards(bool byADs);
    platform::Task DoAddExtraCards(bool byAds);
    CardCtr* CreateAdditionalCardToStock(bool isWild);
    // Stops a batch of a deal that is being abandoned and clears its flag.
    void StopAddExtraCards();
    // The ghost's flight, kept so a stopped hint also stops it.
    platform::tween::Tween hintGhostMove;

    // Extra cards cost a rewarded ad once the player has won FreeExtraCardWin games.
    static bool ExtraCardsCostAnAd();
    // The arrival tweens of the running batch.
    std::vector<platform::tween::Sequence> extraCardArrivals;

    // ---- interstitials, cross promotion, reminders (InGameMgr.Ads.cpp) ----
    // Always ends by calling continuation, with or without an ad.
    void ShowInterstitial(AppDefine::GameMode mode, GameStartType startType, Callback continuation);
    // The pacing decision of a classic or battle game (logs one impression).
    bool IsNeedToShowInterstitial(AppDataMgrConfigTypes::InterstitialType type, GameStartType startType);
    // A plain cool-down test for the battle result screen; `type` plays no part.
    bool IsNeedToShowInterstitial(const std::string& type, int targetElapsedTime);
    void SetAppEventVariables(AppDefine::GameMode mode, GameStartType startType);
    // After an interstitial or a cross promotion closed: restarts the cool-down.
    void PostShowInterAds();
    // Reminders at noon of the next three days, when the player allows them.
    void SetLocalPushes();
    void CheckCrossPromotionActivateCondition();
    // The promoted game due now, when one suits the device; otherwise the walk
    // moves on to the next game and the answer is false.
    bool TryGetCurrentCrossPromotionData(AppDefine::CrossPromotionData& data);
    void ShowCrossPromotion(const AppDefine::CrossPromotionData& data, Callback OnPopupClosed);
    void SetNextPromotionIndex();
    void IncreaseCrossViewCount(int viewLimit);
    void CheckShowCrossPromotion();
    void ShowOtherGamesPopup();

    // ---- rank uploads and developer clears (InGameMgr.Rank.cpp) ----
    void UpdateMyRank_Local();
    void UploadToRankingServer();
    // Starts a walk of the saved classic queue unless one is already asked for.
    void StartRankUploadWalk();
    // Sends the queued classic uploads, last first, once. A walk asked for
    // while one runs waits for that one's end instead of walking again.
    platform::Task DoUploadAllRankData();
    platform::Task DoUploadRank(AppDefine::RankUploadData uploadData);
    bool IsRankUploadWalking() const { return rankUploadWalking; }
    // Developer mode only: the game on the board ends as if cleared.
    void CHEAT_CLAER();
    void CHEAT_CLEAR_NO_TWEEN();
    // Developer mode only: daily records for July 2020 (not saved).
    void CHEAT_CLEARDAILY();
    // Developer mode only: posts the text to the setting "leaderboard.webhook_url".
    void SendRankWebHook(const std::string& msg);
    platform::Task sendRankWebhook(std::string msg);
    // The play time an instant clear books: 0 s as 30, under a minute as 60.
    static int CheatClearTime(int nowTime);
    struct WebhookMsg {
        std::string text;
    };
    static std::string WebhookBody(const WebhookMsg& msg);
    void CheatClear(bool showTween);

    // ---- battles (InGameMgr.Battle.cpp; the battle flows fill these) ----
    void StartPvpTimer();
    void StopPvpTimer();
    void StartNetworkChecker();
    void StopNetworkChecker();
    void OnPvpApplicationPause(bool pause);
    void OnSurvivalApplicationPause(bool pause);
    void OnPvpFlee();
    void OnSurvivalFlee();
    void OnEnterStatePvpFinish();
    void OnEnterStateSurvivalFinishWait();
    void OnEnterStateSurvivalFinish();
    void OnPvpStageClear();
    void OnSurvivalLevelClear();
    void CheckPvpUndoActivate();
    void CheckSurvivalUndoActivate();
    void RefreshPvpUndoBtn();
    void OnClickPVPUndo();
    // Tells a running match flow that the app is quitting.
    void NotifyMatchAppQuit();

    // ---- Survival (InGameMgr.Survival.cpp) ----
    void PlaySurvival();
    void OnEvtPlayCardMatch(const AppDefine::CardData& card);
    void OnEvtStockOpen(const AppDefine::CardData& card);
    void OnEvtUseUndo(const AppDefine::CardData& card);
    void OnClickSurvivalUndo();
    void RefreshSurvivalUndoBtn();
    void OnPlayerHPChange(float playerHP);
    void PlaySurvivalAlarm();
    void StopSurvivalAlarm();
    void OnActorDead(const std::string& uuid);
    void TimeOutLoseSurvival(bool offline);
    void OnGetFinalRankSuccess();
    std::shared_ptr<Battle::Survival::UserInfo> myInfo;
    ISurvivalProgressUI* uiSurvivalProgress = nullptr;
    std::shared_ptr<Battle::Survival::SurvivalInfo> survivalInfo;
    SurvivalMode* survivalMode = nullptr;  // the match of the running game
    platform::TaskHandle taskDot;
    platform::TaskHandle taskNextStage;
    bool playSurvivalAlarm = false;
    std::vector<DummyActor*> listActors;  // people in the room's order, then AIs by index
    std::vector<DummyAIActor*> listAIs;
    DummyActor* actorPlayer = nullptr;
    platform::Transform* poolDummyPlayer = nullptr;
    platform::Transform* poolDummyAI = nullptr;
    SurvivalDrain survivalDrain;  // its dotPausedTime is the drain owed
    // ---- PvP (InGameMgr.BattlePvp.cpp; the shared battle checks in InGameMgr.Battle.cpp) ----
    enum class AlarmState : int32_t { OFF = 0, TIME = 1, CARD = 2, ALL = 3 };  // bits: why the alarm loops
    static constexpr float kPvpGameSeconds = 60;
    static constexpr float kPvpAlarmSeconds = 10;     // the clock's alarm from here down
    static constexpr float kBattleOfflineSeconds = 10;  // offline or paused longer than this loses
    static constexpr int kPvpCardAlarmCards = 3;      // the opponent's cards left that sound the alarm
    // Both clocks of a game against a person count from the room's start as each device
    // heard it, so they end this close together at most: a game over from the other side
    // that comes within it of our own clock's end is our clock's end too.
    static constexpr float kPvpClockSkewSeconds = 0.5f;
    std::shared_ptr<Battle::PvP::Info> pvpInfo;  // the running match, shared with the match flow; none after a scene load
    int32_t pvpWinState = 0;               // n wins in a row > 0, n losses in a row < 0
    GameBoard* pvpGameBoard = nullptr;
    AlarmState pvpAlramState = AlarmState::OFF;
    int32_t evt_pvp_start_type = 2;  // 1 first PvP game, 2 lobby, 3 rematch, 4 new battle from the result
    int32_t indexHandledAction = 0;
    int32_t aiCardRun = 0;  // the opponent's run of played cards since its last stock card
    // The opponent's moves an undo can take back, newest last, with what each
    // earned and the run before it, and the price of its next undo: the replay
    // scores the stream as the opponent's own game scored it.
    struct OpponentMove {
        bool play = false;
        int32_t earned = 0;
        int32_t runBefore = 0;
    };
    std::vector<OpponentMove> opponentMoves;
    int32_t opponentUndoPrice = 0;
    float aiPausedTime = 0;        // seconds banked against the AI's next think times
    std::optional<int64_t> pauseStart;  // the monotonic clock at the pause, ms; none without a pause
    bool onlineWhenPaused = false;
    float disconnectedTime = 0;    // seconds offline so far
    float pvpClockSteppedAt = 0;   // Time::realtimeSinceStartup() at the clock's last step
    bool isDisconnected = false;
    int gamePlayCountInSession = 0;
    platform::TaskHandle timerPvpGame;
    platform::TaskHandle handleNetworkChecker;
    platform::TaskHandle handlePvpReplay;
    platform::TaskHandle handlePvpAI;
    platform::TaskHandle handlePvpStart;
    platform::TaskHandle handlePvpFinish;
    // The match flow the PvP game reports to; none until one is installed.
    static void SetPvpMatch(IPvpMatch* match);
    static IPvpMatch* PvpMatch();

    void PlayPVP();
    platform::Task StartPVPGame();
    void RematchPVP(const std::string& rematchMUID);
    void OnPvpPlayCardMatch(const AppDefine::CardData& cardData);
    void OnPvpStockOpen(const AppDefine::CardData& cardData);
    void ShowDisconnected(bool bShow);
    void PlayPvpAlarm(AlarmState playBy);
    void StopPvpAlarm(AlarmState stopBy);
    void OnPvpTimeout();
    void EndPvpPlay(void (IPvpMatch::*tell)());
    void OnRecvGameOver();
    // The opponent left the room: the player is told (a toast); the result follows as usual.
    void OnPvpOpponentLeft();
    void OnAIClearStage();
    void StopPvpPlay();
    void StopPvpAI();
    void MockupPvpFinishWait();
    void PvpFinish();
    platform::Task DoPvpFinished(Battle::PvP::BattleResult battleResult);
    void TimeOutLosePvp(bool offline);
    platform::Task HandleActionsFromServer();
    void DoSyncedAction(const CardActionInfo& action);
    // The opponent's score, run and undo price back at a game's start.
    void ResetOpponentReplay();
    bool AITouchPlayCard(int32_t cardID);
    bool AITouchStock();
    void StartPvpAI();
    platform::Task DoPvpAIPlay();
    void DoAIAction(const AiCardActionInfo& action, int index);
    platform::Task PvpTimer();
    platform::Task DoNetworkChecker();
    void OnPvpScoreChange();
    void OnEnterStatePvpFinishWait();
    void OtherUndo();
    // Both boards dealt side by side (the start's deal steps).
    platform::Task DealPvpBoards();
    // Replays at once every opponent action not yet replayed and answers the
    // cards left on the opponent board: the local view of the opponent that a
    // locally decided winner is judged by.
    int CatchUpOpponentReplay();
    // The card id the action stream carries: relative to the deal's lowest card, which is 1.
    static int32_t StreamCardID(int32_t cardID, int32_t lowestCardID) { return cardID - lowestCardID + 1; }

    // ---- task handles: at most one task of each kind runs ----
    platform::TaskHandle handleGameTimer;
    platform::TaskHandle handleNewGame;
    platform::TaskHandle handleSceneLoad;
    platform::TaskHandle handleAutoHintTimer;
    platform::TaskHandle handleHint;
    platform::TaskHandle handleDelayedExtraCard;
    platform::TaskHandle handleAddExtraCards;
    platform::TaskHandle handleComboComplete;
    platform::TaskHandle handleComboScore;
    platform::TaskHandle handleRankUpload;
    bool rankUploadWalking = false;
    platform::TaskHandle handleStageClear;

    // A started task whose handle goes into `slot`; an old task there is stopped first.
    void RestartTask(platform::TaskHandle& slot, platform::Task task);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    // A desktop window closes without a pause first: the game in progress is saved here.
    void OnApplicationQuit() override;

private:
    // The card under a screen point on the "Card" layer: the highest sorting
    // order wins, the first hit among equals.
    CardCtr* HitCard(platform::Vector2 screenPoint) const;
    void OnCardTapped(CardCtr& card);
    void QuitGameConfirmed();
    // The parts of the start task.
    // The start notice cleared, the popups closed and any game on the board
    // given up (a frame for its cards to go).
    platform::Task ClearForNewGame();
    // A classic game's start values: the player's difficulty (raised on the
    // hard challenge levels), a winning deal when seeded, the classic undos.
    void ApplyStartValues(AppDefine::GameMode gameMode, int level, int seedNum);
    // The snapshot and the controller set for a new game: mode, level, seed,
    // difficulty, today's date, an empty card run, `undos` undos, the counters
    // at 0 and every card id of the deck unused.
    void ResetForNewGame(AppDefine::GameMode gameMode, int level, int seedNum, int difficulty, bool winningDeal,
                         int undos);
    // A battle's: its room's deal, no winning deal, the battle undos, the
    // season played saved, the bottom menu and the undo button hidden.
    void ApplyBattleStartValues(AppDefine::GameMode mode, int level, int seed, int difficulty);
    void ReportGameStart(AppDefine::GameMode gameMode);
    platform::Task DealStart();
    // A deal that cannot be played: abandon it, tell the player, open the menu.
    void AbandonFailedStart();
    // Entry-point tails.
    void StartNewGameTask(AppDefine::GameMode mode, int level, int seed);
    void PassSeasonGate(Callback next);
    int SeedFor(AppDefine::GameMode mode, int level);
    // Resume helpers.
    const AppDefine::SlotData* FindSlot(int32_t slotID) const;
    CardCtr* RebuildCard(const std::shared_ptr<AppDefine::CardData>& record, bool needsSlot, bool& ok);
    // The hint's ghost: a pooled view at the hint order over the waste, with a card of its own.
    CardCtr* SpawnHintGhost(const AppDefine::CardData& look);
    platform::Task FlyHintGhost(platform::Vector3 from, float moveDuration, float alphaFrom, float alphaTo,
                                float fadeDuration);
    void EndHint();
    // Settles the snapshot that can't be resumed: a fresh record, IDLE, the menu.
    void DropUnplayableSnapshot();
    // The daily and winning-deal modes open once progress allows (scene load).
    void OpenModesByProgress();
    void NoticeUnreadableProgress();
    // The saves show a game in progress or anything played: such a player has
    // had the tutorial, whatever the preferences say.
    bool SavesShowProgress() const;

    // Survival parts (InGameMgr.Survival.cpp).
    platform::Task StartSurvivalGame(int level, int seed);
    platform::Task DoMakeNextSurvivalLevel(int stage, int seed);
    platform::Task DealSurvivalBoard();
    platform::Task DoDot();
    platform::Task DoSurvivalClear(int rank, bool isFlee);
    DummyActor& SpawnDummyPlayer();
    DummyAIActor& SpawnDummyAI();
    void OnSurvivalClearAllStage();
    void OnSurvivalGameOver();
    void StopSurvivalPlay();
    void ReleaseSurvivalActors();
    void UpdateRemainActorCount();
    bool SurvivalDealFailed();

    static inline InGameMgr* _instance = nullptr;
    GameState _nowGameState = GameState::UNKNOWN;
    bool startNoticeFinished_ = false;
};
