// lumo-tool survival OUT_DIR: a Survival game against AI actors rendered
// offscreen in both orientations, on a fresh data folder: the matching overlay
// while the match waits for people (survival_matching_), the HUD with ten
// participants' gauges and a drop-out toast (survival_hud_), the offline mark
// (survival_offline_) and the banner with the player's final rank
// (survival_rank_banner_), each with _portrait and _landscape.

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/audio/AudioOutput.h"
#include "platform/audio/SilentAudio.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/util/SpriteManager.h"
#include "app/ui/BattleScreenInterfaces.h"
#include "battle/DummyActor.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalMode.h"
#include "platform/core/Random.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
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

// The renderer's atlases as the sprite manager serves them (the rank banners).
class LibraryAtlas : public UiSpriteAtlas {
public:
    explicit LibraryAtlas(std::shared_ptr<const platform::render::SpriteAtlas> atlas) : atlas_(std::move(atlas)) {}
    std::shared_ptr<const platform::render::Sprite> GetSprite(std::string_view spriteName) const override {
        return atlas_->Find(spriteName);
    }

private:
    std::shared_ptr<const platform::render::SpriteAtlas> atlas_;
};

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

void UseShippedBattleConfig(AppDataMgr& data) {
    const auto text = platform::Resources::LoadText("config");
    if (!text) return;
    const nlohmann::json config = nlohmann::json::parse(*text, nullptr, false);
    if (config.is_object() && config.contains("Battle")) data.SetBattleConfig(config["Battle"].dump());
}

bool BannerShown(InGameMgr& game) {
    for (IBattleOverPopup* banner : {game.UI_BattleOverWin, game.UI_BattleOverLose})
        if (banner && banner->ScreenObject().activeSelf()) return true;
    return false;
}

bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    auto window = platform::HeadlessWindow::Open(width, height);
    if (!window) return false;
    AudioOutput::SetDevice(&window->audio());
    Connection connection;
    AppServices::Set(&connection);
    SpriteManager::SetAtlasLoader([](const std::string& path) -> std::shared_ptr<const UiSpriteAtlas> {
        auto atlas = platform::render::SpriteLibrary::Instance().GetAtlas(path);
        return atlas ? std::make_shared<LibraryAtlas>(std::move(atlas)) : nullptr;
    });
    platform::Preferences::SetInt(Keys::Tutorial_Played, 1);
    SurvivalMode::Install();
    AppDataMgr& data = AppDataMgr::Instance();
    if (!LoadGameData(*window)) return false;
    UseShippedBattleConfig(data);
    // The classic screens, then the Survival HUD and actors, as the game builds its scene.
    ClassicScreens screens;
    ClearInGameSceneBuilders();
    AddInGameSceneBuilder([&](platform::Scene& scene, InGameMgr& controller) {
        screens = ClassicScreens::Build(scene, controller);
    });
    SurvivalHudBuilder::Register();
    platform::Engine& engine = window->engine();
    engine.scenes().RegisterScene(std::string(kInGameSceneName), [](platform::Scene& scene) { BuildInGameScene(scene); });
    engine.scenes().LoadScene(kInGameSceneName);
    if (!RunUntil(*window, [] {
            InGameMgr* game = InGameMgr::Instance();
            return game && game->NowGameState() == InGameMgr::GameState::IDLE;
        }))
        return false;
    InGameMgr& game = *InGameMgr::Instance();
    auto shot = [&](const char* name) { return window->SavePng(outDir / (std::string(name) + suffix + ".png")); };

    // The matching overlay as it waits for people, the games menu closed.
    if (game.Obj_PanGamesPopupUi) game.Obj_PanGamesPopupUi->SetActive(false);
    screens.battle.loading->ShowSurvivalLoading({});
    window->RunFrames(20);
    bool ok = shot("survival_matching_");
    screens.battle.loading->Hide();

    // Nobody else comes: the AIs take the seats.
    platform::Random::Seed(kTenParticipantsSeed);
    auto* mode = dynamic_cast<SurvivalMode*>(MatchManager::Instance().survivalMode);
    if (!mode) return false;
    mode->StartSurvival({});
    constexpr int kMatchFrames = 30 * 60;
    for (int i = 0; i < kMatchFrames && game.NowGameState() != InGameMgr::GameState::PLAYING; ++i) window->RunFrames(1);
    if (game.NowGameState() != InGameMgr::GameState::PLAYING) return false;
    if (game.listActors.size() != kParticipants) {
        std::fprintf(stderr, "survival: %zu participants instead of %zu\n", game.listActors.size(), kParticipants);
        return false;
    }

    // A few seconds of drain spread the gauges; then an AI runs out and its toast grows.
    window->RunFrames(180);
    for (DummyActor* actor : game.listActors) {
        if (actor == game.actorPlayer || actor->IsDead()) continue;
        actor->ApplyDamage(1000);
        break;
    }
    window->RunFrames(24);
    ok = shot("survival_hud_") && ok;

    SetOnline(connection, false);
    window->RunFrames(60);
    ok = shot("survival_offline_") && ok;
    SetOnline(connection, true);
    window->RunFrames(10);

    // The player runs out: the final rank's banner.
    game.actorPlayer->ApplyDamage(1000);
    if (!RunUntil(*window, [&] { return BannerShown(game); })) return false;
    window->RunFrames(30);
    ok = shot("survival_rank_banner_") && ok;
    RunUntil(*window, [&] { return !BannerShown(game); });

    ClearInGameSceneBuilders();
    window.reset();
    SurvivalMode::Hooks() = {};
    MatchManager::SetSurvivalInstaller({});
    AppServices::Set(nullptr);
    SpriteManager::SetAtlasLoader({});
    AudioOutput::Reset();
    return ok;
}

}  // namespace

int RunSurvivalShot(Args args) {
    return ShootBothOrientations(args, "survival", Shoot,
                                 "Survival matching overlay, HUD with a drop-out toast, offline mark and rank banner "
                                 "in portrait and landscape");
}

}  // namespace lumo_tool
