// lumo-tool screens OUT_DIR: the classic screens rendered offscreen in both
// orientations (hud_, menu_, result_, result_ranking_ and tierup_ with
// _portrait and _landscape), on a fresh data folder so no player's data is
// touched.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "platform/core/Guid.h"
#include "platform/scene/GameObject.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/battle/Ctr_TierUpUi.h"
#include "ui/challenge/IRankingUi.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;

// One orientation: boots the game scene with the screens and writes the four shots.
bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    // The battle modes' opening notices would come before the tier-up panel.
    MarkSeen({Keys::Tutorial_Played, Keys::MODE_WINNING_OPENED, Keys::MODE_BATTLE_PVP_OPENED,
              Keys::MODE_BATTLE_SURVIVAL_OPENED, Keys::PREREGISTRATION});

    AppDataMgr& data = AppDataMgr::Instance();
    if (!LoadGameData(window)) return false;

    ClassicScreens screens;
    if (!OpenClassicGameScene(window, &screens)) return false;
    auto game = [] { return InGameMgr::Instance(); };
    window.RunFrames(40);  // the loading cover fades, the menu settles
    bool ok = window.SavePng(ShotFile(outDir, "menu", suffix));

    // A winning deal in play.
    data.Data_User.WinningDealLevel.SetNumber(2);
    game()->NewWinningDeal(1);
    if (!RunUntil(window, [&] { return game()->NowGameState() == InGameMgr::GameState::PLAYING; })) return false;
    window.RunFrames(60);
    game()->NowTime = 95;
    game()->NowScore.SetNumber(1250);
    screens.hud->RefreshUi();
    window.RunFrames(2);
    ok = window.SavePng(ShotFile(outDir, "hud", suffix)) && ok;

    // The result of that deal with a star and a new best score.
    AppDefine::GamePlayingData& playing = *data.Data_Playing;
    playing.score = 16716;
    playing.playingTime = 95;
    data.Data_User.Tier_Exp.SetNumber(1);
    screens.result->SetResultData(data.NowUserTier(), 1, true, true, false, true, false);
    data.Data_User.Tier_Exp.SetNumber(2);
    screens.result->gameObject().SetActive(true);
    if (!RunUntil(window, [&] {
            return screens.result->postPhase == Ctr_GameResultUi::E_PostProcessPhase::END_OF_PHASE;
        }))
        return false;
    window.RunFrames(10);
    ok = window.SavePng(ShotFile(outDir, "result", suffix)) && ok;

    // The result screen's level leaderboard panel on the boards kept on the
    // device (not signed in: no request), the player's own clear among them.
    if (screens.result->UI_RankingLevel) {
        const std::string me = AppServices::Get().Vexa_UserID();
        auto& board = data.Data_Ranking.Level.Score;
        const std::pair<const char*, int> others[] = {{"Mira", 21480}, {"Tobin", 18230}, {"Quill", 9120}};
        for (const auto& [name, value] : others)
            board.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(0, name, name, 2, value));
        // Named as a guest of the games service is (the headless facade has no name).
        board.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(0, me, "Guest7d3c", 1, 16716));
        board.ReSorting(AppDataMgr::SortingDirection::DESC, data.Data_User.UserID, me);
        platform::GameObject& panel = screens.result->UI_RankingLevel->ScreenObject();
        panel.SetActive(true);
        window.RunFrames(40);
        ok = window.SavePng(ShotFile(outDir, "result_ranking", suffix)) && ok;
        panel.SetActive(false);
    }

    // A star that completes the tier: the tier-up panel over the result.
    screens.result->gameObject().SetActive(false);
    data.Data_User.Tier_Exp.SetNumber(2);
    screens.result->SetResultData(data.NowUserTier(), 2, true, false, false, false, false);
    data.Data_User.Tier_Exp.SetNumber(3);
    screens.result->gameObject().SetActive(true);
    if (!RunUntil(window, [&] { return screens.tierUp->gameObject().activeSelf(); })) return false;
    window.RunFrames(20);
    ok = window.SavePng(ShotFile(outDir, "tierup", suffix)) && ok;
    return ok;
}

}  // namespace

int RunScreensShot(Args args) {
    return ShootBothOrientations(args, "screens", Shoot,
                                 "hud, menu, result, result_ranking and tierup in portrait and landscape");
}

}  // namespace lumo_tool
