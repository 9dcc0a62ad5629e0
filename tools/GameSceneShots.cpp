/*
 * Shared groundwork for the screenshot commands. A ShotRun owns the offscreen window and undoes
 * the global hooks when it ends; within its life a command loads the game data, opens the game
 * scene, and then taps and runs frames before saving. Waiting is done by stepping frames until a
 * condition holds, so the load and scene helpers return false when the frame limit runs out.
 */
#include "tools/GameSceneShots.h"
#include "platform/core/JsonFile.h"

#include <string>

#include <nlohmann/json.hpp>

#include "app/audio/AudioOutput.h"
#include "app/data/AppDataMgr.h"
#include "app/util/SpriteManager.h"
#include "engine/CardActionInfo.h"
#include "platform/audio/SilentAudio.h"
#include "platform/input/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/window/HeadlessWindow.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "ui/ClassicScreens.h"

namespace lumo_tool {

ShotRun::ShotRun(int width, int height) : window_(platform::HeadlessWindow::Open(width, height)) {
    if (window_) AudioOutput::SetDevice(&window_->audio());
}

// The order matters: the window closes first, then the AtClose work runs, so that work must not
// use the window or anything in its scene.
ShotRun::~ShotRun() {
    if (!window_) return;
    ClearInGameSceneBuilders();
    window_.reset();
    for (const auto& work : atClose_) work();
    AudioOutput::Reset();
}

// For example, "battle_lobby" with "portrait" gives battle_lobby_portrait.png inside outDir.
std::filesystem::path ShotFile(const std::filesystem::path& outDir, std::string_view name, std::string_view suffix) {
    return outDir / (std::string(name) + "_" + std::string(suffix) + ".png");
}

void MarkSeen(std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) platform::Preferences::SetInt(key, 1);
}

void ServeSpriteLibrary(ShotRun& run) {
    SpriteManager::UseSpriteLibrary();
    run.AtClose([] { SpriteManager::SetAtlasLoader({}); });
}

void UseShippedBattleConfig(AppDataMgr& data) {
    const auto text = platform::Resources::LoadText("config");
    if (!text) return;
    const nlohmann::json config = platform::ParseJsonText(*text).value;
    if (config.is_object() && config.contains("Battle")) data.SetBattleConfig(config["Battle"].dump());
}

// Tests before each frame, so a condition that already holds costs no frames. After 1200 frames it
// tests once more, so the last frame's effect still counts.
bool RunUntil(platform::HeadlessWindow& window, const std::function<bool()>& done) {
    constexpr int kMaxFrames = 1200;
    for (int i = 0; i < kMaxFrames; ++i) {
        if (done()) return true;
        window.RunFrames(1);
    }
    return done();
}

bool LoadGameData(platform::HeadlessWindow& window) {
    AppDataMgr& data = AppDataMgr::Instance();
    data.InitGameData();
    return RunUntil(window, [&] { return data.LoadedData; });
}

bool OpenClassicGameScene(platform::HeadlessWindow& window, ClassicScreens* screens,
                          const std::function<void()>& addBuilders) {
    platform::Engine& engine = window.engine();
    // Clearing comes before any adding: builders left from an earlier call would otherwise run
    // again in this scene, and clearing later would drop the caller's own from addBuilders.
    ClearInGameSceneBuilders();
    // The screens pointer is kept by the builder and written when the scene is built, so its
    // target must still exist then.
    AddInGameSceneBuilder([screens](platform::Scene& scene, InGameMgr& game) {
        ClassicScreens built = ClassicScreens::Build(scene, game);
        if (screens) *screens = built;
    });
    if (addBuilders) addBuilders();
    engine.scenes().RegisterScene(std::string(kInGameSceneName), [](platform::Scene& scene) { BuildInGameScene(scene); });
    engine.scenes().LoadScene(kInGameSceneName);
    return RunUntil(window, [] {
        InGameMgr* game = InGameMgr::Instance();
        return game && game->NowGameState() == InGameMgr::GameState::IDLE;
    });
}

// A stock move means the front stock card, whatever the move's cardID; other moves are looked up
// by id among the play cards. Null means an empty stock or no such card, so callers must check
// before tapping.
const CardCtr* CardForSolverMove(const InGameMgr& game, const AiCardActionInfo& move) {
    if (move.type == static_cast<int>(ActionType::STOCK_TOUCH))
        return game.listStockCards.empty() ? nullptr : game.listStockCards.front();
    const CardCtr* target = nullptr;
    for (const CardCtr* card : game.listPlayCards)
        if (card->data->id == move.cardID) target = card;
    return target;
}

void TapCard(platform::HeadlessWindow& window, const CardCtr& card, int frames) {
    const platform::Vector3 at = platform::Camera::main()->WorldToScreenPoint(card.transform().position());
    window.Tap({at.x, at.y});
    window.RunFrames(frames);
}

}  // namespace lumo_tool
