// The end of a classic game: the check after every card move, the stage-clear
// task with its bonuses and presentation, the bookkeeping of a won game, and
// the hand-over to the result screens and back to the game menu.
//
// Everything a clear books (score, star, statistics, saves, ranks, analytics)
// happens in the frame of the clear, before any animation, so a game stopped
// during the presentation is already booked.

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/define/ScoreRules.h"
#include "app/season/BattleSeasonManager.h"
#include "app/ui/CommonUi.h"
#include "app/ui/TweenAssetData.h"
#include "app/ui/UIAssetData.h"
#include "app/util/Debug.h"
#include "platform/core/DateTime.h"
#include "platform/core/Time.h"
#include "platform/gamesvc/GamesService.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "play/StatisticsManager.h"
#include "services/Vexa_AppHelper.h"

namespace {

using AppDefine::GameMode;
namespace Keys = AppDefine::PlayerPrefsKey;

AppDataMgr& Data() { return AppDataMgr::Instance(); }

bool SameDay(const platform::DateTime& a, const platform::DateTime& b) {
    return a.Year() == b.Year() && a.Month() == b.Month() && a.Day() == b.Day();
}

bool Active(const platform::GameObject* object) { return object && object->activeInHierarchy(); }

// The three classic modes that keep boards, cloud totals and their own events.
struct ModeBooks {
    AppDefine::RankCategoryData* category;
    const char* cloudTotal;   // games-service cloud variable
    const char* totalBoard;   // games-service leaderboard of that total
};

std::optional<ModeBooks> BooksOf(GameMode mode) {
    AppDefine::RankingData& ranks = Data().Data_Ranking;
    switch (mode) {
    case GameMode::WinningDeal: return ModeBooks{&ranks.Winning, "WinningDealTotalScore", "WinningDealTotalScore"};
    case GameMode::LevelChallenge:
        return ModeBooks{&ranks.Level, "LevelChallengeTotalScore", "LevelChallengeTotalScore"};
    case GameMode::DailyChallenge: return ModeBooks{&ranks.Daily, "DailyTotalScore", "DailyTotalScore"};
    default: return std::nullopt;
    }
}

// Sets a one-time event flag the first time its condition holds.
void MarkOnce(std::string_view key) {
    if (platform::Preferences::GetInt(key) == 0) platform::Preferences::SetInt(key, 1);
}

struct NewBests {
    bool score = false;
    bool time = false;
    bool cardLeft = false;
    bool cardRun = false;
};

// Compared before this win is counted: the local Score board and the device statistics.
NewBests FindNewBests(GameMode mode, const AppDefine::GamePlayingData& game) {
    NewBests bests;
    if (mode == GameMode::Tutorial) return bests;
    if (const auto books = BooksOf(mode)) {
        const auto& own = books->category->Score.MyRank;
        bests.score = game.score > (own ? own->value : 0);
        AppServices& services = AppServices::Get();
        const int total = services.GetCloudVariable(books->cloudTotal) + game.score;
        services.SetCloudVariable(books->cloudTotal, total);
        if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull())
            helper->GPGS_AGC_SendLeaderboardScore(total, books->totalBoard);
    }
    const AppDefine::StatisticsData& stats = Data().Data_User.Statistics;
    bests.time = game.playingTime < stats.Sec_ShortestWinningTime.Number();
    bests.cardLeft = stats.Cnt_MostCardsLeft.Number() < static_cast<int>(game.stockCards.size());
    bests.cardRun = stats.Cnt_HighestCardRun.Number() < game.HighestCardRun();
    return bests;
}

