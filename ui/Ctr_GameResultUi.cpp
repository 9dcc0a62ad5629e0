/*
 * Fills the result screen from the play snapshot and the tier table, and leads from it to the next
 * game, a list or a ranking. SetResultData has to run before the screen shows, because it sets
 * appevt_logtype, isEarnStarThisGame and the star counts that RefreshUi and its presentation read.
 * Start makes the first refresh and OnEnable the later ones. Buttons that leave the screen end in
 * Close, which only deactivates the object, so OnDisable is where the state of one showing is
 * reset.
 */
#include "ui/Ctr_GameResultUi.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "services/Vexa_AppHelper.h"
#include "ui/HudText.h"
#include "ui/ResultUIADReward.h"
#include "ui/ScreenUtil.h"
#include "ui/battle/TierProgress.h"
#include "ui/challenge/IRankingUi.h"

using AppDefine::GameMode;
using screens::SetActive;
using screens::SnapshotMode;

namespace {

void MenuMove(const std::string& status) { AppServices::Get().Log_menu_move(status); }

// The level's chapter row: the first whose range holds the level; none for a
// level past the table.
const AppDefine::Table_LevelData* ChapterOf(int level) {
    // Both ends of the range count: a row from 11 to 20 holds levels 11 and 20.
    for (const auto& row : AppDataMgr::Instance().TableDataList_Level)
        if (row.begin_level <= level && level <= row.end_level) return &row;
    return nullptr;
}

}  // namespace

// ---- lifecycle ----

void Ctr_GameResultUi::Awake() {
    SetActive(Obj_PanBannerAdBG, false);
    AppDataMgr& data = AppDataMgr::Instance();
    using Category = AppDataMgrTypes::Rank_CategoryID;
    // The ranking panels are set up once here, each with its own category and data, because
    // OpenLeaderboard only activates them.
    if (UI_RankingLevel)
        UI_RankingLevel->Initialize(Category::level_challenge, data.Data_Ranking.Level, "result_level_ranking_");
    if (UI_RankingDaily)
        UI_RankingDaily->Initialize(Category::daily_challenge, data.Data_Ranking.Daily, "result_daily_ranking_");
    if (UI_RankingWinning)
        UI_RankingWinning->Initialize(Category::winning_deal, data.Data_Ranking.Winning, "result_winning_ranking_");
}

void Ctr_GameResultUi::Start() {
    RefreshUi();
    isStart = true;
}

void Ctr_GameResultUi::OnEnable() {
    if (isStart) RefreshUi();
}

// Ends the showing. Clearing countedThisShowing_ lets the next showing count as a new clear, and
// the raised serial makes popup callbacks of this one do nothing.
void Ctr_GameResultUi::OnDisable() {
    countedThisShowing_ = false;
    ++chainSerial_;
    screens::ShowBanner(false, appevt_logtype);
}

// ---- data ----

void Ctr_GameResultUi::SetResultData(int tierLevel, int tierExp, bool _earnStar, bool newScore, bool newTime,
                                     bool newCardRun, bool newCardLeft) {
    AppDataMgr& data = AppDataMgr::Instance();
    // Switched off first because RefreshTierUI returns before it sets NewTheme when the tier is
    // the last one.
    SetActive(NewTheme, false);
    // The comparison takes tier levels as counted from 1, so with 10 rows level 10 is the last
    // tier. No further star can be earned there: the star animation is off and all three reward
    // buttons are hidden.
    if (tierLevel == static_cast<int>(data.TableDataList_Tier.size())) {
        isEarnStarThisGame = false;
        for (ResultUIADReward* reward : {ADRewardLevelChallenge, ADRewardWinning, ADRewardDaily})
            if (reward) reward->gameObject().SetActive(false);
    } else {
        isEarnStarThisGame = _earnStar;
    }

    const GameMode mode = SnapshotMode();
    SetActive(Obj_TutorialInfo, mode == GameMode::Tutorial);
    SetActive(Obj_DailyInfo, mode == GameMode::DailyChallenge);
    SetActive(Obj_LevelInfo, mode == GameMode::LevelChallenge);
    SetActive(Obj_WinningInfo, mode == GameMode::WinningDeal);
    SetActive(Obj_TutorialBtns, mode == GameMode::Tutorial);
    SetActive(Obj_DailyBtns, mode == GameMode::DailyChallenge);
    SetActive(Obj_LevelBtns, mode == GameMode::LevelChallenge);
    SetActive(Obj_WinningBtns, mode == GameMode::WinningDeal);
    SetActive(Obj_RankingButton, mode != GameMode::Tutorial);

    const AppDefine::GamePlayingData* snapshot = screens::Snapshot();
    switch (mode) {
    case GameMode::DailyChallenge:
        if (ADRewardDaily) ADRewardDaily->Init();
        appevt_logtype = "result_daily";
        if (LZP_DailyInfo && snapshot)
            for (const auto& [name, value] : HudText::DateParams(snapshot->NowDailyChallengeDate))
                LZP_DailyInfo->SetParameter(name, value);
        break;
    case GameMode::LevelChallenge: {
        if (ADRewardLevelChallenge) ADRewardLevelChallenge->Init();
        appevt_logtype = "result_level";
        const int level = snapshot ? snapshot->NowLevel : 0;
        if (LZP_LevelInfo) LZP_LevelInfo->SetParameter("LEVEL", std::to_string(level));
        const AppDefine::Table_LevelData* chapter = ChapterOf(level);
        // The last level of the table has no next one, so the menu button takes the place of the
        // next button. With 20 chapters, the last ending at 400, level 400 shows the menu button
        // and 399 the next button. A level in no chapter also shows the next button.
        const bool lastLevel = chapter && chapter->chapter_id == static_cast<int>(data.TableDataList_Level.size()) &&
                               level == chapter->end_level;
        SetActive(Obj_LevelMenuBtn, lastLevel);
        SetActive(Obj_LevelNextBtn, !lastLevel);
        break;
    }
    case GameMode::WinningDeal:
        if (ADRewardWinning) ADRewardWinning->Init();
        appevt_logtype = "result_winning";
        break;
    case GameMode::Tutorial: appevt_logtype = "result_level"; break;
    default: break;
    }

    // Without a snapshot the texts keep what they last showed.
    if (snapshot) {
        if (Txt_Score) Txt_Score->SetText(HudText::Score(snapshot->score));  // grouped as on the HUD
        if (Txt_Time) Txt_Time->SetText(HudText::ResultTime(snapshot->playingTime));
        if (Txt_HighestCardRun) Txt_HighestCardRun->SetText(std::to_string(snapshot->HighestCardRun()));
        if (Txt_CardsLeft) Txt_CardsLeft->SetText(std::to_string(snapshot->stockCards.size()));
    }
    SetActive(Obj_ScoreNew, newScore);
    SetActive(Obj_TimeNew, newTime);
    SetActive(Obj_HighestCardRun, newCardRun);
    SetActive(Obj_CardsLeftNew, newCardLeft);

    // Sets nowStar and countStar to the state before the star of this game; DoEarnStar counts on
    // from there.
    RefreshTierUI(tierLevel, tierExp);
}

