#pragma once
// The game scene "InGameScene": the board (camera, background, the card
// piles' parents, the card pool) and its controller InGameMgr, then whatever
// the layers above add. The screens live in higher layers, so they register
// a builder at start-up; every builder runs, in the order added, after the
// board exists and before the scene's objects wake, and wires its screens
// into the controller.

#include <functional>
#include <string_view>

namespace platform {
class Camera;
class Scene;
class SpriteRenderer;
class Transform;
}  // namespace platform

class BoardCameraFit;
class CommonUi;
class InGameMgr;

inline constexpr std::string_view kInGameSceneName = "InGameScene";

// What the board builder made, for the builders of the layers above.
struct InGameBoard {
    InGameMgr* controller = nullptr;
    platform::Camera* camera = nullptr;
    platform::SpriteRenderer* background = nullptr;  // the felt under everything
    BoardCameraFit* cameraFit = nullptr;
    CommonUi* commonUi = nullptr;
};

using InGameSceneBuilder = std::function<void(platform::Scene& scene, InGameMgr& controller)>;

// Adds a builder that runs after the board of every later build.
void AddInGameSceneBuilder(InGameSceneBuilder builder);
// Forgets every added builder (tests).
void ClearInGameSceneBuilders();

// Builds the board into `scene`, then runs the added builders.
InGameBoard BuildInGameScene(platform::Scene& scene);
