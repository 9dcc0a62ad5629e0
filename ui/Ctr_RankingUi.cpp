/*
 * Runs a leaderboard panel with a score, a time and a streak tab. Showing it opens the score tab
 * from the boards already held and starts one refresh per tab; each refresh uploads the player's
 * results, fetches ranks 1 to 20, merges them into the board and ends in Report, which frees the
 * tab's flag and redraws on success. The panel only points at the boards passed to Initialize,
 * which must run before the object is enabled. List rows are recycled through Pool_ItemRank.
 */
#include "ui/Ctr_RankingUi.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/CommonUi.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "play/InGameMgr.h"
#include "services/LeaderboardClient.h"
#include "ui/Ctr_RankItem.h"
#include "ui/ScreenUtil.h"

namespace {

using Json = nlohmann::json;
using Group = AppDataMgrTypes::Rank_GroupID;
using Direction = AppDataMgrTypes::SortingDirection;

// Outside developer mode a failed fetch stays silent and the player gets no message.
void DevToast(const char* message) {
    if (!AppServices::Get().DevMode()) return;
    if (CommonUi* ui = CommonUi::Instance()) ui->ShowUpperToastMSG(message);
}

// Pads 0 to 9 only: 7 gives "07", while -7 stays "-7".
std::string TwoDigits(int value) { return value < 10 && value >= 0 ? "0" + std::to_string(value) : std::to_string(value); }

}  // namespace

// ---- texts ----

std::string Ctr_RankingUi::ValueText(Rank_GroupID tab, int value) {
    switch (tab) {
    case Group::score: {
        // At least two digits, thousands grouped: 5 -> "05", 1234567 -> "1,234,567".
        std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
        if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
        // Commas go in from the right so that the positions still to come stay valid: 1234567 has
        // 7 digits, so they land at 4 and then at 1.
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
        // The sign is added after the grouping; counted as a digit, it would turn -123456 into
        // "-,123,456".
        return value < 0 ? "-" + digits : digits;
    }
    // Minutes are not carried into hours: 3725 seconds give "62:05".
    case Group::time: return TwoDigits(value / 60) + ":" + TwoDigits(value % 60);
    default: return std::to_string(value);
    }
}

std::string Ctr_RankingUi::OwnRankText(int rank) {
    // Rank 0 stands for no rank yet. The list is fetched down to rank 20, so 21 and beyond,
    // including the 999 set after a failed lookup, read "20+".
    if (rank <= 0) return "--";
    if (rank > 20) return "20+";
    return std::to_string(rank);
}

std::string Ctr_RankingUi::OwnValueText(Rank_GroupID tab, int value) {
    return value == 0 ? std::string("--") : ValueText(tab, value);
}

Ctr_RankingUi::SortingDirection Ctr_RankingUi::DirectionOf(Rank_GroupID tab) {
    // A shorter time is better, so that board alone sorts upwards.
    return tab == Group::time ? Direction::ASC : Direction::DESC;
}

// ---- set-up and showing ----

void Ctr_RankingUi::Initialize(Rank_CategoryID categoryID, AppDefine::RankCategoryData& rankingData,
                               const std::string& menuMovePrefix) {
    NowCaterogy = categoryID;
    // Only the address is kept, so the data must outlive the panel's use of it.
    categoryRankingData = &rankingData;
    appEvt_menumovePrefix = menuMovePrefix;
    screens::SetActive(Obj_TitleLevel, categoryID == Rank_CategoryID::level_challenge);
    screens::SetActive(Obj_TitleDaily, categoryID == Rank_CategoryID::daily_challenge);
    screens::SetActive(Obj_TitleWinning, categoryID == Rank_CategoryID::winning_deal);
    isInitialize = true;
}

void Ctr_RankingUi::OnEnable() {
    // Enabling before Initialize shows nothing; the view is built at the next enable after it.
    if (!isInitialize) return;
    InitView();
    isStart = true;
}