// Shows the given tier and the way to the next one. A tier not found in the table is logged and
// changes nothing. At the last tier the method leaves before nowStar, countStar and the slider are
// touched, which also keeps rows[k + 1] inside the table.
void Ctr_GameResultUi::RefreshTierUI(int tierLevel, int tierExp) {
    const auto& rows = AppDataMgr::Instance().TableDataList_Tier;
    const TierProgress progress = TierProgress::For(rows, tierLevel, tierExp);
    if (!progress.found()) {
        LUMO_LOG_ERROR("Ctr_GameResultUi RefreshTierUI Data Null!!");
        return;
    }
    const size_t k = static_cast<size_t>(progress.index);
    screens::ShowTierRow(rows[k], RI_CurrentTier, Txt_CurrentTier);
    SetActive(Obj_MaxTier, progress.isLast);
    SetActive(Obj_NextTier, !progress.isLast);
    if (progress.isLast) return;

    const auto& next = rows[k + 1];
    SetActive(NewTheme, activeNewIcon(next.level));
    screens::ShowTierRow(next, RI_NextTier, Txt_NextTier);
    countStar = progress.need;
    nowStar = progress.have;
    if (Txt_Exp) Txt_Exp->SetText(HudText::StarProgress(nowStar, countStar));
    if (Slider_Exp) Slider_Exp->SetValueWithoutNotify(progress.Fraction());
}

// Tells whether a front or back skin unlocks at exactly this tier: a skin for tier 5 does not
// count for tier 6. RefreshTierUI asks about the next tier to hint at a reward, and DoEarnStar
// about the tier just reached to show the gift.
bool Ctr_GameResultUi::activeNewIcon(int nextTier) {
    const AppDataMgr& data = AppDataMgr::Instance();
    for (const auto& row : data.TableDataList_CardFrontSkin)
        if (row.UnlockType() == AppDefine::ECardUnlockType::Tier && row.UnlockValue == nextTier) return true;
    for (const auto& row : data.TableDataList_CardBackSkin)
        if (row.UnlockType() == AppDefine::ECardUnlockType::Tier && row.UnlockValue == nextTier) return true;
    return false;
}

// The banner is requested under the current log type, so SetResultData must have set it for this
// mode before the refresh.
void Ctr_GameResultUi::CheckBannerAdShow() { bannerAreaHide = screens::CheckBannerAdShow(Obj_PanBannerAdBG, appevt_logtype); }

platform::Task Ctr_GameResultUi::WaitForDeactivate(platform::GameObject* goTarget, std::function<void()> OnFinished) {
    return screens::WaitForDeactivate(goTarget, std::move(OnFinished));
}

// ---- buttons ----

void Ctr_GameResultUi::Close() { gameObject().SetActive(false); }

void Ctr_GameResultUi::BannerBackUnlessHidden() {
    if (!bannerAreaHide) screens::ShowBanner(true, appevt_logtype);
}

