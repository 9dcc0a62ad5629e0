// Local ranks and rank uploads: after a clear the player's own rows in the
// Score, Time and Streak boards of the game's category take the new values
// when they are strictly better, so the best stays on the device; the three
// values are queued (merged per board) and sent one at a time. An entry
// leaves the queue only when the service took it and it did not change while
// it was on its way. Also the developer clears and the rank report.

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "play/InGameMgr.h"
#include "services/LeaderboardClient.h"

namespace {

using AppDefine::GameMode;
using Direction = AppDataMgr::SortingDirection;

// A strictly better value: greater for DESC, smaller for ASC. Equal is not better.
bool Better(int value, int than, Direction direction) {
    return direction == Direction::ASC ? value < than : value > than;
}

// The developer operations run for the facade in developer mode, and for a
// program started with the setting "developer_mode" (its developer panel).
bool DeveloperToolsAllowed() {
    return AppServices::Get().DevMode() || platform::Settings::Instance().GetBool("developer_mode", false);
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
            // A full board drops the own row below its 20th; MyRank still holds
            // that best, so a worse game doesn't take its place.
            int value = board.value;
            if (const std::optional<int> best = board.group.OwnBestBeyondRows();
                best && !Better(value, *best, board.direction))
                value = *best;
            board.group.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(
                0, services.Vexa_UserID(), services.Vexa_Nickname(), tier, value));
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

void InGameMgr::UploadToRankingServer() {
    AppDataMgr& data = AppDataMgr::Instance();
    if (!data.IsRankingSyncable() || !data.Data_Playing || data.Data_User.UserID.empty()) return;
    const AppDefine::GamePlayingData& game = *data.Data_Playing;
    if (game.NowGameMode == GameMode::Tutorial || game.NowGameMode == GameMode::None) return;
    const AppDefine::StatisticsData& stats = data.Data_User.Statistics;
    using Category = AppDataMgr::Rank_CategoryID;
    using Group = AppDataMgr::Rank_GroupID;
    Category category = Category::level_challenge;
    int streak = stats.Cnt_CurrentLevelWinStreak.Number();
    if (game.NowGameMode == GameMode::DailyChallenge) {
        category = Category::daily_challenge;
        streak = stats.Cnt_CurrentDailyWinStreak.Number();
    } else if (game.NowGameMode == GameMode::WinningDeal) {
        category = Category::winning_deal;
        streak = stats.Cnt_CurrentWinningWinStreak.Number();
    }
    data.AddUploadRankData({game.score, Group::score, category, Direction::DESC});
    data.AddUploadRankData({game.playingTime, Group::time, category, Direction::ASC});
    data.AddUploadRankData({streak + 1, Group::streak_win, category, Direction::DESC});
    data.SaveRankUploadData();
    StartRankUploadWalk();
}

void InGameMgr::StartRankUploadWalk() {
    if (handleRankUpload.IsRunning()) return;
    // After a walk that another caller runs: then this one's values are sent too.
    handleRankUpload = StartTask([](InGameMgr* self) -> platform::Task {
        co_await platform::WaitWhile([self] { return self->rankUploadWalking; });
        co_await self->DoUploadAllRankData();
        self->handleRankUpload.Reset();
    }(this));
}

platform::Task InGameMgr::DoUploadAllRankData() {
    if (rankUploadWalking) {
        // One walk at a time: join the running one.
        co_await platform::WaitWhile([this] { return rankUploadWalking; });
        co_return;
    }
    AppDataMgr& data = AppDataMgr::Instance();
    if (!data.IsRankingSyncable()) co_return;  // the queue stays for a later try
    rankUploadWalking = true;
    // Cleared however the walk ends, also when its task is stopped (a ranking
    // panel closed mid-walk): a mark left set would block every later walk.
    struct WalkMark {
        bool& walking;
        ~WalkMark() { walking = false; }
    } mark{rankUploadWalking};
    for (size_t i = data.Data_RankForUpload.size(); i-- > 0;) {
        if (i >= data.Data_RankForUpload.size()) continue;
        co_await DoUploadRank(data.Data_RankForUpload[i]);
        co_await platform::NextFrame();
    }
    data.SaveRankUploadData();
}

platform::Task InGameMgr::DoUploadRank(AppDefine::RankUploadData uploadData) {
    auto answer = std::make_shared<std::optional<bool>>();
    LeaderboardClient::Instance().UploadRankData(uploadData, [answer](bool accepted) { *answer = accepted; });
    // The wait holds a plain pointer: the frame keeps the shared state alive.
    co_await platform::WaitUntil([answer = answer.get()] { return answer->has_value(); });
    auto& queue = AppDataMgr::Instance().Data_RankForUpload;
    if (**answer) {
        // A better value merged in while this one was on its way stays queued.
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (it->categoryID == uploadData.categoryID && it->groupID == uploadData.groupID) {
                if (it->value == uploadData.value) queue.erase(it);
                break;
            }
        }
    } else if (AppServices::Get().DevMode()) {
        if (CommonUi* ui = CommonUi::Instance()) ui->ShowUpperToastMSG("[랭킹] 서버와 통신에 실패했습니다. - 랭킹 정보 업로드");
    }
}

