// The reward is granted in the answer of the first successful request of a
// run for that season, only when the showing was by season end, and never
// when the season's rewarded flag is already set.

#include "ui/battle/Ctr_BattleSeasonResultPopup.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/season/BattleSeasonManager.h"
#include "app/util/Debug.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "play/StatisticsManager.h"
#include "services/BattleRankBoards.h"
#include "ui/battle/BattleResultCommon.h"
#include "ui/battle/Ctr_BattleRankItems.h"
#include "ui/battle/Ctr_BattleRankingUi.h"

using battle_results::Tr;

namespace {

// Tolerates a widget that was not set, so the callers below can write each text without testing
// its pointer first.
void SetText(platform::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

}  // namespace

// The flag is shared so that a board answer can outlive the popup: the request's callback holds
// only a weak reference and tests it before it touches any member.
Ctr_BattleSeasonResultPopup::Ctr_BattleSeasonResultPopup() : alive(std::make_shared<bool>(true)) {}
Ctr_BattleSeasonResultPopup::~Ctr_BattleSeasonResultPopup() { *alive = false; }

// The reason for the showing and the sound come before the activation, because activating the
// object leads to OnEnable and from there to RequestRanking, which already reads and may clear
// openBySeasonEnds.
void Ctr_BattleSeasonResultPopup::ShowPopup(bool bySeasonEnd) {
    Debug::LogError(std::string("BattleSeasonResultPopup::ShowPopup - ") + (bySeasonEnd ? "True" : "False"));
    AppServices::Get().Log_menu_move("pvp_weekly battle winner");
    openBySeasonEnds = bySeasonEnd;
    if (bySeasonEnd) battle_results::PlaySfx("KEY_BATTLE_RESULT_WEEK_END");
    gameObject().SetActive(true);
}

// The first enabling also looks up the stored previous-week board; later ones reuse that pointer
// and go straight to LaterShowing. Without an AppDataMgr the pointer stays null and FillList
// returns at once.
void Ctr_BattleSeasonResultPopup::OnEnable() {
    if (!isStart) {
        if (AppDataMgr::isExist()) prevWeeklyRankingData = &AppDataMgr::Instance().Data_BattleRanking.Battle.PrevWeekly;
        isInitialize = true;
        LaterShowing();
        isStart = true;
        return;
    }
    LaterShowing();
}

void Ctr_BattleSeasonResultPopup::OnDisable() {}

// Resetting isLoaded first matters: together with openBySeasonEnds it keeps ClosePopup locked
// until RequestRanking finds the season already asked for or OnRankingAnswer runs.
void Ctr_BattleSeasonResultPopup::LaterShowing() {
    isLoaded = false;
    RefreshFrame();
    RequestRanking();
}

void Ctr_BattleSeasonResultPopup::RefreshFrame() {
    if (Scroll_Rank) Scroll_Rank->SetVerticalNormalizedPosition(1.0f);
    BattleSeasonManager& season = BattleSeasonManager::Instance();
    // The period is read again at each showing, since another season may have ended since the
    // popup was last open.
    dtLocalPrevSeasonStart = season.dtPrevSeasonStartLocalTime();
    dtLocalPrevSeasonEnd = season.dtPrevSeasonEndLocalTime();
    SetText(Txt_WeeklyPeriod, Ctr_BattleRankingUi::PeriodText(Tr("KEY_GAMES_PLAY_TIME"), dtLocalPrevSeasonStart,
                                                               dtLocalPrevSeasonEnd, AppServices::Get().DevMode()));
    for (Ctr_BattleSeasonResultTop3* place : listTop3)
        if (place) place->Clear();
}

// Asks for the board once per season and run, with the season's end time as the key. When another
// season ends during the same run the key differs, so a new request can go out.
void Ctr_BattleSeasonResultPopup::RequestRanking() {
    const std::string key = BattleSeasonManager::Instance().PrevSeasonEndTimeString();
    if (rankingDataDate == key) {
        // Already asked for in this run: no second request and no grant; the
        // cached board is shown again.
        openBySeasonEnds = false;
        isLoaded = true;
        // While the request is still under way the list is left alone; its answer fills it through
        // OnRankingAnswer.
        if (prevWeeklyRankingData && !isUpdatePrevWeekly) FillList();
        return;
    }
    rankingDataDate = key;
    if (isUpdatePrevWeekly) return;
    SetText(Txt_MyWeeklyRank, "--");
    SetText(Txt_MyWeeklyValue, "--");
    SetText(Txt_MyWeeklyReward, "");
    isUpdatePrevWeekly = true;
    // Each request takes its own number. An answer counts only while that number is still the
    // current one, which is how a timed-out request loses its right to fill the list or grant
    // anything.
    const uint64_t request = ++requestSerial;
    BattleRankBoards::Instance().RefreshBattlePrevWeekRank([this, request, alive = std::weak_ptr<bool>(alive)](bool ok) {
        auto live = alive.lock();
        if (!live || !*live || request != requestSerial) return;  // a late answer after the time-out
        OnRankingAnswer(ok);
    });
    if (gameObject().activeInHierarchy()) StartTask(DoRequestTimeout(request));
}

// Gives up on one request after kRequestTimeoutSeconds and treats it as a failure, so a showing by
// season end does not stay locked when no answer comes.
platform::Task Ctr_BattleSeasonResultPopup::DoRequestTimeout(uint64_t request) {
    co_await platform::WaitSecondsRealtime(kRequestTimeoutSeconds);
    // An answered request keeps its number, so the number alone does not tell that it is done;
    // isUpdatePrevWeekly, cleared by the answer, does.
    if (request != requestSerial || !isUpdatePrevWeekly) co_return;
    ++requestSerial;  // the answer, should it still come, is not this popup's any more
    OnRankingAnswer(false);
}

// Common end of an answer and of a time-out. isLoaded is set on failure too, which unlocks
// ClosePopup, but only a success reaches FillList and with it the reward.
void Ctr_BattleSeasonResultPopup::OnRankingAnswer(bool ok) {
    isLoaded = true;
    isUpdatePrevWeekly = false;
    if (ok) FillList();
    else battle_results::ShowNoNetwork();
}

void Ctr_BattleSeasonResultPopup::FillList() {
    if (!prevWeeklyRankingData) return;
    if (Scroll_Rank && Scroll_Rank->content && Pool_Weekly) {
        platform::Transform& list = *Scroll_Rank->content;
        // Counts down because moving a child out shortens the list. Going up with three rows,
        // moving row 0 would turn row 2 into index 1, and old row 1 would stay behind.
        for (int i = list.childCount() - 1; i >= 0; --i) list.GetChild(i).SetParent(Pool_Weekly, false);
    }
    for (Ctr_BattleSeasonResultTop3* place : listTop3)
        if (place) place->Clear();
    int index = 0;
    // Empty entries are skipped without using up a place: if the first entry is null, the second
    // one takes the first podium place.
    for (const auto& row : prevWeeklyRankingData->Ranking) {
        if (!row) continue;
        if (index < 3 && index < static_cast<int>(listTop3.size()) && listTop3[index]) listTop3[index]->RefreshUI(*row);
        ++index;
        if (!Scroll_Rank || !Scroll_Rank->content) continue;
        Ctr_BattlePrevWeeklyRankItem* item = nullptr;
        // Spare rows from the pool are used up before the prefab makes new ones. A pooled row
        // still carries its former entry until RefreshUi overwrites it.
        if (Pool_Weekly && Pool_Weekly->childCount() > 0) {
            platform::Transform& spare = Pool_Weekly->GetChild(0);
            spare.SetParent(Scroll_Rank->content, false);
            item = spare.gameObject().GetComponent<Ctr_BattlePrevWeeklyRankItem>();
        } else if (Prefab_Weekly) {
            item = &Prefab_Weekly(*Scroll_Rank->content);
        }
        if (!item) continue;
        // Moves the row to the end of the list, so the rows stand in the order of the ranking
        // whichever source they came from.
        item->transform().SetAsLastSibling();
        item->RefreshUi(*row);
    }

    int battlePoint = 0, honorPoint = 0;
    const auto& own = prevWeeklyRankingData->MyRank;
    // A rank of zero or below is treated like a missing entry and shows dashes.
    if (!own || own->rank <= 0) {
        SetText(Txt_MyWeeklyRank, "--");
        SetText(Txt_MyWeeklyValue, "--");
        SetText(Txt_MyWeeklyReward, "--");
    } else {
        honorPoint = AppDataMgr::Instance().GetBattleHonorPoint(own->rank);
        battlePoint = own->value;
        SetText(Txt_MyWeeklyRank, std::to_string(own->rank));
        SetText(Txt_MyWeeklyValue, Ctr_BattleRankingUi::PointsText(own->value));
        SetText(Txt_MyWeeklyReward, platform::Format("+{0}", honorPoint));
    }
    // The flag is dropped after the grant, so filling the list again in the same showing does not
    // run the reward step twice.
    if (openBySeasonEnds) {
        HandleSeasonEnds(battlePoint, honorPoint);
        openBySeasonEnds = false;
    }
}

// Honour points follow the final rank, while the medal follows the grade of the points. The
// season's rewarded flag is read before anything is added and written last, after the user data is
// saved.
void Ctr_BattleSeasonResultPopup::HandleSeasonEnds(int battlePoint, int honorPoint) {
    BattleSeasonManager& season = BattleSeasonManager::Instance();
    if (season.IsRewardedPrevSeason()) return;
    AppDataMgr& data = AppDataMgr::Instance();
    // Exactly one medal counter goes up for grades 1 to 4, for example gold for grade 3; another
    // grade adds no medal.
    switch (data.GetBattleGrade(battlePoint)) {
    case 1: StatisticsManager::AddEarnBronzeCount(); break;
    case 2: StatisticsManager::AddEarnSilverCount(); break;
    case 3: StatisticsManager::AddEarnGoldCount(); break;
    case 4: StatisticsManager::AddEarnPlatinumCount(); break;
    default: break;
    }
    StatisticsManager::AddHonorPoint(honorPoint);
    data.SaveUserData();
    BattleRankBoards::Instance().UploadHonorRankingServer();
    season.SavePrevSeasonRewarded();
}

void Ctr_BattleSeasonResultPopup::OnClickClose() { ClosePopup(); }

void Ctr_BattleSeasonResultPopup::ClosePopup() {
    if (openBySeasonEnds && !isLoaded) return;  // the reward's answer is still on its way
    AppServices::Get().Log_menu_move("pvp_weekly battle winner_close");
    gameObject().SetActive(false);
}

// Collects the rows in display order; children of the list without a row component are left out.
std::vector<Ctr_BattlePrevWeeklyRankItem*> Ctr_BattleSeasonResultPopup::ShownRows() const {
    std::vector<Ctr_BattlePrevWeeklyRankItem*> rows;
    if (!Scroll_Rank || !Scroll_Rank->content) return rows;
    for (int i = 0; i < Scroll_Rank->content->childCount(); ++i)
        if (auto* row = Scroll_Rank->content->GetChild(i).gameObject().GetComponent<Ctr_BattlePrevWeeklyRankItem>())
            rows.push_back(row);
    return rows;
}
