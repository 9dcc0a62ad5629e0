// Starting a classic game: abandon the one on the board, reset the snapshot,
// deal, turn the first stock card onto the waste, wait for the start notice,
// play. Abandoning is two steps: DoClearPlayingGame books a loss when a card
// was moved, ClearGame empties the board.

#include <algorithm>

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Completion.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "play/StatisticsManager.h"
#include "services/Vexa_AppHelper.h"

using AppDefine::GameMode;
namespace Prefs = AppDefine::PlayerPrefsKey;

namespace {

// Runs one classic start as a coroutine: clear the old game, write the start values, request the
// deal, check it, animate it, then open play. The state shared between the steps is the snapshot
// in Data_Playing, with mode, level, score and time also held on the manager. Order matters
// because ClearGame swaps in a new snapshot object: values written before it are lost and
// references taken before it dangle. A deal that fails leaves through AbandonFailedStart, before
// anything is reported or animated.
constexpr int kHardLevelMultiple = 10;
constexpr int kHardLevelExtra = 2;
constexpr int kMaxDifficulty = 6;
constexpr int kDeckCards = 52;
constexpr int kClassicUndos = 3;

void PlaySound(const char* key) { AudioMgr::Instance().PlaySFX_Key(key); }

}  // namespace

platform::Task InGameMgr::StartNewGame(GameMode gameMode, int level, int seedNum) {
    ChangeGameState(GameState::MAKING);
    if (Ui_MainMenu) {
        Ui_MainMenu->SetActiveBattleGrade(false);
        Ui_MainMenu->SetActivePvpBoard(false);
    }
    // Awaited before ApplyStartValues, since the clearing may replace the snapshot those values go
    // into.
    co_await ClearForNewGame();

    // A level selection counts for one start. It replaces the seed in every mode but the level
    // only in the three modes tested, and the flag drops so that the next start uses its own
    // arguments.
    if (useLevelSelect) {
        if (gameMode == GameMode::WinningDeal) level = stageWinningDeal;
        if (gameMode == GameMode::LevelChallenge) level = stageLevelChallenge;
        if (gameMode == GameMode::DailyChallenge) level = stageDailyChallenge;
        seedNum = seedLevelSelect;
        useLevelSelect = false;
    }

    ApplyStartValues(gameMode, level, seedNum);
    LUMO_LOG_ERROR(platform::Format("StartNewGame : {0} - {1}", AppDefine::ToString(gameMode), level));
    if (gameMode != GameMode::Tutorial) InitCombo();
    RequestNewStage();

    co_await platform::WaitWhile([this] { return stageCreationState == StageCreationState::IN_PROGRES; });
    if (stageCreationState != StageCreationState::SUCCESS) LUMO_LOG_ERROR("스테이지 생성중 에러 발생!");
    // A deal without its whole layout or without a stock card can't be played:
    // the rest of the sequence turns the first stock card onto the waste.
    if (stageCreationState == StageCreationState::SUCCESS && listStockCards.empty()) {
        // The layout asks for more slots than its decks hold, for no deck, or
        // for no stock: the engine deals it, short, without a word.
        LUMO_LOG_ERROR(platform::Format("the deal of {0} level {1} left no card for the stock ({2} cards on {3} slots)",
                                        AppDefine::ToString(gameMode), level, static_cast<int>(listPlayCards.size()),
                                        static_cast<int>(stageRawData.Slot.size())));
    }
    // DealStart calls front() on the stock, which is undefined on an empty list, so a successful
    // deal without stock is turned away here too.
    if (stageCreationState != StageCreationState::SUCCESS || listStockCards.empty()) {
        AbandonFailedStart();
        co_return;
    }

    // Reported only once the deal stands: a failed start uses up neither the replay flag nor the
    // stored first-start mark.
    ReportGameStart(gameMode);
    co_await platform::NextFrame();
    co_await DealStart();

    ChangeGameState(GameState::PLAYING);
    handleNewGame.Reset();
}

// Closes the notice and popups even when no game is on. With mode None in the snapshot nothing is
// booked or emptied, and no frame is waited.
platform::Task InGameMgr::ClearForNewGame() {
    if (UI_GameStartNotice) UI_GameStartNotice->ClearNotice();
    CloseOpenedPopups();
    if (AppDataMgr::Instance().Data_Playing->NowGameMode != GameMode::None) {
        DoClearPlayingGame();
        co_await platform::NextFrame();
    }
}