void ReportClear(GameMode mode, const AppDefine::GamePlayingData& game, const NewBests& bests, bool earnStar,
                 bool tierUp) {
    AppServices& services = AppServices::Get();
    Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull();
    switch (mode) {
    case GameMode::WinningDeal:
        if (helper) {
            helper->Log_play_end_winning("success", bests.score, bests.time, bests.cardLeft, tierUp);
            helper->Log_play_stats("play_stats_winning", earnStar);
        }
        if (earnStar) services.Log_item_inout("get", "star", "1", "play", "winning");
        break;
    case GameMode::DailyChallenge:
        if (helper) {
            helper->Log_play_end_daily("success", bests.score, bests.time, bests.cardLeft, tierUp);
            helper->Log_play_stats("play_stats_daily", earnStar);
        }
        if (earnStar) services.Log_item_inout("get", "star", "1", "play", "daily");
        break;
    case GameMode::LevelChallenge:
    case GameMode::Tutorial: {
        // The milestone levels' attribution tokens are the facade's settings.
        const std::string token = services.GetLevelMilestoneToken(game.NowLevel);
        if (!token.empty()) services.LogEventAdJust(token);
        if (helper) {
            helper->Log_play_end_level("success", bests.score, bests.time, bests.cardLeft, tierUp);
            helper->Log_play_stats("play_stats_level", earnStar);
        }
        if (earnStar) services.Log_item_inout("get", "star", "1", "play", "level");
        if (mode == GameMode::Tutorial) MarkOnce(Keys::EVT_TUTORIAL_COMPLETE);
        break;
    }
    default: break;
    }
}

// The pause between two card bonuses: seconds, or one frame when 0.
platform::Task WaitInterval(float interval) {
    if (interval > 0) co_await platform::WaitSeconds(interval);
    else co_await platform::NextFrame();
}

}  // namespace

// ---- bonuses ----

int InGameMgr::StockCardBonus(int index) { return AppDefine::ScoreRules::StockCardBonus(index); }

// 500000 / seconds. Any game of 30 s or less counts as 30 s: the clear can
// never pay more than 16666, and a time of 0 never divides.
int InGameMgr::TimeBonus(int playingTime) { return AppDefine::ScoreRules::TimeBonus(playingTime); }

// ---- the check after every move ----

void InGameMgr::CheckGameState() {
    if (listPlayCards.empty()) {
        Debug::LogError(std::string("Count ==0 NowGameMode : ") + AppDefine::ToString(NowGameMode));
        if (NowGameMode == GameMode::Battle_PVP) OnPvpStageClear();
        else if (NowGameMode == GameMode::Battle_Survival) OnSurvivalLevelClear();
        else OnStageClear();
        return;
    }
    if (!listStockCards.empty() || IsBattleMode()) return;
    if (UI_AddExtraCardButton && UI_AddExtraCardButton->IsShow()) return;
    if (handleDelayedExtraCard.IsRunning() || addExtraCardInProgress) return;
    handleDelayedExtraCard = StartTask(SimpleTimer(1.0f, [this] { ShowExtraCardBtn(); }));
}

void InGameMgr::OnStageClear() {
    if (NowGameState() == GameState::CLEAR) return;
    SetNowGameState(GameState::CLEAR);
    KillGameTimer();
    RestartTask(handleStageClear, DoStageClear(true));
}

// ---- the stage-clear task ----

