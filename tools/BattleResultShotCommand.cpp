// lumo-tool battleresults OUT_DIR: the battle result screen (a PvP win with
// the opponent's rematch offer, a PvP loss with the own offer sent, a PvP
// draw with the rematch closed, a Survival result), both tabs of the battle rankings and the season result
// popup, in both orientations, on a fresh data folder. The boards come from a
// stand-in of the leaderboard service that answers at once; the rematch node
// from a stand-in of the match.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/season/BattleSeasonManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Toggle.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "services/BattleRankBoards.h"
#include "services/LeaderboardClient.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/battle/BattleResultMatch.h"
#include "ui/battle/BattleResultScreens.h"
#include "ui/battle/Ctr_BattleRankingUi.h"
#include "ui/battle/Ctr_BattleResultUi.h"
#include "ui/battle/Ctr_BattleSeasonResultPopup.h"

namespace lumo_tool {
namespace {

using Json = nlohmann::json;
namespace Keys = AppDefine::PlayerPrefsKey;
constexpr int64_t kDay = 86'400'000;

class Online : public AppServices {
public:
    std::string ev_uuid() const override { return "me"; }
    bool isInternetConnected() const override { return true; }
};

// The room's rematch node as the shots need it.
class ShotMatch : public BattleResultMatch {
public:
    Battle::PvP::Info info;
    RematchHandler handler;
    const Battle::PvP::Info* PvpInfo() const override { return &info; }
    bool IsRematchableUser() const override { return true; }
    void SubscribeRematchChange(RematchHandler h) override { handler = std::move(h); }
    void UnsubscribeRematchChange() override { handler = nullptr; }
    void RequestRematchReq(std::function<void(int32_t)>) override {}
    void AddRematchCount() override {}
    void ClearRematchCount() override {}
    void QuitPvp() override {}
    void StartPVP(std::function<void(MatchResultCode)>) override {}
    void StartSurvival(std::function<void(MatchResultCode)>) override {}
    void RematchPVP(const std::string&) override {}
    void SetPvpStartType(int32_t) override {}
    void Node(const std::string& state, const std::string& uid) {
        Battle::PvP::Info::RematchInfo node;
        node.state = state, node.uid = uid;
        if (handler) handler(node);
    }
};

const char* const kNames[] = {"Mira",   "Jun",   "Sol",   "Hana",  "Theo",  "Ines", "Bora", "Kai",
                              "Lumi",   "Oskar", "Yuna",  "Pavel", "Rin",   "Dara", "Eli",  "Noor"};

Json Rows(int count, int top, int step, const std::string& ownAt) {
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) {
        const bool own = std::to_string(i) == ownAt;
        const std::string name = own ? "Me" : std::string(kNames[(i - 1) % 16]) + std::to_string(i);
        rows.push_back({{"uid", own ? "me" : "p" + std::to_string(i)},
                        {"rank", i},
                        {"score", top - (i - 1) * step},
                        {"payload", Json{{"nickname", name}, {"tier", 1 + (i * 7) % 12}}.dump()}});
    }
    return rows;
}

// Answers every leaderboard request at once, as the service would.
void AnswerBoards(LeaderboardClient& client, int64_t start, int64_t end) {
    client.SetConfig([] { return LeaderboardClient::Config{"http://127.0.0.1:1", "shots", "shots"}; });
    client.SetIdentity([] { return LeaderboardClient::Identity{"", "Me", 3, "me", ""}; });
    client.SetSender([start, end](Vexa::NetRequestUrlData data) {
        const std::string& url = data.tag;
        Json value;
        if (url.find("/lb/17/board/list") != std::string::npos)
            value = {{"ranks", Rows(50, 420, 7, "12")}, {"startDt", std::to_string(start)}, {"endDt", std::to_string(end)}};
        else if (url.find("/lb-prev/17/board/list") != std::string::npos)
            value = {{"ranks", Rows(50, 460, 8, "7")}};
        else if (url.find("/lb/18/board/list") != std::string::npos)
            value = {{"ranks", Rows(50, 900, 15, "")}};
        else if (url.find("/lb/18/board/me") != std::string::npos)
            value = {{"rank", 63}, {"score", 40}};
        else
            value = nullptr;
        Json reply = {{"resultCode", 0}, {"value", value}};
        platform::Dispatch::Post([cb = data.callBack, reply] { cb(true, reply); });
    });
}

bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    Online online;
    ShotMatch match;
    match.info.pvpSync.roomData.rematch.state = "open";
    BattleResultScreens built;
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    MarkSeen({Keys::Tutorial_Played});
    AppServices::Set(&online);
    run.AtClose([] {
        BattleRankBoards::Instance().Reset();
        LeaderboardClient::Instance() = LeaderboardClient();
        AppServices::Set(nullptr);
    });
    const int64_t now = platform::Clock::UtcNowUnixMillis();
    const int64_t start = now - now % kDay - 3 * kDay;
    AnswerBoards(LeaderboardClient::Instance(), start, start + 7 * kDay);

