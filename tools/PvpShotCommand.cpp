// lumo-tool pvp OUT_DIR: a PvP game against the AI rendered offscreen in both
// orientations (pvp_game_alarm_portrait, pvp_game_alarm_landscape), on a fresh
// data folder: the match is asked for, finds nobody and falls back to the AI;
// the player plays the first moves of a solver path while the opponent board
// replays the AI's, and the shot is taken with the clock under 10 s, when the
// alarm sounds.

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/records/Json.h"
#include "battle/MatchManager.h"
#include "battle/PvpMode.h"
#include "engine/SolutionFinder.h"
#include "platform/window/HeadlessWindow.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;
constexpr int kTapFrames = 40;
constexpr int kPlayerMoves = 6;
// Under the 10 s at which the clock's alarm starts.
constexpr float kAlarmSeconds = 8.4f;

// Taps the first moves of the solver's path for the player's deal.
void PlayFirstMoves(platform::HeadlessWindow& window, InGameMgr& game) {
    SolutionFinder finder(nlohmann::json::parse(records::ToJsonText(game.stageRawData)), AiThinkTimes{{{0, 0, 0}}});
    int played = 0;
    for (const AiCardActionInfo& move : finder.FindSolution(1, 5)) {
        if (played++ >= kPlayerMoves) break;
        const CardCtr* target = CardForSolverMove(game, move);
        if (!target) break;
        TapCard(window, *target, kTapFrames);
    }
}

bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    MarkSeen({Keys::Tutorial_Played});
    if (!LoadGameData(window)) return false;
    UseShippedBattleConfig(AppDataMgr::Instance());
    if (!OpenClassicGameScene(window)) return false;
    auto game = [] { return InGameMgr::Instance(); };

    PvpMode::RegisterInstaller();
    auto* mode = dynamic_cast<PvpMode*>(MatchManager::Instance().pvpMode);
    if (!mode) return false;
    mode->StartPVP([](MatchResultCode) {});
    // The matching waits run out before the AI takes the seat.
    constexpr int kMatchFrames = 60 * 60;
    for (int i = 0; i < kMatchFrames && game()->NowGameState() != InGameMgr::GameState::PLAYING; ++i)
        window.RunFrames(1);
    if (game()->NowGameState() != InGameMgr::GameState::PLAYING) return false;
    window.RunFrames(30);
    PlayFirstMoves(window, *game());
    AppDataMgr::Instance().Data_Playing->pvpRemainSec = kAlarmSeconds + 0.5f;
    window.RunFrames(30);
    const bool ok = game()->NowGameState() == InGameMgr::GameState::PLAYING &&
                    game()->pvpAlramState != InGameMgr::AlarmState::OFF &&
                    window.SavePng(ShotFile(outDir, "pvp_game_alarm", suffix));
    game()->StopPvpPlay();
    game()->StopPvpAI();
    return ok;
}

}  // namespace

int RunPvpShot(Args args) {
    return ShootBothOrientations(args, "pvp", Shoot,
                                 "a PvP game against the AI with the opponent board and the clock's alarm");
}

}  // namespace lumo_tool