platform::Task InGameMgr::DoStageClear(bool showTween) {
    AppDataMgr& data = Data();
    if (!data.Data_Playing) co_return;
    // The snapshot is read only in this first step: a new game replaces it.
    AppDefine::GamePlayingData& game = *data.Data_Playing;
    const GameMode mode = NowGameMode;
    const GameMode playingMode = game.NowGameMode;

    // Step 1, bookkeeping, all in the frame of the clear.
    KillAutoHintTimer();
    KillHint();
    if (comboIndicator) comboIndicator->SetActive(false);
    if (handleDelayedExtraCard.IsRunning()) StopTask(handleDelayedExtraCard);
    handleDelayedExtraCard.Reset();
    if (UI_AddExtraCardButton && UI_AddExtraCardButton->IsShow()) UI_AddExtraCardButton->Hide();
    if (TR_PopupUI_Root)
        for (int i = 0; i < TR_PopupUI_Root->childCount(); ++i) {
            platform::GameObject& popup = TR_PopupUI_Root->GetChild(i).gameObject();
            if (popup.activeSelf()) popup.SetActive(false);
        }
    if (CommonUi* ui = CommonUi::Instance(); ui && ui->isShowMgsPopup()) ui->BackBtnCloseMsgPopup();

    AddScore(kClearBonus);
    for (int i = 0; i < static_cast<int>(listStockCards.size()); ++i) AddScore(StockCardBonus(i));
    game.playingTime = AppDefine::ScoreRules::BookedSeconds(game.playingTime);
    const int scorePlayTime = TimeBonus(game.playingTime);
    AddScore(scorePlayTime);

    const NewBests bests = FindNewBests(mode, game);
    if (AppServices::Get().isLoginGPGS_AGC()) platform::gamesvc::GamesService::Instance().SaveCloudVariables();
    UpdateMyRank_Local();
    UploadToRankingServer();

    const int tierBefore = data.NowUserTier();
    const int expBefore = data.Data_User.Tier_Exp.Number();
    // The clear is booked in memory first and written once, user record and
    // snapshot together, so a kill never keeps one without the other.
    bookingClear = true;
    const bool earnStar = DoClearProcess();
    if (UI_GameResult)
        UI_GameResult->SetResultData(tierBefore, expBefore, earnStar, bests.score, bests.time, bests.cardRun,
                                     bests.cardLeft);
    UpdateStatisticsForWin();
    bookingClear = false;
    data.SaveClearBooking();
    // The options' best scores list every classic clear kept on this device.
    if (mode != GameMode::Tutorial) data.AddGameRecord(game.score, platform::DateTime::Now());
    if (!IsCrossPromotionActivated) CheckCrossPromotionActivateCondition();
    const bool tierUp = tierBefore != data.NowUserTier();
    ReportClear(mode, game, bests, earnStar, tierUp);
    if (game.countUseUndo > 0) MarkOnce(Keys::EVT_FIRST_PLAY_UNDO);
    if (game.countUseHint > 0) MarkOnce(Keys::EVT_FIRST_PLAY_HINT);
    AppServices::Get().Log_UserProperty();
    co_await platform::WaitSeconds(0.5f);

    // Step 2, the all-clear banner.
    AudioMgr::Instance().PlaySFX_Key("KEY_KESTRA_GAME_CLEAR");
    if (Obj_PanAllClear) Obj_PanAllClear->SetActive(true);
    const TweenAssetData::StockEarnScore earnTiming = tweenAssetData ? tweenAssetData->stockEarnScore
                                                                     : TweenAssetData::StockEarnScore{};
    // The pause between two card bonuses; the developer clear takes one frame.
    const float interval = showTween ? earnTiming.interval : 0.0f;
    co_await platform::WaitSeconds(UIAssetData::instance().gameResult.afterAllClearDelay);

    // Step 3, the waste: its top card earns the clear bonus, the others leave.
    int soundID = 1;
    const std::vector<CardCtr*> waste = listWasteCards;
    for (size_t i = 1; i < waste.size(); ++i) DespawnCard(waste[i]);
    AddUiScore(kClearBonus);
    if (!waste.empty()) {
        CardCtr* top = waste[0];
        if (IEarnScore* text = SpawnScoreText()) ShowScoreText(*text, kClearBonus, *top, earnTiming);
        top->DoEarnStockScore(soundID).OnKill([this, top] { DespawnCard(top); });
    }
    soundID = 2;
    co_await WaitInterval(interval);

    // Step 4, the stock: one bonus per card, the sounds climbing to 7.
    const std::vector<CardCtr*> stock = listStockCards;
    for (int i = 0; i < static_cast<int>(stock.size()); ++i) {
        CardCtr* card = stock[static_cast<size_t>(i)];
        const int bonus = StockCardBonus(i);
        AddUiScore(bonus);
        if (IEarnScore* text = SpawnScoreText()) ShowScoreText(*text, bonus, *card, earnTiming);
        card->DoEarnStockScore(soundID).OnKill([this, card] { DespawnCard(card); });
        soundID = std::min(soundID + 1, 7);
        co_await WaitInterval(interval);
    }

    // Step 5, the time bonus runs into the displayed score as the time runs down.
    const int clearTime = NowTime;
    co_await platform::WaitWhile([this] { return Active(Obj_PanAllClear); });
    co_await WaitInterval(interval);
    int addedScore = 0;
    float elapsedTime = 0;
    while (elapsedTime < kTimeBonusCountSeconds) {
        const float share = elapsedTime / kTimeBonusCountSeconds;
        NowTime = static_cast<int>((1 - share) * static_cast<float>(clearTime));
        const int step = static_cast<int>(share * static_cast<float>(scorePlayTime)) - addedScore;
        AddUiScore(step);
        addedScore += step;
        if (Ui_MainMenu) Ui_MainMenu->RefreshPlayInfoUi();
        co_await platform::NextFrame();
        elapsedTime += platform::Time::deltaTime();
    }
    if (scorePlayTime - addedScore > 0) AddUiScore(scorePlayTime - addedScore);
    NowTime = 0;
    if (Ui_MainMenu) Ui_MainMenu->RefreshPlayInfoUi();

    // Step 6, hand-over to the result screen or the daily result panel.
    co_await platform::WaitWhile([this] { return Active(Obj_PanAllClear); });
    if (mode == GameMode::Tutorial)
        if (CommonUi* ui = CommonUi::Instance(); ui && ui->isShowMgsPopup()) ui->BackBtnCloseMsgPopup();
    if (showTween) co_await platform::WaitSeconds(0.1f);
    else co_await platform::NextFrame();
    if (Ui_MainMenu) Ui_MainMenu->FadeOutTopBar(0, 1.0f);
    if (earnStar && playingMode == GameMode::DailyChallenge) {
        if (Obj_PanDailyResult) Obj_PanDailyResult->SetActive(true);
        else OnDailyResultFinish();  // no panel to show the crown: on to the trophies
    } else {
        OpenGameResult();
    }
}