// A flag left set would make RefreshRank return early at the next showing, and that tab would not
// be fetched again.
void Ctr_RankingUi::OnDisable() {
    // Hiding stops the refresh tasks: none is in flight any more.
    isUpdateScore = isUpdateTime = isUpdateStreak = false;
}

void Ctr_RankingUi::InitView() {
    // All toggles go off silently first, so that switching the score toggle on is a real change.
    // Without that toggle the tab handler is called directly.
    for (platform::Toggle* toggle : {Toggle_Score, Toggle_Time, Toggle_Streak})
        if (toggle) toggle->SetIsOnWithoutNotify(false);
    if (Toggle_Score) Toggle_Score->SetIsOn(true);
    else ChangeTab_Score(true);
    // All three boards are refreshed at once, because changing tabs only redraws from the held
    // data.
    RefreshRank(Group::score);
    RefreshRank(Group::time);
    RefreshRank(Group::streak_win);
}

void Ctr_RankingUi::OnClickClose() { gameObject().SetActive(false); }

void Ctr_RankingUi::ChangeTab_Score(bool on) {
    // The toggle going off is ignored; the one coming on does the whole change.
    if (!on) return;
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
    NowTab = Group::score;
    RefreshTab(NowTab);
}

void Ctr_RankingUi::ChangeTab_Time(bool on) {
    if (!on) return;
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
    NowTab = Group::time;
    RefreshTab(NowTab);
}

void Ctr_RankingUi::ChangeTab_Streak(bool on) {
    if (!on) return;
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
    NowTab = Group::streak_win;
    RefreshTab(NowTab);
}

void Ctr_RankingUi::RefreshTab(Rank_GroupID tab) {
    screens::SetActive(Obj_PageScore, tab == Group::score);
    screens::SetActive(Obj_PageTime, tab == Group::time);
    screens::SetActive(Obj_PageStreak, tab == Group::streak_win);
    // The tabs read as one row: the others go off without telling.
    if (Toggle_Score && tab != Group::score) Toggle_Score->SetIsOnWithoutNotify(false);
    if (Toggle_Time && tab != Group::time) Toggle_Time->SetIsOnWithoutNotify(false);
    if (Toggle_Streak && tab != Group::streak_win) Toggle_Streak->SetIsOnWithoutNotify(false);
    const char* suffix = tab == Group::time ? "time" : tab == Group::score ? "score" : "streakwin";
    AppServices::Get().Log_menu_move(appEvt_menumovePrefix + suffix);
    FillList(tab == Group::time || tab == Group::score ? tab : Group::streak_win);
    // Scrolling to the top comes after the fill, which can change the height of the content.
    for (platform::ScrollRect* scroll : {Scroll_Score, Scroll_Time, Scroll_Streak})
        if (scroll) scroll->SetVerticalNormalizedPosition(1.0f);
}

// ---- boards ----

AppDefine::RankGroupData* Ctr_RankingUi::BoardOf(Rank_GroupID tab) const {
    // Null until Initialize has run. Groups other than score and time fall to the streak board, as
    // in FlagOf and ScrollOf.
    if (!categoryRankingData) return nullptr;
    switch (tab) {
    case Group::score: return &categoryRankingData->Score;
    case Group::time: return &categoryRankingData->Time;
    default: return &categoryRankingData->Streak;
    }
}

bool& Ctr_RankingUi::FlagOf(Rank_GroupID tab) {
    return tab == Group::score ? isUpdateScore : tab == Group::time ? isUpdateTime : isUpdateStreak;
}

platform::ScrollRect* Ctr_RankingUi::ScrollOf(Rank_GroupID tab) const {
    return tab == Group::score ? Scroll_Score : tab == Group::time ? Scroll_Time : Scroll_Streak;
}

void Ctr_RankingUi::RefreshRank(Rank_GroupID tab) {
    bool& flag = FlagOf(tab);
    // One refresh per tab at a time; the flag stays set until Report clears it.
    if (flag) return;
    flag = true;
    if (!AppDataMgr::Instance().IsRankingSyncable()) {
        Report(tab, true);  // the boards kept on the device
        return;
    }
    StartTask(RefreshTask(tab));
}

