#pragma once
// The battle leaderboards: the current week's, the previous week's and the
// honour board, refreshed into the data manager's battle records; the first
// weekly answer of a run starts the season clock. And the battle upload
// queue ("DATA_BATTLE_RANK_UPLOAD"): one pending slot per kind (a later
// upload replaces an earlier one), one guest slot per kind holding the last
// upload accepted while signed out, handed over to the player's id after a
// sign-in. Battle uploads need a network, not a sign-in: the battle id is the
// device id until then. Main thread only.

#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "app/define/RankUploadData.h"
#include "platform/scene/Task.h"

class LeaderboardClient;
namespace AppDefine {
struct RankGroupData;
}

class BattleRankBoards {
public:
    using Listener = std::function<void(bool ok)>;

    explicit BattleRankBoards(LeaderboardClient& client);
    // The game's boards, over LeaderboardClient::Instance().
    static BattleRankBoards& Instance();

    // Told the player's current weekly rank (the best-rank statistic); may be empty.
    std::function<void(int rank)> onWeeklyRank;
    // Developer-mode toasts of failed uploads; may be empty.
    std::function<void(const std::string& message)> onDevToast;

    // ---- boards: one refresh each in flight; callers meanwhile only add listeners ----
    void RefreshBattleWeekRank(Listener listener = {});
    void RefreshBattlePrevWeekRank(Listener listener = {});
    void RefreshBattleHonorRank(Listener listener = {});
    bool refreshingBattleWeekRank() const { return m_week.inFlight; }
    bool refreshingBattlePrevWeekRank() const { return m_prevWeek.inFlight; }
    bool refreshingHonorRank() const { return m_honor.inFlight; }

    // ---- uploads ----
    void UploadToBattleRankingServer();
    void UploadHonorRankingServer();
    void AddWeeklyBattleRankData(std::shared_ptr<AppDefine::BattleRankUploadData> upload);
    void AddHonorRankData(std::shared_ptr<AppDefine::BattleRankUploadData> upload);
    void UploadWeeklyBattleRank();
    void UploadHonorBattleRank();
    // The upload tasks, not started (the battle rankings screen runs the weekly one itself).
    platform::Task DoUploadWeeklyBattleRank();
    platform::Task DoUploadHonorRank();
    bool IsBattleRankingSyncable() const;
    bool WeeklyUploadRunning() const { return m_weeklyTask.IsRunning(); }
    bool HonorUploadRunning() const { return m_honorTask.IsRunning(); }

    // Drops every refresh in flight with its listeners, unheard, and forgets
    // the upload tasks (a new game scene, a test).
    void Reset();

    // ---- after a sign-in ----
    void OverWriteGuestBattleRank();
    void OverWriteGuestWeeklyBattleRank();
    void OverWriteGuestHonorBattleRank();

private:
    enum class Board { Week, PrevWeek, Honor };
    struct Refresh {
        bool inFlight = false;
        std::vector<Listener> listeners;
    };
    enum class Kind { Weekly, Honor };

    void RefreshBoard(Board board, Listener listener);
    void FinishRefresh(Board board, bool ok);
    Refresh& StateOf(Board board);
    AppDefine::RankGroupData& RecordOf(Board board);
    void Queue(std::shared_ptr<AppDefine::BattleRankUploadData>& slot,
               std::shared_ptr<AppDefine::BattleRankUploadData> upload);
    void StartUpload(Kind kind);
    platform::Task UploadTask(Kind kind);

    LeaderboardClient& m_client;
    Refresh m_week, m_prevWeek, m_honor;
    platform::TaskHandle m_weeklyTask, m_honorTask;  // the data manager's upload task of each kind
};