// ---- bookkeeping ----

bool InGameMgr::DoClearProcess() {
    AppDataMgr& data = Data();
    if (!data.Data_Playing) return false;
    AppDefine::GamePlayingData& game = *data.Data_Playing;
    AppDefine::UserGameData& user = data.Data_User;
    bool earnStar = false;
    switch (game.NowGameMode) {
    case GameMode::Tutorial:
        // The tutorial is not a level: clearing it keeps the levels already cleared.
        earnStar = true;
        break;
    case GameMode::LevelChallenge:
        if (user.LastClearLevel.Number() < NowLevel.Number()) {
            user.LastClearLevel.SetNumber(NowLevel.Number());
            earnStar = true;
        }
        break;
    case GameMode::WinningDeal: earnStar = true; break;
    case GameMode::DailyChallenge: {
        const platform::DateTime day = game.NowDailyChallengeDate;
        const bool booked = std::any_of(user.Data_DailyChallenge.begin(), user.Data_DailyChallenge.end(),
                                        [&](const auto& record) { return SameDay(record.Challenge_Date, day); });
        if (!booked) {
            AppDefine::DailyChallengeData record;
            record.Challenge_Date = day;
            record.IsClearOnTargetDay = SameDay(day, platform::DateTime::Now());
            user.Data_DailyChallenge.push_back(record);
            AppServices::Get().Log_item_inout("get", "daily_reward", "crown", "play", "daily");
            earnStar = true;
        }
        break;
    }
    default: break;
    }
    if (earnStar) user.Tier_Exp.SetNumber(user.Tier_Exp.Number() + 1);
    // Saved by the stage clear together with the user record (SaveClearBooking).
    game.isClearProcessed = true;
    return earnStar;
}

void InGameMgr::UpdateStatisticsForWin() {
    AppDataMgr& data = Data();
    if (!data.Data_Playing || data.Data_Playing->NowGameMode == GameMode::Tutorial) return;
    StatisticsManager::AddTotalWon();
    StatisticsManager::UpdateShortestWinningTime();
    StatisticsManager::UpdateAvgWinningTime();
    StatisticsManager::UpdateMostCardsLeft();
    StatisticsManager::UpdateAvgCardsLeft();
    StatisticsManager::UpdateWonWithoutUndo();
    StatisticsManager::UpdateHighScore();
    StatisticsManager::UpdateAvgScore();
    StatisticsManager::UpdateHighestCardRun();
    StatisticsManager::UpdateHighestOrderedCardRun();
    StatisticsManager::AddWinStreak(data.Data_Playing->NowGameMode);
    StatisticsManager::AddPlayTime();
    // The win-streak rule of the adaptive difficulty ("DIFF_WIN_STREAK").
    ApplyDifficultyRule(AppDataMgrConfigTypes::DifficultyChangeType::STREAK);
}

