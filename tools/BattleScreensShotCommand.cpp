// lumo-tool battlescreens OUT_DIR: the battle lobby, the matching overlay, the
// PvP and Survival start notices and the win banner rendered offscreen in both
// orientations (battle_lobby_, battle_matching_, battle_pvp_notice_,
// battle_survival_notice_, battle_over_ with _portrait and _landscape), on a
// fresh data folder. The lobby is shown as a player at the PvP tier with 180
// battle points sees it once the weekly board has answered (rank 42, five days left),
// and before that with no server to answer (battle_lobby_noserver_).

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/season/BattleSeasonManager.h"
#include "platform/core/Clock.h"
#include "platform/scene/GameObject.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/battle/Ctr_BattleLoadingUI.h"
#include "ui/battle/Ctr_BattleOverPopup.h"
#include "ui/battle/Ctr_BattleUI.h"
#include "ui/battle/Ctr_PvpStartNotice.h"
#include "ui/battle/Ctr_SurvivalStartNotice.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;

// Online, as the lobby needs.
struct OnlineServices : AppServices {
    bool isInternetConnected() const override { return true; }
};

void ReachTier(AppDataMgr& data, int tier) {
    for (int exp = 0; exp < 1000 && data.NowUserTier() < tier; ++exp) data.Data_User.Tier_Exp.SetNumber(exp);
}

bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    OnlineServices services;
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    // Grade icons and banners come from the renderer's atlases.
    ServeSpriteLibrary(run);
    MarkSeen({Keys::Tutorial_Played, Keys::MODE_WINNING_OPENED, Keys::PREREGISTRATION});

    AppDataMgr& data = AppDataMgr::Instance();
    if (!LoadGameData(window)) return false;

    ClassicScreens screens;
    if (!OpenClassicGameScene(window, &screens)) return false;
    auto game = [] { return InGameMgr::Instance(); };
    window.RunFrames(40);
    AppServices::Set(&services);
    if (game()->Obj_PanGamesPopupUi) game()->Obj_PanGamesPopupUi->SetActive(false);

    UseShippedBattleConfig(data);
    ReachTier(data, data.battleConfig.pvp.unlock);
    data.Data_User.BattlePoint.SetNumber(180);
    data.Data_User.Cloud_Statistics.Cnt_Pvp_TotalWon.SetNumber(12);
    Ctr_BattleUI& lobby = *screens.battle.lobby;

    // No server is set here: the weekly board is refused at once.
    lobby.requestWeeklyRank = [](Ctr_BattleUI::RankAnswer answer) { answer(false, nullptr); };
    game()->ShowBattleMode();
    window.RunFrames(300);
    bool ok = window.SavePng(ShotFile(outDir, "battle_lobby_noserver", suffix));
    lobby.ClosePopup();
    window.RunFrames(2);

    // The season as the weekly board gives it: two days in, five days and three hours left.
    const int64_t now = platform::Clock::UtcNowUnixMillis();
    BattleSeasonManager::Instance().Initialize(std::to_string(now - 2 * 86'400'000LL),
                                               std::to_string(now + (5 * 86'400LL + 3 * 3600 + 25 * 60) * 1000));
    BattleSeasonManager::Instance().SavePlayBattleSeason();

    lobby.requestWeeklyRank = [](Ctr_BattleUI::RankAnswer answer) { answer(true, nlohmann::json{{"rank", 42}}); };
    game()->ShowBattleMode();
    window.RunFrames(300);  // the gauge fills
    ok = window.SavePng(ShotFile(outDir, "battle_lobby", suffix)) && ok;

    screens.battle.loading->ShowPvpLoading({});
    window.RunFrames(20);
    ok = window.SavePng(ShotFile(outDir, "battle_matching", suffix)) && ok;
    screens.battle.loading->Hide();
    lobby.ClosePopup();

    screens.battle.pvpNotice->Show("Lumo", data.NowUserBattleGrade(), "<b>Rival</b>", 3, {});
    window.RunFrames(40);
    ok = window.SavePng(ShotFile(outDir, "battle_pvp_notice", suffix)) && ok;
    screens.battle.pvpNotice->Hide();

    screens.battle.survivalNotice->Show(8, {});
    window.RunFrames(40);
    ok = window.SavePng(ShotFile(outDir, "battle_survival_notice", suffix)) && ok;
    screens.battle.survivalNotice->Hide();

    screens.battle.overWin->ShowPopup(BattleOverSprites::kPvpWin);
    window.RunFrames(40);
    ok = window.SavePng(ShotFile(outDir, "battle_over", suffix)) && ok;

    AppServices::Set(nullptr);
    return ok;
}

}  // namespace

int RunBattleScreensShot(Args args) {
    return ShootBothOrientations(args, "battlescreens", Shoot,
                                 "battle lobby, matching overlay, start notices and banner in portrait and landscape");
}

}  // namespace lumo_tool