void InGameMgr::ApplyStartValues(GameMode gameMode, int level, int seedNum) {
    int difficulty = AppDataMgr::Instance().Data_User.GameDifficulty.Number();
    // Every tenth level is harder: level 20 at difficulty 3 plays at 5, and at difficulty 5 the
    // sum of 7 is capped to 6.
    if (gameMode == GameMode::LevelChallenge && level % kHardLevelMultiple == 0)
        difficulty = std::min(difficulty + kHardLevelExtra, kMaxDifficulty);
    // Any seed other than 0 marks the deal as a winning deal, whatever the mode.
    ResetForNewGame(gameMode, level, seedNum, difficulty, seedNum != 0, kClassicUndos);
}

// Writes the per-game fields one by one. isClearProcessed is not among them; it keeps the value
// the current snapshot object holds.
void InGameMgr::ResetForNewGame(GameMode gameMode, int level, int seedNum, int difficulty, bool winningDeal,
                                int undos) {
    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    playing.NowGameMode = gameMode;
    playing.NowLevel = level;
    playing.SeedNum = seedNum;
    playing.NowDailyChallengeDate = NowDailyTime;
    playing.NowDifficulty = difficulty;
    // Starts with one empty inner list, because DealStart pushes the first waste card into
    // front().
    playing.cardRunHistory = {{}};
    playing.isWinningDeal = winningDeal;
    playing.remainUndo = undos;
    playing.countUseUndo = 0;
    playing.countUseHint = 0;
    playing.countEarnExtraCards = 0;
    playing.moveCount = 0;
    playing.countWatchExtraCardAd = 0;
    playing.cardMoved = false;
    // Assigned, not appended: a list left over from an earlier record would
    // hand out cards twice.
    playing.notUsedCardIndices.clear();
    for (int i = 0; i < kDeckCards; ++i) playing.notUsedCardIndices.push_back(i);

    // The manager's own copies must agree with the snapshot written above.
    NowGameMode = gameMode;
    NowLevel.SetNumber(level);
    NowScore.SetNumber(0);
    NowTime = 0;
}

// The type is "replay" for a replay, "basic" for the first start of its kind on the device,
// otherwise "new". A replay is tested first and leaves the first-start mark alone.
void InGameMgr::ReportGameStart(GameMode gameMode) {
    std::string type = "new";
    if (_isStartReplay) {
        _isStartReplay = false;
        type = "replay";
    } else {
        std::string_view key;
        if (gameMode == GameMode::WinningDeal) key = "EvtStartType_Winning";
        // Tutorial and level games share a key, so after a tutorial the first level challenge
        // reports "new".
        if (gameMode == GameMode::LevelChallenge || gameMode == GameMode::Tutorial) key = "EvtStartType_Level";
        if (gameMode == GameMode::DailyChallenge) key = "EvtStartType_Daily";
        if (!key.empty() && platform::Preferences::GetInt(key, 0) == 0) {
            platform::Preferences::SetInt(key, 1);
            type = "basic";
        }
    }
    Vexa_AppHelper& helper = Vexa_AppHelper::Instance();
    switch (gameMode) {
        case GameMode::WinningDeal: helper.Log_play_start_winning(type, AdsKey_I); break;
        case GameMode::DailyChallenge: helper.Log_play_start_daily(type, AdsKey_I); break;
        case GameMode::LevelChallenge:
        case GameMode::Tutorial: helper.Log_play_start_level(type, AdsKey_I); break;
        default: break;
    }
    helper.Log_play_start(type == "replay" ? "y" : "n");
}

