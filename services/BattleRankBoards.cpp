/*
 * Fetches three ranking boards into Data_BattleRanking and sends the player's weekly and honor
 * scores from Data_BattleRankForUpload. A refresh takes up to two requests: the rows, then the
 * player's own entry when the rows lack it; callers that ask meanwhile share the running refresh.
 * An upload is queued and saved first, then sent by one task per kind, and its slot is emptied
 * when the server accepts it. Scores accepted while signed out are also kept as guest records,
 * which the hand-over at the end deletes on the server and queues again.
 */
#include "services/BattleRankBoards.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/season/BattleSeasonManager.h"
#include "app/util/Debug.h"
#include "app/util/GameUtils.h"
#include "services/LeaderboardClient.h"

namespace {

using Json = nlohmann::json;
using Group = AppDataMgrTypes::Rank_GroupID;
using Category = AppDataMgrTypes::Rank_CategoryID;
using Direction = AppDataMgrTypes::SortingDirection;

// Gives an integer as its digits, so 42 becomes "42"; an absent key, a fraction or a null gives
// the empty text that WellFormed rejects for the week's bounds.
std::string TextOf(const Json& value, const char* key) {
    auto it = value.find(key);
    if (it == value.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    return {};
}

// A board reply the rows can be read from: "ranks" absent or a list whose
// every element carries a "payload" object text with "nickname" and "tier";
// the current week's also names its bounds.
bool WellFormed(const Json& value, bool needsBounds) {
    if (!value.is_object()) return false;
    if (needsBounds && (TextOf(value, "startDt").empty() || TextOf(value, "endDt").empty())) return false;
    auto ranks = value.find("ranks");
    if (ranks == value.end()) return true;
    if (!ranks->is_array()) return false;
    for (const Json& element : *ranks) {
        if (!element.is_object()) return false;
        auto payloadText = element.find("payload");
        if (payloadText == element.end() || !payloadText->is_string()) return false;
        // The payload is JSON inside a string. With exceptions off, bad text gives a discarded
        // value instead of throwing out of the reply callback.
        const Json payload = Json::parse(payloadText->get<std::string>(), nullptr, false);
        if (payload.is_discarded() || !payload.is_object() || !payload.contains("nickname") ||
            !payload["nickname"].is_string() || !payload.contains("tier") || !payload["tier"].is_number())
            return false;
    }
    return true;
}

}  // namespace

BattleRankBoards::BattleRankBoards(LeaderboardClient& client) : m_client(client) {}

BattleRankBoards& BattleRankBoards::Instance() {
    static BattleRankBoards boards(LeaderboardClient::Instance());
    return boards;
}

bool BattleRankBoards::IsBattleRankingSyncable() const { return AppServices::Get().isInternetConnected(); }

// ---- boards ----

BattleRankBoards::Refresh& BattleRankBoards::StateOf(Board board) {
    switch (board) {
    case Board::Week: return m_week;
    case Board::PrevWeek: return m_prevWeek;
    default: return m_honor;
    }
}

AppDefine::RankGroupData& BattleRankBoards::RecordOf(Board board) {
    auto& battle = AppDataMgr::Instance().Data_BattleRanking.Battle;
    switch (board) {
    case Board::Week: return battle.Weekly;
    case Board::PrevWeek: return battle.PrevWeekly;
    default: return battle.Honor;
    }
}

void BattleRankBoards::RefreshBattleWeekRank(Listener listener) { RefreshBoard(Board::Week, std::move(listener)); }
void BattleRankBoards::RefreshBattlePrevWeekRank(Listener listener) {
    RefreshBoard(Board::PrevWeek, std::move(listener));
}
void BattleRankBoards::RefreshBattleHonorRank(Listener listener) { RefreshBoard(Board::Honor, std::move(listener)); }

void BattleRankBoards::FinishRefresh(Board board, bool ok) {
    Refresh& state = StateOf(board);
    // Listeners may ask again: the next refresh starts with a clean state.
    std::vector<Listener> listeners = std::move(state.listeners);
    state.listeners.clear();
    // Cleared before the listeners run; otherwise a listener's new request would only join a
    // refresh that has already ended and would wait without an answer.
    state.inFlight = false;
    for (auto& listener : listeners)
        if (listener) listener(ok);
}

void BattleRankBoards::RefreshBoard(Board board, Listener listener) {
    Refresh& state = StateOf(board);
    // Added before the in-flight test, so a caller arriving during a refresh is answered by that
    // refresh: three calls in a row send one request for the rows and get three answers.
    if (listener) state.listeners.push_back(std::move(listener));
    if (state.inFlight) return;
    state.inFlight = true;

    const Group group = board == Board::Honor ? Group::battle_honor : Group::battle_weekly;
    // Both weeks use the battle_weekly group; this flag alone tells them apart in the two
    // requests.
    const bool isPrev = board == Board::PrevWeek;
    m_client.GetMinMaxRankInfo(
        1, 50, group, Category::battle, Direction::DESC,
        [this, board, group, isPrev](bool ok, const Json& value) {
            // Rows are other players' text: a reply of the wrong shape is a
            // failure, and the board keeps what it showed.
            if (!ok || !WellFormed(value, board == Board::Week)) {
                FinishRefresh(board, false);
                return;
            }
            if (board == Board::Week) {
                auto& battle = AppDataMgr::Instance().Data_BattleRanking.Battle;
                battle.dtWeekStart = TextOf(value, "startDt");
                battle.dtWeekEnd = TextOf(value, "endDt");
                BattleSeasonManager& season = BattleSeasonManager::Instance();
                // Later weekly replies still update the stored bounds, but a season that is
                // already initialised is left alone.
                if (!season.Initialized()) season.Initialize(battle.dtWeekStart, battle.dtWeekEnd);
            }
            AppDefine::RankGroupData& record = RecordOf(board);
            record.Ranking.clear();
            record.MyRank.reset();
            const std::string battleId = GameUtils::GetBattleUUID();
            for (const LeaderboardClient::Row& row : LeaderboardClient::ReadRows(value)) {
                auto item = std::make_shared<AppDefine::RankingItemData>(row.rank, row.uid, row.name, row.tier,
                                                                          row.value);
                // The own entry and its row in the list are one shared object. It must be taken
                // before the move below empties item.
                if (row.uid == battleId) record.MyRank = item;
                record.Ranking.push_back(std::move(item));
            }
            record.isUpdated = true;
            if (record.MyRank) {
                const int rank = record.MyRank->rank;
                FinishRefresh(board, true);
                if (board == Board::Week && onWeeklyRank) onWeeklyRank(rank);
                return;
            }
            // The player is not among the rows, so a provisional entry goes into the record at
            // once and the second request fills in the same object. Until then, or if no rank
            // comes, its rank is 0 on the honor board and -1 on the weekly ones.
            auto own = std::make_shared<AppDefine::RankingItemData>();
            own->uid = battleId;
            own->rank = board == Board::Honor ? 0 : -1;
            record.MyRank = own;
            m_client.GetUserRankInfo(
                battleId, group, Category::battle, Direction::DESC,
                [this, board, own](bool answered, const Json& entry) {
                    if (answered && entry.is_object()) {
                        if (auto rank = entry.contains("rank") ? LeaderboardClient::ReadNumber(entry["rank"])
                                                               : std::nullopt)
                            own->rank = *rank;
                        if (auto score = entry.contains("score") ? LeaderboardClient::ReadNumber(entry["score"])
                                                                 : std::nullopt)
                            own->value = *score;
                        // Called before the listeners here, and not at all when the request fails
                        // or gives no object; an answer without a rank passes -1.
                        if (board == Board::Week && onWeeklyRank) onWeeklyRank(own->rank);
                    }
                    // The previous week's own entry is what its season reward is
                    // granted from: its listeners wait for it, and a failed
                    // request (no answer, not "no entry") is a failed refresh.
                    if (board == Board::Week) FinishRefresh(board, true);
                    else if (board == Board::PrevWeek) FinishRefresh(board, answered);
                },
                isPrev);
            // Honor listeners do not wait for the own entry: they are told of the rows now, and
            // the answer may fill in rank and value afterwards.
            if (board == Board::Honor) FinishRefresh(board, true);
        },
        isPrev, false);
}

void BattleRankBoards::Reset() {
    m_week = {};
    m_prevWeek = {};
    m_honor = {};
    m_weeklyTask.Reset();
    m_honorTask.Reset();
}

// ---- uploads ----

void BattleRankBoards::Queue(std::shared_ptr<AppDefine::BattleRankUploadData>& slot,
                             std::shared_ptr<AppDefine::BattleRankUploadData> upload) {
    // A tie goes to the newcomer: with tick 100 in the slot, an upload of tick 100 or 101 replaces
    // it and one of 99 is dropped.
    if (!slot || upload->tick >= slot->tick) slot = std::move(upload);
}

void BattleRankBoards::AddWeeklyBattleRankData(std::shared_ptr<AppDefine::BattleRankUploadData> upload) {
    Queue(AppDataMgr::Instance().Data_BattleRankForUpload.pendingWeeklyRankData, std::move(upload));
}

void BattleRankBoards::AddHonorRankData(std::shared_ptr<AppDefine::BattleRankUploadData> upload) {
    Queue(AppDataMgr::Instance().Data_BattleRankForUpload.pendingHornorRankData, std::move(upload));
}

void BattleRankBoards::UploadToBattleRankingServer() {
    AppDataMgr& data = AppDataMgr::Instance();
    AddWeeklyBattleRankData(std::make_shared<AppDefine::BattleRankUploadData>(
        data.Data_User.BattlePoint.Number(), Group::battle_weekly, Category::battle, Direction::DESC));
    // Saved before the connection is tested, so a score earned offline stays pending for a later
    // upload.
    data.SaveBattleRankUploadData();
    if (IsBattleRankingSyncable()) UploadWeeklyBattleRank();
}

void BattleRankBoards::UploadHonorRankingServer() {
    AppDataMgr& data = AppDataMgr::Instance();
    const int honor = data.Data_User.Cloud_Statistics.Cnt_HonorPoint.Number();
    Debug::LogError("UploadHonorRankingServer : " + std::to_string(honor));
    AddHonorRankData(std::make_shared<AppDefine::BattleRankUploadData>(honor, Group::battle_honor, Category::battle,
                                                                        Direction::DESC));
    data.SaveBattleRankUploadData();
    if (IsBattleRankingSyncable()) UploadHonorBattleRank();
}

void BattleRankBoards::UploadWeeklyBattleRank() { StartUpload(Kind::Weekly); }
void BattleRankBoards::UploadHonorBattleRank() { StartUpload(Kind::Honor); }

void BattleRankBoards::StartUpload(Kind kind) {
    AppDataMgr& data = AppDataMgr::Instance();
    const auto& queue = data.Data_BattleRankForUpload;
    const bool pending = kind == Kind::Weekly ? queue.pendingWeeklyRankData != nullptr
                                              : queue.pendingHornorRankData != nullptr;
    platform::TaskHandle& handle = kind == Kind::Weekly ? m_weeklyTask : m_honorTask;
    // One task per kind at a time. A score queued while one runs waits in its slot, and a later
    // start sends it.
    if (!pending || handle.IsRunning()) return;
    handle = data.StartTask(UploadTask(kind));
}

platform::Task BattleRankBoards::DoUploadWeeklyBattleRank() { return UploadTask(Kind::Weekly); }
platform::Task BattleRankBoards::DoUploadHonorRank() { return UploadTask(Kind::Honor); }

platform::Task BattleRankBoards::UploadTask(Kind kind) {
    platform::TaskHandle& handle = kind == Kind::Weekly ? m_weeklyTask : m_honorTask;
    // Tested here too, since DoUploadWeeklyBattleRank and DoUploadHonorRank reach this task
    // without the callers' test. Each exit resets the handle.
    if (!IsBattleRankingSyncable()) {
        handle.Reset();
        co_return;
    }
    AppDataMgr& data = AppDataMgr::Instance();
    auto& queue = data.Data_BattleRankForUpload;
    // A reference to the slot, not a copy: after the wait it shows what the slot holds by then,
    // while sent keeps the upload that went out.
    auto& pendingSlot = kind == Kind::Weekly ? queue.pendingWeeklyRankData : queue.pendingHornorRankData;
    if (!pendingSlot) {
        handle.Reset();  // a task that finds nothing to send frees its kind for the next start
        co_return;
    }
    const std::shared_ptr<AppDefine::BattleRankUploadData> sent = pendingSlot;
    // Empty means no answer yet, false a refusal. The callback shares ownership, so it can write
    // its answer even if this task is gone by then.
    auto answer = std::make_shared<std::optional<bool>>();
    m_client.UploadBattleRankData(*sent, [answer](bool accepted) { *answer = accepted; });
    // The wait holds a plain pointer: the frame keeps the shared state alive.
    co_await platform::WaitUntil([answer = answer.get()] { return answer->has_value(); });

    // With a sent tick of 5, a slot still at 5 is emptied and one at 7 is kept. A refusal leaves
    // the slot as it is, so the score can be sent again.
    if (**answer) {
        if (!AppServices::Get().isLoginGPGS_AGC())
            (kind == Kind::Weekly ? queue.guestWeeklyRankData : queue.guestHornorRankData) = sent;
        // A newer upload queued while this one was on its way stays pending.
        if (pendingSlot && pendingSlot->tick <= sent->tick) pendingSlot.reset();
    } else if (AppServices::Get().DevMode() && onDevToast) {
        onDevToast(kind == Kind::Weekly ? "[배틀랭크] 서버와 통신에 실패했습니다."
                                        : "[랭킹] 서버와 통신에 실패했습니다. - 랭킹 정보 업로드");
    }
    // Records the emptied slot and the guest record, so an accepted score is not sent again after
    // a restart.
    data.SaveBattleRankUploadData();
    handle.Reset();
}

// ---- hand-over ----

void BattleRankBoards::OverWriteGuestBattleRank() {
    if (!AppDataMgr::isExist()) return;
    OverWriteGuestWeeklyBattleRank();
    OverWriteGuestHonorBattleRank();
}

void BattleRankBoards::OverWriteGuestWeeklyBattleRank() {
    auto& queue = AppDataMgr::Instance().Data_BattleRankForUpload;
    if (!queue.guestWeeklyRankData) return;
    m_client.DeleteRankInfo_UserRank(GameUtils::GetBattleGuestUUID(), true, Group::battle_weekly, Category::battle,
                                     {});
    // An upload already pending wins over the guest's score. Otherwise exchange moves the record
    // across and empties the guest slot in one step.
    if (!queue.pendingWeeklyRankData) queue.pendingWeeklyRankData = std::exchange(queue.guestWeeklyRankData, nullptr);
    UploadWeeklyBattleRank();
}

// Follows the weekly steps with the honor slots: delete the guest entry without waiting for the
// outcome, queue its score unless one is pending, then start the upload.
void BattleRankBoards::OverWriteGuestHonorBattleRank() {
    auto& queue = AppDataMgr::Instance().Data_BattleRankForUpload;
    if (!queue.guestHornorRankData) return;
    m_client.DeleteRankInfo_UserRank(GameUtils::GetBattleGuestUUID(), true, Group::battle_honor, Category::battle, {});
    if (!queue.pendingHornorRankData) queue.pendingHornorRankData = std::exchange(queue.guestHornorRankData, nullptr);
    UploadHonorBattleRank();
}