void Ctr_RankingUi::Report(Rank_GroupID tab, bool ok) {
    FlagOf(tab) = false;
    // After a failure the rows on screen stay as they are.
    if (ok) FillList(tab);
}

// Returns true when the player's own row is among the fetched ones. False has two meanings: no
// rows came, and the board is untouched, or the list was replaced but the player is not in it.
// RefreshTask tells them apart by reading the rows again.
bool Ctr_RankingUi::ApplyRanks(AppDefine::RankGroupData& board, const Json& value, SortingDirection direction,
                               const std::string& ownId, const std::string& vexaUserId) {
    const std::vector<LeaderboardClient::Row> rows = LeaderboardClient::ReadRows(value);
    if (rows.empty()) return false;
    if (!board.MyRank) board.MyRank = std::make_shared<AppDefine::RankingItemData>();
    // Taken before the rebuild, because MyRank may point at one of the rows about to be dropped.
    const int cachedRank = board.MyRank->rank;
    const int cachedValue = board.MyRank->value;
    board.Ranking.clear();
    for (const LeaderboardClient::Row& row : rows) {
        int shown = row.value;
        // The player's own row shows the better of the server's and the held value: for times 95
        // and 90 it is 90, for scores 1200 and 1500 it is 1500. A held rank of 0 means there is
        // nothing to compare; its value 0 would otherwise win as the best time.
        if (row.uid == ownId && cachedRank != 0)
            shown = direction == Direction::ASC ? std::min(row.value, cachedValue) : std::max(row.value, cachedValue);
        board.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(row.rank, row.uid, row.name, row.tier, shown));
    }
    // The merged value may differ from the server's, so the order is worked out again.
    board.ReSorting(direction, ownId, vexaUserId);
    for (const auto& row : board.Ranking)
        if (row && row->uid == ownId) {
            // MyRank becomes the same object as the list row, so a change to one shows in the
            // other.
            board.MyRank = row;
            return true;
        }
    return false;
}

platform::Task Ctr_RankingUi::RefreshTask(Rank_GroupID tab) {
    // The player's latest results go first; a walk already running is joined.
    if (InGameMgr* mgr = InGameMgr::Instance()) co_await mgr->DoUploadAllRankData();

    const SortingDirection direction = DirectionOf(tab);
    // An empty optional means no answer yet. The callback owns a share of it, so an answer that
    // arrives after the task has stopped still writes to live memory.
    auto reply = std::make_shared<std::optional<std::pair<bool, Json>>>();
    LeaderboardClient::Instance().GetRankInfo_MinMaxRank(
        1, 20, tab, NowCaterogy, direction,
        [reply](bool ok, const Json& value) { *reply = std::make_pair(ok, value); }, true);
    // The wait holds a plain pointer: the frame keeps the shared state alive.
    co_await platform::WaitUntil([reply = reply.get()] { return reply->has_value(); });

    const auto& [ok, value] = **reply;
    AppDefine::RankGroupData* board = BoardOf(tab);
    if (!ok) DevToast("[랭킹] 서버와 통신에 실패 했습니다. - 랭킹 가져오기");
    // Each way out from here on goes through Report; without it the tab's flag would stay set and
    // block later refreshes.
    if (!ok || !value.is_object() || !board) {
        Report(tab, false);
        co_return;
    }
    AppDataMgr& data = AppDataMgr::Instance();
    const std::string ownId = data.Data_User.UserID;
    if (ApplyRanks(*board, value, direction, ownId, AppServices::Get().Vexa_UserID())) {
        board->isUpdated = true;
        Report(tab, true);
        co_return;
    }
    if (LeaderboardClient::ReadRows(value).empty()) {
        Report(tab, false);  // an empty answer keeps the board
        co_return;
    }
    // The player is outside the fetched rows, so the own rank is asked for separately. MyRank
    // exists here, since ApplyRanks creates it as soon as there are rows.
    auto entry = std::make_shared<std::optional<std::pair<bool, Json>>>();
    LeaderboardClient::Instance().GetRankInfo_UserRank(
        ownId, tab, NowCaterogy, direction, [entry](bool found, const Json& v) { *entry = std::make_pair(found, v); });
    // The wait holds a plain pointer: the frame keeps the shared state alive.
    co_await platform::WaitUntil([entry = entry.get()] { return entry->has_value(); });
    const auto& [found, own] = **entry;
    if (found && own.is_object()) {
        // A field that is missing or not a number keeps the held value.
        if (auto rank = own.contains("rank") ? LeaderboardClient::ReadNumber(own["rank"]) : std::nullopt)
            board->MyRank->rank = *rank;
        if (auto score = own.contains("score") ? LeaderboardClient::ReadNumber(own["score"]) : std::nullopt)
            board->MyRank->value = *score;
    } else {
        DevToast("[랭킹] 서버와 통신에 실패 했습니다. - 내 랭크 가져오기");
        // Any rank above 20 would read "20+"; the held value stays.
        board->MyRank->rank = 999;
    }
    board->isUpdated = true;
    Report(tab, true);
}