// ---- the score-text pool ----

IEarnScore* InGameMgr::SpawnScoreText() {
    if (!pivotPoolEarnScore) return nullptr;
    for (int i = 0; i < pivotPoolEarnScore->childCount(); ++i)
        if (auto* text = pivotPoolEarnScore->GetChild(i).gameObject().GetComponent<IEarnScore>()) return text;
    if (!earnScoreTemplate) return nullptr;
    IEarnScore* text = earnScoreTemplate(*pivotPoolEarnScore);
    if (!text) return nullptr;
    text->ScreenObject().transform().SetLocalPosition({0, 0, 0});
    text->SetCanvasRect(dynamic_cast<platform::RectTransform*>(pivotPoolEarnScore->parent()));
    return text;
}

void InGameMgr::ShowScoreText(IEarnScore& text, int amount, const CardCtr& card,
                              const TweenAssetData::StockEarnScore& timing) {
    if (pivotPoolEarnScore) text.ScreenObject().transform().SetParent(pivotPoolEarnScore->parent());
    IEarnScore* shown = &text;
    text.Show(amount, card.transform().position(), timing, [this, shown] { DespawnScoreText(shown); });
}

void InGameMgr::DespawnScoreText(IEarnScore* ctrEarnScore) {
    if (!ctrEarnScore || !pivotPoolEarnScore) return;
    ctrEarnScore->ScreenObject().transform().SetParent(pivotPoolEarnScore);
}

// ---- the screens after the clear ----

void InGameMgr::OpenGameResult() {
    if (UI_GameResult) UI_GameResult->ScreenObject().SetActive(true);
    else OnResultPopupCloseByUser();
}

void InGameMgr::OnDailyResultFinish() {
    AppDataMgr& data = Data();
    if (!data.Data_Playing) return;
    const platform::DateTime month = data.Data_Playing->NowDailyChallengeDate;
    const int days = platform::DateTime::DaysInMonth(month.Year(), month.Month());
    const auto& records = data.Data_User.Data_DailyChallenge;
    const int n = static_cast<int>(std::count_if(records.begin(), records.end(), [&](const auto& r) {
        return r.Challenge_Date.Year() == month.Year() && r.Challenge_Date.Month() == month.Month();
    }));
    if (n != days && n != 10 && n != 20) {
        OpenGameResult();
        return;
    }
    if (Ui_GetTrophy) {
        if (n == days) Ui_GetTrophy->SetGold();
        else if (n == 10) Ui_GetTrophy->SetBronze();
        else Ui_GetTrophy->SetSilver();
    }
    AppServices::Get().Log_item_inout("get", "daily_reward", "trophy", "play", "daily");
    StartTask(WaitUntilGetTrophy());
}

platform::Task InGameMgr::WaitUntilGetTrophy() {
    co_await platform::WaitUntil([this] { return !Ui_GetTrophy || !Ui_GetTrophy->ScreenObject().activeInHierarchy(); });
    OpenGameResult();
}

void InGameMgr::OnResultPopupCloseByUser() {
    if (AppDefine::GamePlayingData* game = Data().Data_Playing.get()) {
        game->moveCount = -1;
        game->PlayKey = "N/A";
        game->NowGameMode = GameMode::None;
    }
    ClearGame();
    if (Ui_MainMenu) Ui_MainMenu->RefreshTopUi();
    if (UI_BattleSeasonResult && BattleSeasonManager::Instance().NeedToShowSeasonResultPopup()) {
        UI_BattleSeasonResult->ShowPopup(true);
        StartTask(WaitForDeactivate(&UI_BattleSeasonResult->ScreenObject(), [this] { ShowGameMenu("result"); }));
    } else {
        ShowGameMenu("result");
    }
}