platform::Task InGameMgr::DealStart() {
    if (Ui_MainMenu) Ui_MainMenu->RefreshUi();
    PlaySound("KEY_CARD_PLAY_DEAL");
    // The loop suspends after each card, so it walks a copy that stays valid if listPlayCards
    // changes meanwhile.
    const std::vector<CardCtr*> dealt = listPlayCards;
    for (CardCtr* card : dealt) {
        card->DoDealToPlay();
        co_await platform::NextFrame();
    }

    // Lowered before ShowNotice, so a callback that comes at once is not overwritten. With no
    // notice the flag goes up directly, or the wait at the end would never finish.
    startNoticeFinished_ = false;
    if (UI_GameStartNotice) {
        UI_GameStartNotice->ShowNotice([this] { startNoticeFinished_ = true; });
    } else {
        startNoticeFinished_ = true;
    }
    co_await platform::NextFrame();

    CardCtr* top = listStockCards.front();
    co_await platform::tween::Completion(top->MoveStraightStockPile());
    // Starts at 1: the top card has just been moved by its own tween, and the rest snap into place
    // without one.
    for (size_t i = 1; i < listStockCards.size(); ++i) listStockCards[i]->transform().SetLocalPosition({0, 0, 0});
    co_await platform::WaitSeconds(0.2f);

    // The first waste card is no move: moveCount and cardMoved stay.
    AddCardToWaste(top);
    AppDataMgr::Instance().Data_Playing->cardRunHistory.front().push_back(top->data->number);
    top->DoMoveStockToWaste(nullptr);
    PlaySound("KEY_CARD_STOCK_START");
    UpdateStockCascade(false);
    co_await platform::WaitSeconds(0.2f);

    PlaySound("KEY_GAME_START");
    // The notice runs alongside the stock animation, so the start lasts as long as the slower of
    // the two.
    co_await platform::WaitUntil([this] { return startNoticeFinished_; });
}

// Calls ClearGame directly, not DoClearPlayingGame, so a deal nobody could play books no loss and
// saves no user data.
void InGameMgr::AbandonFailedStart() {
    ClearGame();
    NowGameMode = GameMode::None;
    NowScore.SetNumber(0);
    NowTime = 0;
    ChangeGameState(GameState::IDLE);
    handleNewGame.Reset();
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMsgTextPopup("KEY_CODE_TITLE_GAME", "KEY_GAME_DEAL_FAILED", CommonUi::MsgButtonType::OK, {}, {}, {},
                                 "KEY_CODE_BUTTON_OK");
    ShowGameMenu("deal_failed");
}

void InGameMgr::DoClearPlayingGame() {
    AppDataMgr& data = AppDataMgr::Instance();
    const AppDefine::GamePlayingData& playing = *data.Data_Playing;
    // Both tests matter: a settled game must not be counted again, and one without a moved card
    // costs nothing. The save and ClearGame below run either way.
    if (!playing.isClearProcessed && playing.cardMoved) {
        StatisticsManager::AddTotalLost();
        StatisticsManager::ResetWinStreak(playing.NowGameMode);
        StatisticsManager::AddPlayTime();
        platform::Preferences::SetInt(Prefs::DIFF_WIN_STREAK, 0);
        ApplyDifficultyRule(AppDataMgrConfigTypes::DifficultyChangeType::LOST);
        Vexa_AppHelper& helper = Vexa_AppHelper::Instance();
        switch (playing.NowGameMode) {
            case GameMode::WinningDeal:
                helper.Log_play_end_winning("quit", false, false, false, false);
                helper.Log_play_stats("play_stats_winning", 0);
                break;
            case GameMode::DailyChallenge:
                helper.Log_play_end_daily("quit", false, false, false, false);
                helper.Log_play_stats("play_stats_daily", 0);
                break;
            case GameMode::LevelChallenge:
            case GameMode::Tutorial:
                helper.Log_play_end_level("quit", false, false, false, false);
                helper.Log_play_stats("play_stats_level", 0);
                break;
            default: break;
        }
        helper.Log_UserProperty();
    }
    data.SaveUserData();
    // Last, because it destroys the snapshot that playing refers to.
    ClearGame();
}

// Stops the timers and hints before despawning the cards, then empties the lists and hint pointers
// so none still points at a despawned card. A card standing in two lists would be despawned twice.
void InGameMgr::ClearGame() {
    KillAutoHintTimer();
    KillHint();
    StopAddExtraCards();
    KillGameTimer();
    if (IsBattleMode()) {
        StopPvpTimer();
        StopNetworkChecker();
    }
    for (CardCtr* card : listPlayCards) DespawnCard(card);
    for (CardCtr* card : listStockCards) DespawnCard(card);
    for (CardCtr* card : listWasteCards) DespawnCard(card);
    listPlayCards.clear();
    listStockCards.clear();
    listWasteCards.clear();
    listActivateSlots.clear();
    prevHintCard = nullptr;
    extraWildHint = nullptr;
    AppDataMgr::Instance().Data_Playing = std::make_unique<AppDefine::GamePlayingData>();
}