// The banner goes down before the wait starts. Callers activate the panel first, since a wait on a
// panel that is still inactive could end at once.
void Ctr_GameResultUi::HideBannerUntilClosed(platform::GameObject* panel) {
    screens::ShowBanner(false, appevt_logtype);
    StartTask(WaitForDeactivate(panel, [this] { BannerBackUnlessHidden(); }));
}

void Ctr_GameResultUi::OnNextTutorialClick() {
    if (!ButtonsAct()) return;
    MenuMove("result_tutorial_next");
    // The next game is started before Close, and a click refused by ButtonsAct is not logged. The
    // other next buttons keep the same order.
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->TutorialNextClick();
    Close();
}

void Ctr_GameResultUi::OnNextLevelClick() {
    if (!ButtonsAct()) return;
    MenuMove("result_level_next");
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->NextLevelChallenge();
    Close();
}

void Ctr_GameResultUi::OnNewDealClick() {
    if (!ButtonsAct()) return;
    MenuMove("result_winning_next");
    screens::StartNextWinningDeal();
    Close();
}

void Ctr_GameResultUi::OnNextDayClick() {
    if (!ButtonsAct()) return;
    MenuMove("result_daily_next");
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->NextDailyChallenge();
    Close();
}

void Ctr_GameResultUi::OnClickClose() {
    if (!ButtonsAct()) return;
    InGameMgr* mgr = InGameMgr::Instance();
    const GameMode mode = SnapshotMode();
    // Handed to the interstitial to run afterwards, so the mode is captured by value now: the
    // manager may have moved on by then. The screen stays open until finish closes it. Without a
    // manager no ad is asked for and finish runs at once.
    auto finish = [this, mode] {
        Close();
        switch (mode) {
        case GameMode::LevelChallenge: MenuMove("result_level_close"); break;
        case GameMode::DailyChallenge: MenuMove("result_daily_close"); break;
        case GameMode::WinningDeal: MenuMove("result_winning_close"); break;
        default: break;
        }
        if (InGameMgr* controller = InGameMgr::Instance()) controller->OnResultPopupCloseByUser();
    };
    if (mgr)
        mgr->ShowInterstitial(mode, InGameMgr::GameStartType::NORMAL, finish);
    else
        finish();
}

// Leaves without an interstitial, unlike OnClickClose, and only the level challenge logs the move.
void Ctr_GameResultUi::OnMenuBtnClick() {
    if (!ButtonsAct()) return;
    if (SnapshotMode() == GameMode::LevelChallenge) MenuMove("result_level_menu");
    Close();
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->OnResultPopupCloseByUser();
}

// Opens the list over the result, which stays open, so the player returns to it when the list
// closes.
void Ctr_GameResultUi::OnClickLevelList() {
    if (!ButtonsAct()) return;
    MenuMove("result_level_list");
    InGameMgr* mgr = InGameMgr::Instance();
    platform::GameObject* panel = mgr ? mgr->UI_PanLevelChallenge : nullptr;
    SetActive(panel, true);
    HideBannerUntilClosed(panel);
}

void Ctr_GameResultUi::OnClickDailyList() {
    if (!ButtonsAct()) return;
    MenuMove("result_daily_list");
    InGameMgr* mgr = InGameMgr::Instance();
    platform::GameObject* panel = mgr ? mgr->UI_PanDailyChallenge : nullptr;
    SetActive(panel, true);
    HideBannerUntilClosed(panel);
}

void Ctr_GameResultUi::OnClickRankingButton() {
    if (!ButtonsAct()) return;
    switch (SnapshotMode()) {
    case GameMode::LevelChallenge:
        MenuMove("result_level_ranking");
        OnClickLevelRanking();
        break;
    case GameMode::WinningDeal:
        MenuMove("result_winning_ranking");
        OnClickWinningRanking();
        break;
    case GameMode::DailyChallenge:
        MenuMove("result_daily_ranking");
        OnClickDailyRanking();
        break;
    default: break;
    }
}

void Ctr_GameResultUi::OpenLeaderboard(GameMode mode, IRankingUi* panel) {
    // A mode other than level and winning falls to the daily board, so callers must pass only
    // modes that have a ranking.
    const char* board = mode == GameMode::LevelChallenge ? "LevelChallengeTotalScore"
                        : mode == GameMode::WinningDeal  ? "WinningDealTotalScore"
                                                         : "DailyTotalScore";
    Vexa_AppHelper::Instance().GPGS_AGC_ShowLeaderboardUI(board);
    // The game's own panel opens too; the banner waits until it closes.
    platform::GameObject* object = panel ? &panel->ScreenObject() : nullptr;
    SetActive(object, true);
    HideBannerUntilClosed(object);
}

void Ctr_GameResultUi::OnClickLevelRanking() { OpenLeaderboard(GameMode::LevelChallenge, UI_RankingLevel); }
void Ctr_GameResultUi::OnClickWinningRanking() { OpenLeaderboard(GameMode::WinningDeal, UI_RankingWinning); }
void Ctr_GameResultUi::OnClickDailyRanking() { OpenLeaderboard(GameMode::DailyChallenge, UI_RankingDaily); }
