#pragma once
// The real game scene, headless: a temporary data folder, a test clock, the
// data manager loaded from the repository's assets, the board scene built by
// BuildInGameScene, and an engine stepped at 1/60 s with the window's frame
// set-up over a renderer that draws nothing. Tests tap screen points where a
// person would tap and read the controller, the snapshot and the saves.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "engine/SolutionFinder.h"
#include "app/records/Json.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/render/NullRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/window/EngineSetup.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "support/GameSceneLoad.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace play_test {

// Rewarded ads as a test sets them: whether one is ready to show, and whether
// watching it pays the reward (false: closed before the end).
class RewardedAds : public AppServices {
public:
    bool isRewardAdsAble(int) const override { return ready; }
    void ShowRewardedAds(int, std::function<void(bool)> callBack) override {
        ++shown;
        if (callBack) callBack(pays);
    }
    bool ready = true, pays = true;
    int shown = 0;
};

// The three ways asking for a rewarded ad ends: none ready (the game says so in
// its message box), one closed before its reward, one watched to its reward.
struct RewardedAdCase {
    const char* name;
    bool ready, pays;
};
inline constexpr RewardedAdCase kRewardedAdCases[] = {
    {"no ad ready", false, false},
    {"closed without reward", true, false},
    {"rewarded", true, true},
};

// A stand-in for the games-menu panel: an object the controller opens.
struct SceneStandIns {
    platform::GameObject* gamesMenu = nullptr;
    platform::GameObject* extraCardPanel = nullptr;
};

class GameSceneFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override { PrepareFolder(dir.path()); }

    void TearDown() override { Shutdown(); }

    // Data folder, preferences, clock, random source; nothing of the engine yet.
    static void PrepareFolder(const std::filesystem::path& folder) {
        platform::DataFolder::Set(folder);
        platform::Preferences::ResetForTests(folder);
        platform::Clock::SetTestNow(1'715'000'000'000);  // 2024-05-06 12:53:20 UTC
        platform::Random::Seed(11);
        platform::Time::Reset();
        platform::Dispatch::Clear();
        platform::analytics::Analytics::Reset();
        testing_support::UseRepositoryStages();
    }

    void Shutdown() {
        engine.reset();
        ClearInGameSceneBuilders();
        InGameMgr::SetQuitHandler({});
        platform::Dispatch::Clear();
        platform::analytics::Analytics::Reset();
        platform::Clock::SetTestNow(std::nullopt);
        platform::DataFolder::Reset();
    }

    // Loads the data, then opens the game scene and steps until its load task
    // has settled (the state has left INIT). `tutorialPlayed` false makes this
    // the very first run, which starts the tutorial.
    void Boot(bool tutorialPlayed = true, int width = 540, int height = 960,
              std::function<void(AppDataMgr&)> beforeScene = {}) {
        if (tutorialPlayed) platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::Tutorial_Played, 1);
        platform::Screen::SetSize(width, height);
        renderer = std::make_unique<platform::render::NullRenderer>(width, height);
        engine = platform::MakeWindowEngine(*renderer);
        engine->MakeCurrent();

        ASSERT_TRUE(testing_support::LoadGameData(*engine)) << "the data never loaded";
        if (beforeScene) beforeScene(AppDataMgr::Instance());

        AddInGameSceneBuilder([this](platform::Scene& scene, InGameMgr& game) {
            standIns.gamesMenu = &scene.CreateGameObject("GamesMenu");
            standIns.gamesMenu->SetActive(false);
            game.Obj_PanGamesPopupUi = standIns.gamesMenu;
            standIns.extraCardPanel = &scene.CreateGameObject("ExtraCardPanel");
            standIns.extraCardPanel->SetActive(false);
            game.Obj_PanAddExtraCard = standIns.extraCardPanel;
        });
        ASSERT_TRUE(testing_support::OpenGameScene(*engine)) << "the scene load never settled";
    }

    InGameMgr& Game() { return *InGameMgr::Instance(); }
    AppDataMgr& Data() { return AppDataMgr::Instance(); }
    AppDefine::GamePlayingData& Playing() { return *AppDataMgr::Instance().Data_Playing; }

    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 1200) {
        return engine->RunUntil(pred, maxFrames, kFrame);
    }
    void Frames(int count) { engine->RunFrames(count, kFrame); }

    // Starts a winning deal with this seed and steps until it can be played.
    void StartWinningDeal(int level, int seed) {
        Game().useLevelSelect = true;
        Game().stageWinningDeal = level;
        Game().seedLevelSelect = seed;
        Game().NewWinningDeal(level);
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }))
            << "the deal never reached PLAYING";
        Frames(30);  // the last flights land
    }

    platform::Vector2 ScreenPointOf(const CardCtr& card) {
        platform::Camera* camera = platform::Camera::main();
        const platform::Vector3 screen = camera->WorldToScreenPoint(card.transform().position());
        return {screen.x, screen.y};
    }
    void TapScreen(platform::Vector2 point, int settleFrames = 8) {
        platform::Input::InjectTap(point);
        Frames(1 + settleFrames);
    }
    void TapCard(const CardCtr& card, int settleFrames = 8) { TapScreen(ScreenPointOf(card), settleFrames); }

    CardCtr* PlayCardWithId(int id) {
        for (CardCtr* card : Game().listPlayCards)
            if (card->data->id == id) return card;
        return nullptr;
    }

    // The deal on the board as the engine's document, for the solver.
    nlohmann::json DealDocument() { return nlohmann::json::parse(records::ToJsonText(Game().stageRawData)); }

    // The solver's path through the deal on the board, or empty when it finds none that clears it.
    std::vector<AiCardActionInfo> SolverPath() {
        SolutionFinder finder(DealDocument(), AiThinkTimes{{{0, 0.0f, 0.0f}}});
        std::vector<AiCardActionInfo> path = finder.FindSolution(1, 5);
        if (!finder.PathClearsBoard()) path.clear();
        return path;
    }

    // Plays one solver move by tapping where the card is; false when the card isn't there.
    bool PlayMove(const AiCardActionInfo& move) {
        if (move.type == static_cast<int>(ActionType::STOCK_TOUCH)) {
            if (Game().listStockCards.empty()) return false;
            TapCard(*Game().listStockCards.front());
            return true;
        }
        CardCtr* card = PlayCardWithId(move.cardID);
        if (!card) return false;
        TapCard(*card);
        return true;
    }

    // Deals winning deal `level` with seeds from `firstSeed` on until the
    // solver finds a path that clears the board; returns that path.
    std::vector<AiCardActionInfo> StartClearableWinningDeal(int level, int firstSeed = 1) {
        for (int seed = firstSeed; seed < firstSeed + 30; ++seed) {
            StartWinningDeal(level, seed);
            if (testing::Test::HasFatalFailure()) return {};
            std::vector<AiCardActionInfo> path = SolverPath();
            if (!path.empty()) return path;
        }
        ADD_FAILURE() << "no clearable seed";
        return {};
    }

    testing_support::TempDir dir;
    LogCapture log;
    std::unique_ptr<platform::render::NullRenderer> renderer;
    std::unique_ptr<platform::Engine> engine;
    SceneStandIns standIns;
};

}  // namespace play_test