// ---- developer clears ----

int InGameMgr::CheatClearTime(int nowTime) {
    if (nowTime <= 0) return 30;
    if (nowTime < 60) return 60;
    return nowTime;
}

void InGameMgr::CheatClear(bool showTween) {
    AppDataMgr& data = AppDataMgr::Instance();
    if (!DeveloperToolsAllowed() || !data.Data_Playing) return;
    if (NowGameState() == GameState::CLEAR) return;
    SetNowGameState(GameState::CLEAR);
    KillGameTimer();
    // The board is emptied as a real clear leaves it: views pooled, the pile,
    // the slots and the snapshot's play cards cleared.
    for (CardCtr* card : listPlayCards) DespawnCard(card);
    listPlayCards.clear();
    listActivateSlots.clear();
    data.Data_Playing->playCards.clear();
    NowTime = CheatClearTime(NowTime);
    data.Data_Playing->playingTime = NowTime;
    RestartTask(handleStageClear, DoStageClear(showTween));
}

void InGameMgr::CHEAT_CLAER() { CheatClear(true); }
void InGameMgr::CHEAT_CLEAR_NO_TWEEN() { CheatClear(false); }

void InGameMgr::CHEAT_CLEARDAILY() {
    if (!DeveloperToolsAllowed()) return;
    auto& records = AppDataMgr::Instance().Data_User.Data_DailyChallenge;
    for (int day = 1; day <= 31; ++day) {
        if ((day >= 1 && day <= 4) || (day >= 16 && day <= 18) || day == 23) continue;
        AppDefine::DailyChallengeData record;
        record.Challenge_Date = platform::DateTime(2020, 7, day);
        records.push_back(record);
    }
}

// ---- rank report ----

// The text escaped as one JSON string; bytes that are not UTF-8 (a name from
// the service or the device) become U+FFFD instead of failing the dump.
std::string InGameMgr::WebhookBody(const WebhookMsg& msg) {
    return nlohmann::json{{"text", msg.text}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void InGameMgr::SendRankWebHook(const std::string& msg) {
    if (!DeveloperToolsAllowed()) return;
    StartTask(sendRankWebhook(msg));
}

platform::Task InGameMgr::sendRankWebhook(std::string msg) {
    const std::string url = platform::Settings::Instance().GetString("leaderboard.webhook_url", "");
    if (url.empty()) co_return;
    const std::string body = WebhookBody(WebhookMsg{std::move(msg)});
    platform::net::HttpRequest request = platform::net::HttpRequest::PostJson(url, body);
    request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    request.timeoutSeconds = 60;
    // Each post has its own client, so several may run side by side.
    auto client = std::make_shared<platform::net::HttpClient>(
        platform::net::HttpClient::Options{.httpsOnly = true, .allowLoopbackHttp = true});
    auto done = std::make_shared<bool>(false);
    client->Send(std::move(request), [done](const platform::net::HttpResponse&) { *done = true; });
    // The wait holds a plain pointer: the frame keeps the shared state alive.
    co_await platform::WaitUntil([done = done.get()] { return *done; });
}