// ---- lists ----

void Ctr_RankingUi::FillList(Rank_GroupID tab) {
    AppDefine::RankGroupData* board = BoardOf(tab);
    platform::ScrollRect* scroll = ScrollOf(tab);
    if (!board) return;
    board->isUpdated = false;
    if (scroll && scroll->content && Pool_ItemRank) {
        platform::Transform& list = *scroll->content;
        // Runs backwards because moving a child out shifts the indexes of those after it. The rows
        // go to the pool and are taken from there before new ones are made.
        for (int i = list.childCount() - 1; i >= 0; --i) list.GetChild(i).SetParent(Pool_ItemRank, false);
        for (const auto& row : board->Ranking) {
            if (!row) continue;
            Ctr_RankItem* item = nullptr;
            if (Pool_ItemRank->childCount() > 0) {
                platform::Transform& spare = Pool_ItemRank->GetChild(0);
                spare.SetParent(&list, false);
                item = spare.gameObject().GetComponent<Ctr_RankItem>();
            } else if (Prefab_ItemRank) {
                item = &Prefab_ItemRank(list);
            }
            if (!item) continue;
            // Keeps the order on screen equal to the order of the board, for pooled and new rows
            // alike.
            item->transform().SetAsLastSibling();
            if (tab == Group::score) item->RefreshScoreUi(*row);
            else if (tab == Group::time) item->RefreshTimeUi(*row);
            else item->RefreshStreakUi(*row);
        }
    }
    // The player's own line is written even when there is no list to fill; without a MyRank both
    // numbers are 0 and read "--".
    const int ownRank = board->MyRank ? board->MyRank->rank : 0;
    const int ownValue = board->MyRank ? board->MyRank->value : 0;
    platform::Text* rankText = tab == Group::score ? Txt_MyScoreRank : tab == Group::time ? Txt_MyTimeRank : Txt_MyStreakRank;
    platform::Text* valueText =
        tab == Group::score ? Txt_MyScoreValue : tab == Group::time ? Txt_MyTimeValue : Txt_MyStreakValue;
    if (rankText) rankText->SetText(OwnRankText(ownRank));
    if (valueText) valueText->SetText(OwnValueText(tab, ownValue));
}

// Returns the rows in display order, skipping children that carry no Ctr_RankItem; empty when the
// tab has no list.
std::vector<Ctr_RankItem*> Ctr_RankingUi::ShownRows(Rank_GroupID tab) const {
    std::vector<Ctr_RankItem*> rows;
    platform::ScrollRect* scroll = ScrollOf(tab);
    if (!scroll || !scroll->content) return rows;
    for (int i = 0; i < scroll->content->childCount(); ++i)
        if (auto* item = scroll->content->GetChild(i).gameObject().GetComponent<Ctr_RankItem>()) rows.push_back(item);
    return rows;
}
