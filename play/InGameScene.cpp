/*
 * Builds the object tree of the game scene in one pass: camera, tiled felt, event system, common
 * UI, controller, card pivots, a second board for the opponent, and the camera fit. The steps lean
 * on one another: the controller exists before the pivots handed to it, and the camera fit comes
 * last because it needs camera, background, pool and opponent board. Builders registered
 * beforehand sit in one list shared by the whole process and run at the end, when the controller's
 * pivots are already set.
 */
#include "play/InGameScene.h"

#include <utility>
#include <vector>

#include "app/ui/CommonUiBuilder.h"
#include "app/ui/TweenAssetData.h"
#include "platform/input/Camera.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SpriteRenderer.h"
#include "play/BoardCameraFit.h"
#include "play/GameBoard.h"
#include "play/InGameMgr.Battle.h"
#include "play/InGameMgr.h"
#include "play/SyncPosition.h"

namespace {

constexpr const char* kFelt = "Textures/Background/bg_felt_green";
// Under every other world sprite, the skinned background included.
constexpr int kFeltOrder = -30000;
// Where the stock and the waste stand until the HUD's anchors place them.
constexpr platform::Vector3 kStockPosition{1.2f, -3.55f, 0};
constexpr platform::Vector3 kWastePosition{3.0f, -3.55f, 0};

// The list is a function-local static, constructed on the first call, so start-up code in another
// source file can register a builder whatever the order of static initialisation.
std::vector<InGameSceneBuilder>& Builders() {
    static std::vector<InGameSceneBuilder> builders;
    return builders;
}

// The position is local to the parent. The player's and the opponent's piles can therefore share
// the same constants, and moving or scaling a board's root carries its whole layout along.
platform::Transform& MakePivot(platform::Scene& scene, const char* name, platform::Transform* parent,
                               platform::Vector3 position) {
    platform::GameObject& object = scene.CreateGameObject(name, parent);
    object.transform().SetLocalPosition(position);
    return object.transform();
}

}  // namespace

void AddInGameSceneBuilder(InGameSceneBuilder builder) {
    // An empty function is dropped here, because calling one in the build loop would throw
    // std::bad_function_call.
    if (builder) Builders().push_back(std::move(builder));
}

void ClearInGameSceneBuilders() { Builders().clear(); }

InGameBoard BuildInGameScene(platform::Scene& scene) {
    InGameBoard board;

    platform::GameObject& eye = scene.CreateGameObject("Main Camera");
    // The camera stands at z -10, the card pivots at z 0 and the felt at z 10, so the cards lie
    // between the camera and the felt.
    eye.transform().SetPosition({0, 0, -10});
    board.camera = &eye.AddComponent<platform::Camera>();
    board.camera->backgroundColor = {0.09f, 0.33f, 0.19f, 1};

    platform::GameObject& felt = scene.CreateGameObject("BoardBackground");
    felt.transform().SetPosition({0, 0, 10});
    board.background = &felt.AddComponent<platform::SpriteRenderer>();
    board.background->SetSprite(platform::render::SpriteLibrary::Instance().GetTextureSprite(kFelt));
    // Tiled repeats the felt texture over the renderer's area instead of stretching one copy
    // across it.
    board.background->drawMode = platform::SpriteRenderer::DrawMode::Tiled;
    board.background->sortingOrder = kFeltOrder;

    scene.CreateGameObject("EventSystem").AddComponent<platform::EventSystem>();
    board.commonUi = &CommonUiBuilder::Build();

    platform::GameObject& root = scene.CreateGameObject("InGameMgr");
    InGameMgr& controller = root.AddComponent<InGameMgr>();
    board.controller = &controller;
    // The card views' flight, flip and bounce timings.
    controller.tweenAssetData = &TweenAssetData::Shared();

    platform::Transform& cards = MakePivot(scene, "Board", nullptr, {0, 0, 0});
    controller.pivotPlayCard = &MakePivot(scene, "PlayCards", &cards, {0, 0, 0});
    controller.pivotStockPile = &MakePivot(scene, "StockPile", &cards, kStockPosition);
    controller.pivotWaste = &MakePivot(scene, "Waste", &cards, kWastePosition);
    // Only the player's stock and waste get a SyncPosition. The opponent's piles below go without
    // one and keep their constant places under their own root.
    controller.pivotStockPile->gameObject().AddComponent<SyncPosition>();
    controller.pivotWaste->gameObject().AddComponent<SyncPosition>();
    // The pool's parent sits at y -12, well below the stock and waste row at y -3.55.
    controller.pivotPoolCard = &MakePivot(scene, "CardPool", &cards, {0, -12, 0});
    controller.TR_PanTouchFX = &MakePivot(scene, "TouchFX", &cards, {0, 0, 0});

    // The opponent's board of a PvP game: a small copy of the layout, which
    // the camera fit places in the view's free part.
    platform::Transform& rival = MakePivot(scene, "OpponentBoard", nullptr, {0, 0, 0});
    GameBoard& opponent = rival.gameObject().AddComponent<GameBoard>();
    opponent.pivotPlayCard = &MakePivot(scene, "PlayCards", &rival, {0, 0, 0});
    opponent.pivotStockPile = &MakePivot(scene, "StockPile", &rival, kStockPosition);
    opponent.pivotWaste = &MakePivot(scene, "Waste", &rival, kWastePosition);
    opponent.pivotSpawnOrigin = &MakePivot(scene, "SpawnOrigin", &rival, {0, 0, 0});
    controller.pvpGameBoard = &opponent;
    root.AddComponent<PvpGameLink>().game = &controller;

    board.cameraFit = &eye.AddComponent<BoardCameraFit>();
    board.cameraFit->camera = board.camera;
    board.cameraFit->background = board.background;
    board.cameraFit->pool = controller.pivotPoolCard;
    board.cameraFit->opponentBoard = &opponent;
    // Fit reads the members assigned just above, so a new one must be set before this call.
    // Running it here also means the added builders start with a camera that has been fitted once.
    board.cameraFit->Fit();

    // A builder must not add or clear builders while it runs: that changes the vector under this
    // loop and invalidates its iterators.
    for (const InGameSceneBuilder& builder : Builders()) builder(scene, controller);
    return board;
}
