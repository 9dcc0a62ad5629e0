// The screen runs no upload of its own: it reads the boards the data manager
// refreshes (one refresh per board in flight, shared with every caller).

#include "ui/battle/Ctr_BattleRankingUi.h"

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/season/BattleSeasonManager.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/BattleRankBoards.h"
#include "ui/ScreenUtil.h"
#include "ui/battle/BattleResultCommon.h"
#include "ui/battle/Ctr_BattleRankItems.h"

using battle_results::Tr;
using Group = AppDataMgrTypes::Rank_GroupID;

namespace {

void SetText(platform::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

// Moves every row of a list back into its pool, last row first.
void ReturnRows(platform::ScrollRect* scroll, platform::Transform* pool) {
    if (!scroll || !scroll->content || !pool) return;
    platform::Transform& list = *scroll->content;
    // SetParent takes the child out of this list at once, so counting down keeps the remaining
    // indices valid; counting up would skip every second row.
    for (int i = list.childCount() - 1; i >= 0; --i) list.GetChild(i).SetParent(pool, false);
}

// A spare row from the pool, or a new one; appended to the list.
template <class Row>
Row* TakeRow(platform::ScrollRect* scroll, platform::Transform* pool,
             const std::function<Row&(platform::Transform&)>& prefab) {
    if (!scroll || !scroll->content) return nullptr;
    platform::Transform& list = *scroll->content;
    Row* row = nullptr;
    if (pool && pool->childCount() > 0) {
        platform::Transform& spare = pool->GetChild(0);
        spare.SetParent(&list, false);
        // Null when the pooled object carries no Row component; callers test the result before
        // filling it.
        row = spare.gameObject().GetComponent<Row>();
    } else if (prefab) {
        row = &prefab(list);
    }
    // Rows appear in sibling order, so appending keeps the order of the board.
    if (row) row->transform().SetAsLastSibling();
    return row;
}

// Collects the rows now in the list, in display order; rows resting in the pool are not children
// of it and do not count.
template <class Row>
std::vector<Row*> RowsOf(platform::ScrollRect* scroll) {
    std::vector<Row*> rows;
    if (!scroll || !scroll->content) return rows;
    for (int i = 0; i < scroll->content->childCount(); ++i)
        if (auto* row = scroll->content->GetChild(i).gameObject().GetComponent<Row>()) rows.push_back(row);
    return rows;
}

}  // namespace

// Refresh and popup callbacks hold this flag weakly and test it before they touch the screen,
// since an answer can come after its destruction.
Ctr_BattleRankingUi::Ctr_BattleRankingUi() : alive(std::make_shared<bool>(true)) {}
Ctr_BattleRankingUi::~Ctr_BattleRankingUi() { *alive = false; }

// ---- texts ----

std::string Ctr_BattleRankingUi::CountdownText(const std::string& label, int64_t remainSeconds) {
    // A season already over shows 00:00:00 instead of negative parts. Hours are not split into
    // days: 93784 seconds give 26:03:04.
    if (remainSeconds < 0) remainSeconds = 0;
    return platform::Format("{0} : <color='#8fea00'>{1:00}:{2:00}:{3:00}</color>", label, remainSeconds / 3600,
                            remainSeconds / 60 % 60, remainSeconds % 60);
}

std::string Ctr_BattleRankingUi::PeriodText(const std::string& label, const platform::DateTime& start,
                                            const platform::DateTime& end, bool devMode) {
    // Developer mode adds the time of day to both dates.
    const char* pattern = devMode ? "MM/dd hh:mm" : "MM/dd";
    return platform::Format("{0} : <color='#8fea00'>{1}~{2}</color>", label, platform::FormatValue(start, pattern),
                            platform::FormatValue(end, pattern));
}

std::string Ctr_BattleRankingUi::PointsText(int value) { return platform::Format("{0:0,0}", value); }

std::string Ctr_BattleRankingUi::OwnHonorRankText(int rank) {
    if (rank <= 0) return "--";
    // Rank 50 is still shown as a number; 51 is the first to read "50+".
    if (rank > 50) return "50+";
    return std::to_string(rank);
}

std::string Ctr_BattleRankingUi::OwnHonorValueText(int value) { return value == 0 ? "0" : std::to_string(value); }

// ---- set-up and showing ----

void Ctr_BattleRankingUi::Initialize(Rank_CategoryID categoryID, AppDefine::BattleRankCategoryData& rankingData,
                                     const std::string& menuMovePrefix) {
    NowCaterogy = categoryID;
    // Keeps a pointer to the caller's data, not a copy, so the data must outlive its use here.
    // Without this call InitView falls back to the data manager's battle boards.
    categoryRankingData = &rankingData;
    appEvt_menumovePrefix = menuMovePrefix;
    isInitialize = true;
}

void Ctr_BattleRankingUi::OnEnable() {
    // Each opening starts again from the shortest reload wait.
    reloadDelay = kReloadFirstSeconds;
    InitView();
    isStart = true;
}

void Ctr_BattleRankingUi::OnDisable() {
    // The tasks end with the showing; an answer still on its way only clears its flag.
    countdownTask.Reset();
    reloadTask.Reset();
    waitTask.Reset();
    // With the flags left set, the next opening's refreshes would return early and the screen
    // would get no fill from them.
    isUpdateWeekly = isUpdateHonor = false;
}

// Brings the whole screen up to date, and is run again by DoWaitForSeason once the season is known
// and by DoCountdown once it has run out. It stops early when there is no connection or no season
// yet; otherwise it fills the texts, starts the countdown and requests both boards.
void Ctr_BattleRankingUi::InitView() {
    if (!categoryRankingData && AppDataMgr::isExist())
        categoryRankingData = &AppDataMgr::Instance().Data_BattleRanking.Battle;
    // Both toggles go off silently first, so that switching the weekly one on counts as a change
    // and can raise its handler. Without that toggle the tab is opened directly.
    if (Toggle_Weekly) Toggle_Weekly->SetIsOnWithoutNotify(false);
    if (Toggle_Honor) Toggle_Honor->SetIsOnWithoutNotify(false);
    if (Toggle_Weekly) Toggle_Weekly->SetIsOn(true);
    else ChangeTab_Weekly(true);

    AppServices& services = AppServices::Get();
    if (!services.isInternetConnected()) {
        // The screen may be gone when the popup calls back, hence the check before closing.
        battle_results::ShowNoNetwork([this, alive = std::weak_ptr<bool>(alive)] {
            if (auto live = alive.lock(); live && *live) ClosePopup();
        });
        return;
    }
    BattleSeasonManager& season = BattleSeasonManager::Instance();
    if (!season.Initialized()) {
        // Asked for without a callback: the lists are filled after the wait below, when InitView
        // runs again and makes its own requests.
        BattleRankBoards::Instance().RefreshBattleWeekRank();
        for (platform::Text* text : {Txt_EarnPlatinum, Txt_EarnGold, Txt_EarnSilver, Txt_EarnBronze}) SetText(text, "0");
        SetText(Txt_WeeklyPeriod, Tr("KEY_BATTLE_LOADING"));
        SetText(Txt_WeeklyEnd, Tr("KEY_BATTLE_LOADING"));
        for (platform::Text* text : {Txt_MyWeeklyRank, Txt_MyWeeklyValue, Txt_MyWeeklyReward, Txt_MyHonorRank})
            SetText(text, "--");
        SetText(Txt_MyHonorValue, "0");
        // An earlier wait is stopped first, so that two of them cannot both run InitView.
        StopTask(waitTask);
        waitTask = StartTask(DoWaitForSeason());
        return;
    }
    const auto& stats = AppDataMgr::Instance().Data_User.Cloud_Statistics;
    SetText(Txt_EarnPlatinum, std::to_string(stats.Cnt_Earn_Platinum.Number()));
    SetText(Txt_EarnGold, std::to_string(stats.Cnt_Earn_Gold.Number()));
    SetText(Txt_EarnSilver, std::to_string(stats.Cnt_Earn_Silver.Number()));
    SetText(Txt_EarnBronze, std::to_string(stats.Cnt_Earn_Bronze.Number()));
    dtLocalSeasonStart = season.dtCurrentSeasonStartLocalTime();
    dtLocalSeasonEnd = season.dtCurrentSeasonEndLocalTime();
    SetText(Txt_WeeklyPeriod, PeriodText(Tr("KEY_GAMES_PLAY_TIME"), dtLocalSeasonStart, dtLocalSeasonEnd, services.DevMode()));
    StopTask(countdownTask);
    countdownTask = StartTask(DoCountdown());
    RefreshWeekly();
    RefreshHonor();
}

platform::Task Ctr_BattleRankingUi::DoWaitForSeason() {
    co_await platform::WaitUntil([] { return BattleSeasonManager::Instance().Initialized(); });
    // Cleared before InitView, which may stop waitTask; that would be the coroutine now running.
    waitTask.Reset();
    InitView();
}

platform::Task Ctr_BattleRankingUi::DoCountdown() {
    const std::string label = Tr("KEY_STATISTICS_RESET");
    BattleSeasonManager& season = BattleSeasonManager::Instance();
    // The season clock may move on to the next season in the same frame its
    // countdown reaches 0, before this task looks: a new key ends it too.
    const std::string shownSeason = season.CurrentSeasonEndTimeString();
    while (true) {
        // The cast drops fractions, so less than one second left already counts as 0 and ends the
        // loop.
        const int64_t remain = static_cast<int64_t>(season.RemainSecondCurrentSeason().TotalSeconds());
        if (remain <= 0 || season.CurrentSeasonEndTimeString() != shownSeason) break;
        SetText(Txt_WeeklyEnd, CountdownText(label, remain));
        co_await platform::NextFrame();
    }
    // The season ran out on screen: the board shown belongs to the week that ended.
    if (categoryRankingData) dtPrevWeekEnd = categoryRankingData->dtWeekEnd;
    // The week end stored above is what FillWeekly compares with to recognise a board that is
    // still last week's.
    SetText(Txt_WeeklyEnd, CountdownText(label, 0));
    ClearWeeklyList();
    // Leaves 00:00:00 on screen for a second before InitView reads the season dates again.
    co_await platform::WaitSeconds(1);
    // InitView stops countdownTask before starting a new one; with the handle still set it would
    // stop this coroutine in the middle of that call.
    countdownTask.Reset();
    InitView();
}

void Ctr_BattleRankingUi::ChangeTab_Weekly(bool on) {
    // A toggle reports being switched off too; only the tab switched on has work to do.
    if (!on) return;
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
    NowTab = Group::battle_weekly;
    RefreshTab();
}

void Ctr_BattleRankingUi::ChangeTab_Honor(bool on) {
    if (!on) return;
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
    NowTab = Group::battle_honor;
    RefreshTab();
}

// Shows the page of NowTab and fills its list from the data already held. It requests nothing: the
// boards are refreshed from InitView and the delayed reload.
void Ctr_BattleRankingUi::RefreshTab() {
    const bool weekly = NowTab == Group::battle_weekly;
    screens::SetActive(Obj_PageWeekly, weekly);
    screens::SetActive(Obj_PageHonor, NowTab == Group::battle_honor);
    // Switched off without notifying, so the other tab's handler is not raised from here.
    if (Toggle_Weekly && !weekly) Toggle_Weekly->SetIsOnWithoutNotify(false);
    if (Toggle_Honor && weekly) Toggle_Honor->SetIsOnWithoutNotify(false);
    if (weekly) {
        AppServices::Get().Log_menu_move("pvp_battle rank_weekly battle rank");
        FillWeekly();
    } else {
        AppServices::Get().Log_menu_move("pvp_battle rank_honorary rank");
        FillHonor();
    }
    // 1 is the top of the scroll range. Both lists are rewound, including the one on the hidden
    // page.
    for (platform::ScrollRect* scroll : {Scroll_Weekly, Scroll_Honor})
        if (scroll) scroll->SetVerticalNormalizedPosition(1.0f);
}

void Ctr_BattleRankingUi::OnClickOK() {
    AppServices::Get().Log_menu_move("pvp_battle rank_ok");
    ClosePopup();
}

void Ctr_BattleRankingUi::ClosePopup() {
    StopTask(waitTask);
    StopTask(countdownTask);
    waitTask.Reset();
    countdownTask.Reset();
    // Deactivating leads to OnDisable, which also ends the delayed reload and clears the refresh
    // flags.
    gameObject().SetActive(false);
}

// ---- refreshes ----

void Ctr_BattleRankingUi::RefreshWeekly() {
    // One weekly request at a time for this screen; a call made while one is pending relies on
    // that answer.
    if (isUpdateWeekly) return;
    // This request does the work of a reload still waiting, so the waiting one is dropped.
    StopTask(reloadTask);
    reloadTask.Reset();
    isUpdateWeekly = true;
    BattleRankBoards::Instance().RefreshBattleWeekRank([this, alive = std::weak_ptr<bool>(alive)](bool ok) {
        auto live = alive.lock();
        // Must come before any member is touched, because this may already be destroyed.
        if (!live || !*live) return;
        // Cleared ahead of the visibility check, so an answer that arrives while the screen is
        // hidden does not block later refreshes.
        isUpdateWeekly = false;
        if (!isActiveAndEnabled()) return;
        if (ok) FillWeekly();
        else battle_results::ShowNoNetwork();
    });
}

// Works like RefreshWeekly but has no delayed reload, since the honour board is not compared with
// an ended week.
void Ctr_BattleRankingUi::RefreshHonor() {
    if (isUpdateHonor) return;
    isUpdateHonor = true;
    BattleRankBoards::Instance().RefreshBattleHonorRank([this, alive = std::weak_ptr<bool>(alive)](bool ok) {
        auto live = alive.lock();
        if (!live || !*live) return;
        isUpdateHonor = false;
        if (!isActiveAndEnabled()) return;
        if (ok) FillHonor();
        else battle_results::ShowNoNetwork();
    });
}

void Ctr_BattleRankingUi::ScheduleWeeklyReload() {
    // A reload already waiting is kept, so repeated fills do not stack up or push it back.
    if (!isActiveAndEnabled() || reloadTask.IsRunning()) return;
    const float delay = reloadDelay;
    // The current wait was read before the doubling, so the waits run at one, two, four times the
    // first step and so on, up to kReloadMaxSeconds.
    reloadDelay = std::min(reloadDelay * 2, kReloadMaxSeconds);
    reloadTask = StartTask(DoDelayedWeeklyReload(delay));
}

platform::Task Ctr_BattleRankingUi::DoDelayedWeeklyReload(float seconds) {
    co_await platform::WaitSeconds(seconds);
    // RefreshWeekly stops reloadTask, which is this coroutine; clearing the handle first lets the
    // request go out.
    reloadTask.Reset();
    RefreshWeekly();
}

// ---- lists ----

void Ctr_BattleRankingUi::ClearWeeklyList() {
    ReturnRows(Scroll_Weekly, Pool_Weekly);
    // The dashes stay when FillWeekly finds no board, an outdated one or no rank for the player.
    for (platform::Text* text : {Txt_MyWeeklyRank, Txt_MyWeeklyValue, Txt_MyWeeklyReward}) SetText(text, "--");
}

void Ctr_BattleRankingUi::FillWeekly() {
    ClearWeeklyList();
    if (!categoryRankingData) return;
    // Still the board of the week that has just ended: ask again later.
    if (!dtPrevWeekEnd.empty() && dtPrevWeekEnd == categoryRankingData->dtWeekEnd) {
        // The list stays empty meanwhile. The reload ends in FillWeekly again, so the asking goes
        // on, at growing intervals, until a board with another week end arrives.
        ScheduleWeeklyReload();
        return;
    }
    // A usable board is here, so the next season change starts from the shortest wait again.
    reloadDelay = kReloadFirstSeconds;
    AppDefine::RankGroupData& board = categoryRankingData->Weekly;
    board.isUpdated = false;
    for (const auto& row : board.Ranking) {
        // Empty entries are skipped without leaving a gap in the list.
        if (!row) continue;
        if (auto* item = TakeRow(Scroll_Weekly, Pool_Weekly, Prefab_Weekly)) item->RefreshUi(*row);
    }
    const int rank = board.MyRank ? board.MyRank->rank : 0;
    // A missing own entry counts as rank 0 and keeps the dashes. Past this line MyRank is not
    // null, because a positive rank can only come from it.
    if (rank <= 0) return;
    SetText(Txt_MyWeeklyRank, std::to_string(rank));
    SetText(Txt_MyWeeklyValue, PointsText(board.MyRank->value));
    SetText(Txt_MyWeeklyReward, platform::Format("+{0}", AppDataMgr::Instance().GetBattleHonorPoint(rank)));
}

void Ctr_BattleRankingUi::FillHonor() {
    // Done before the data check, so a screen without data shows an empty list, not old rows.
    ReturnRows(Scroll_Honor, Pool_Honor);
    if (!categoryRankingData) return;
    AppDefine::RankGroupData& board = categoryRankingData->Honor;
    board.isUpdated = false;
    for (const auto& row : board.Ranking) {
        if (!row) continue;
        if (auto* item = TakeRow(Scroll_Honor, Pool_Honor, Prefab_Honor)) item->RefreshUi(*row);
    }
    // A missing own entry becomes rank 0 and value 0, which the two text helpers turn into "--"
    // and "0".
    const int rank = board.MyRank ? board.MyRank->rank : 0;
    const int value = board.MyRank ? board.MyRank->value : 0;
    SetText(Txt_MyHonorRank, OwnHonorRankText(rank));
    SetText(Txt_MyHonorValue, OwnHonorValueText(value));
}

// Read from the list itself on each call, so the pointers describe the current fill; a later fill
// may move the same rows to the pool and reuse them for other entries.
std::vector<Ctr_BattleWeeklyRankItem*> Ctr_BattleRankingUi::WeeklyRows() const {
    return RowsOf<Ctr_BattleWeeklyRankItem>(Scroll_Weekly);
}

std::vector<Ctr_BattleHonorRankItem*> Ctr_BattleRankingUi::HonorRows() const {
    return RowsOf<Ctr_BattleHonorRankItem>(Scroll_Honor);
}
