// lumo-tool survival OUT_DIR: a Survival game against AI actors rendered
// offscreen in both orientations, on a fresh data folder: the matching overlay
// while the match waits for people (survival_matching_), the HUD with ten
// participants' gauges at different levels, one of them out with its bar
// empty and its drop-out toast (survival_hud_), the offline mark
// (survival_offline_) and the banner with the player's final rank
// (survival_rank_banner_), each with _portrait and _landscape.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/ui/BattleScreenInterfaces.h"
#include "battle/DummyActor.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalMode.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "services/Vexa_AppHelper.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/battle/Ctr_BattleLoadingUI.h"
#include "ui/battle/SurvivalHudBuilder.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;
// The AI count is drawn at random; this seed gives nine AIs beside the player.
constexpr uint64_t kTenParticipantsSeed = 2;
constexpr size_t kParticipants = 10;

class Connection : public AppServices {
public:
    bool online = true;
    bool isInternetConnected() const override { return online; }
};

// The device's connection as the game reads it: the facade, once the scene installed it.
void SetOnline(Connection& connection, bool online) {
    connection.online = online;
    if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) helper->SetInternetConnected(online);
}

bool BannerShown(InGameMgr& game) {
    for (IBattleOverPopup* banner : {game.UI_BattleOverWin, game.UI_BattleOverLose})
        if (banner && banner->ScreenObject().activeSelf()) return true;
    return false;
}

bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    Connection connection;
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    AppServices::Set(&connection);
    // The rank banners come from the renderer's atlases.
    ServeSpriteLibrary(run);
    MarkSeen({Keys::Tutorial_Played});
    SurvivalMode::Install();
    run.AtClose([] {
        SurvivalMode::Hooks() = {};
        MatchManager::SetSurvivalInstaller({});
        AppServices::Set(nullptr);
    });
    AppDataMgr& data = AppDataMgr::Instance();
    if (!LoadGameData(window)) return false;
    UseShippedBattleConfig(data);
    // The classic screens, then the Survival HUD and actors, as the game builds its scene.
    ClassicScreens screens;
    if (!OpenClassicGameScene(window, &screens, [] { SurvivalHudBuilder::Register(); })) return false;
    InGameMgr& game = *InGameMgr::Instance();
    auto shot = [&](const char* name) { return window.SavePng(ShotFile(outDir, name, suffix)); };

    // The matching overlay as it waits for people, the games menu closed.
    if (game.Obj_PanGamesPopupUi) game.Obj_PanGamesPopupUi->SetActive(false);
    screens.battle.loading->ShowSurvivalLoading({});
    window.RunFrames(20);
    bool ok = shot("survival_matching");
    screens.battle.loading->Hide();

    // Nobody else comes: the AIs take the seats.
    platform::Random::Seed(kTenParticipantsSeed);
    auto* mode = dynamic_cast<SurvivalMode*>(MatchManager::Instance().survivalMode);
    if (!mode) return false;
    mode->StartSurvival({});
    constexpr int kMatchFrames = 30 * 60;
    for (int i = 0; i < kMatchFrames && game.NowGameState() != InGameMgr::GameState::PLAYING; ++i) window.RunFrames(1);
    if (game.NowGameState() != InGameMgr::GameState::PLAYING) return false;
    if (game.listActors.size() != kParticipants) {
        std::fprintf(stderr, "survival: %zu participants instead of %zu\n", game.listActors.size(), kParticipants);
        return false;
    }

    // A few seconds of drain, then the participants apart: the player low,
    // ranked eighth, so the window of five around it holds the two above at
    // 40 and 30 hit points, the one below at 8 and the last, who runs out
    // (its bar empty at the foot, its toast growing).
    window.RunFrames(180);
    std::vector<DummyActor*> others;
    for (DummyActor* actor : game.listActors)
        if (actor != game.actorPlayer) others.push_back(actor);
    const float levels[] = {40, 30, 8};
    for (size_t i = 0; i < 3; ++i) others[others.size() - 4 + i]->SetHP(levels[i]);
    game.actorPlayer->SetHP(18);
    others.back()->ApplyDamage(1000);
    window.RunFrames(24);
    ok = shot("survival_hud") && ok;

    SetOnline(connection, false);
    window.RunFrames(60);
    ok = shot("survival_offline") && ok;
    SetOnline(connection, true);
    window.RunFrames(10);

    // The player runs out: the final rank's banner.
    game.actorPlayer->ApplyDamage(1000);
    if (!RunUntil(window, [&] { return BannerShown(game); })) return false;
    window.RunFrames(30);
    ok = shot("survival_rank_banner") && ok;
    RunUntil(window, [&] { return !BannerShown(game); });
    return ok;
}

}  // namespace

int RunSurvivalShot(Args args) {
    return ShootBothOrientations(args, "survival", Shoot,
                                 "Survival matching overlay, HUD with a drop-out toast, offline mark and rank banner "
                                 "in portrait and landscape");
}

}  // namespace lumo_tool
