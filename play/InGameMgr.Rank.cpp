// Local ranks: after a clear the player's own rows in the Score, Time and
// Streak boards of the game's category take the new values when they are
// strictly better, so the best stays on the device (and the next clear is
// compared with it). The uploads come with the leaderboard work; until then
// a clear queues nothing and the upload task ends at once.

#include <memory>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "play/InGameMgr.h"

namespace {

using AppDefine::GameMode;
using Direction = AppDataMgr::SortingDirection;

// A strictly better value: greater for DESC, smaller for ASC. Equal is not better.
bool Better(int value, int than, Direction direction) {
    return direction == Direction::ASC ? value < than : value > than;
}

}  // namespace

void InGameMgr::UpdateMyRank_Local() {
    AppDataMgr& data = AppDataMgr::Instance();
    if (!data.Data_Playing) return;
    const AppDefine::GamePlayingData& game = *data.Data_Playing;
    const AppDefine::StatisticsData& stats = data.Data_User.Statistics;
    AppDefine::RankCategoryData* category = nullptr;
    int streak = 0;
    switch (game.NowGameMode) {
    case GameMode::LevelChallenge:
        category = &data.Data_Ranking.Level;
        streak = stats.Cnt_CurrentLevelWinStreak.Number();
        break;
    case GameMode::DailyChallenge:
        category = &data.Data_Ranking.Daily;
        streak = stats.Cnt_CurrentDailyWinStreak.Number();
        break;
    case GameMode::WinningDeal:
        category = &data.Data_Ranking.Winning;
        streak = stats.Cnt_CurrentWinningWinStreak.Number();
        break;
    default: return;
    }
    AppServices& services = AppServices::Get();
    const std::string uid = services.isLoginGPGS_AGC() ? data.Data_User.UserID : services.ev_uuid();
    const int tier = data.NowUserTier();

    struct Board {
        AppDefine::RankGroupData& group;
        int value;
        Direction direction;
    };
    for (Board board : {Board{category->Score, game.score, Direction::DESC},
                        Board{category->Time, game.playingTime, Direction::ASC},
                        Board{category->Streak, streak + 1, Direction::DESC}}) {
        std::shared_ptr<AppDefine::RankingItemData> own;
        for (const auto& row : board.group.Ranking)
            if (row && row->uid == uid) {
                own = row;
                break;
            }
        if (!own) {
            board.group.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(
                0, services.Vexa_UserID(), services.Vexa_Nickname(), tier, board.value));
        } else if (Better(board.value, own->value, board.direction)) {
            own->value = board.value;
            own->tier = tier;
            own->name = services.Vexa_Nickname();
        }
        board.group.ReSorting(board.direction, uid, services.Vexa_UserID());
        board.group.isUpdated = true;
    }
    data.SaveRankingData();
}

void InGameMgr::UploadToRankingServer() {}

platform::Task InGameMgr::DoUploadAllRankData() { co_return; }