    ServeSpriteLibrary(run);
    AppDataMgr& data = AppDataMgr::Instance();
    if (!LoadGameData(window)) return false;
    UseShippedBattleConfig(data);

    // The battle result screens over the classic ones, on the shots' rematch node.
    auto addResultScreens = [&] {
        AddInGameSceneBuilder([&](platform::Scene&, InGameMgr& game) { built = BattleResultScreens::Build(game, &match); });
    };
    if (!OpenClassicGameScene(window, nullptr, addResultScreens)) return false;
    if (!RunUntil(window, [] { return BattleSeasonManager::Instance().Initialized(); })) return false;
    AppServices::Set(&online);  // over what the scene's start-up installed
    window.RunFrames(40);
    auto shot = [&](const char* name) { return window.SavePng(ShotFile(outDir, name, suffix)); };
    bool ok = true;
    AppDefine::GamePlayingData& playing = *data.Data_Playing;
    playing.playBattleSeason = BattleSeasonManager::Instance().CurrentSeasonEndTimeString();
    Ctr_BattleResultUi& result = *built.result;

    // A PvP win before the 60 s, the opponent offering a rematch.
    data.Data_User.BattlePoint.SetNumber(88);
    playing.score = 1840, playing.pvpOtherScore = 1320, playing.pvpRemainSec = 14, playing.pvpWinnerRemainSec = 14.2f;
    result.SetPvpResult(1, false);
    result.gameObject().SetActive(true);
    window.RunFrames(150);
    match.Node("req", "opponent");
    window.RunFrames(20);
    ok = shot("battle_result_pvp_win") && ok;
    result.gameObject().SetActive(false);

    // A PvP loss when the time ran out, the own offer sent and waiting.
    playing.pvpRemainSec = 0, playing.pvpWinnerRemainSec = 0;
    result.SetPvpResult(-1, false);
    result.gameObject().SetActive(true);
    window.RunFrames(150);
    match.Node("req", "me");
    window.RunFrames(20);
    ok = shot("battle_result_pvp_loss") && ok;
    result.gameObject().SetActive(false);

    // A PvP draw when the time ran out, the rematch closed (declined, or its window past).
    playing.score = 1320;
    result.SetPvpResult(0, false);
    result.gameObject().SetActive(true);
    window.RunFrames(150);
    match.Node("close", "opponent");
    window.RunFrames(20);
    ok = shot("battle_result_pvp_closed") && ok;
    result.gameObject().SetActive(false);

    // A Survival third place of nine.
    playing.playingTime = 142, playing.survivalTotalPlayer = 9;
    result.SetSurvivalResult(3, 12, 2);
    result.gameObject().SetActive(true);
    window.RunFrames(150);
    ok = shot("battle_result_survival") && ok;
    result.gameObject().SetActive(false);

    // The rankings: the weekly tab, then the honour tab.
    Ctr_BattleRankingUi& ranking = *built.ranking;
    ranking.gameObject().SetActive(true);
    if (!RunUntil(window, [&] { return !ranking.isUpdateWeekly && !ranking.isUpdateHonor; })) return false;
    window.RunFrames(10);
    ok = shot("battle_ranking_weekly") && ok;
    ranking.Toggle_Honor->SetIsOn(true);
    window.RunFrames(10);
    ok = shot("battle_ranking_honor") && ok;
    ranking.ClosePopup();

    // The season result, opened by the season's end.
    built.seasonResult->ShowPopup(true);
    if (!RunUntil(window, [&] { return built.seasonResult->isLoaded; })) return false;
    window.RunFrames(10);
    ok = shot("battle_season_result") && ok;
    return ok;
}

}  // namespace

int RunBattleResultShot(Args args) {
    return ShootBothOrientations(args, "battleresults", Shoot,
                                 "battle result (PvP win, PvP loss, Survival), rankings (weekly, honour) and the season "
                                 "result in portrait and landscape");
}

}  // namespace lumo_tool
