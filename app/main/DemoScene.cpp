/*
 * Puts the demo together from code: a camera with the felt attached, the board, and a canvas
 * holding logo, toast and button. Register hands the engine a builder, and Build creates the
 * objects and collects pointers to them in a DemoBoard::Parts. Wire passes that struct to the
 * board at the end, once it is complete. The helpers set looks and input behaviour but mostly
 * leave sizes and places to the board, which fits them to the screen.
 */
#include "app/main/DemoScene.h"

#include <string>

#include "app/main/DemoBoard.h"
#include "app/main/DemoToast.h"
#include "engine/data/StageListLoader.h"
#include "platform/input/Camera.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"

namespace Lumo {

namespace {

using platform::Color;
using platform::render::SpriteLibrary;

constexpr const char* kUiAtlas = "Atlas/UI/CommonUIAtlas";
constexpr const char* kFelt = "Textures/Background/bg_felt_green";
// Far below the orders the board gives its piles (1000 and up), so the felt is drawn behind them.
constexpr int kFeltOrder = -1000;

platform::Camera& MakeCamera() {
    platform::GameObject& eye = platform::CreateGameObject("Main Camera");
    eye.transform().SetPosition({0, 0, -10});
    auto& camera = eye.AddComponent<platform::Camera>();
    camera.SetOrthographicSize(DemoBoard::kViewHalfHeight);
    camera.backgroundColor = {0.09f, 0.33f, 0.19f, 1};
    return camera;
}

platform::SpriteRenderer& MakeFelt(platform::Camera& camera) {
    platform::GameObject& felt = platform::CreateGameObject("Felt", &camera.transform());
    // The camera stands at z -10, so this offset puts the felt at world z 0, the plane of the
    // cards. As a child it also follows the camera.
    felt.transform().SetLocalPosition({0, 0, 10});
    auto& renderer = felt.AddComponent<platform::SpriteRenderer>();
    renderer.SetSprite(SpriteLibrary::Instance().GetTextureSprite(kFelt));
    // Tiled mode repeats the texture over the renderer's size, which DemoBoard::FitFelt sets on
    // every layout.
    renderer.drawMode = platform::SpriteRenderer::DrawMode::Tiled;
    renderer.sortingOrder = kFeltOrder;
    return renderer;
}

platform::RectTransform& MakeCanvas() {
    platform::RectTransform& rect = platform::CreateUiObject("Canvas", nullptr);
    auto& scaler = rect.gameObject().AddComponent<platform::CanvasScaler>();
    scaler.uiScaleMode = platform::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {540, 960};
    // Halfway between matching width and height, so both orientations can share one reference
    // resolution.
    scaler.matchWidthOrHeight = 0.5f;
    rect.gameObject().AddComponent<platform::Canvas>();
    // DemoBoard::Update asks the event system whether a press is over a widget before it looks for
    // a card.
    platform::CreateGameObject("EventSystem").AddComponent<platform::EventSystem>();
    return rect;
}

platform::Image& MakeImage(platform::Transform& parent, const std::string& name, const char* sprite) {
    platform::RectTransform& rect = platform::CreateUiObject(name, &parent);
    auto& image = rect.gameObject().AddComponent<platform::Image>();
    image.SetSprite(SpriteLibrary::Instance().GetSprite(kUiAtlas, sprite));
    return image;
}

// A text filling its parent's rectangle, centred, showing a localised term.
platform::LocalizedText& MakeLabel(platform::Transform& parent, const std::string& term, int size) {
    platform::RectTransform& rect = platform::CreateUiObject("Label", &parent);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({-16, 0});
    auto& text = rect.gameObject().AddComponent<platform::Text>();
    text.fontSize = size;
    text.fontStyle = platform::Text::FontStyle::Bold;
    text.SetColor(Color::white());
    text.alignment = platform::TextAnchor::MiddleCenter;
    // The label lies over its parent, so it must not catch presses meant for the button below.
    text.raycastTarget = false;
    text.resizeTextForBestFit = true;
    // The text may shrink to half its size to fit: the button's 30 can go down to 15, the toast's
    // 22 to 11.
    text.resizeTextMinSize = size / 2;
    text.resizeTextMaxSize = size;
    auto& localized = rect.gameObject().AddComponent<platform::LocalizedText>();
    localized.SetTerm(term);
    return localized;
}

platform::RectTransform& MakeButton(platform::Transform& canvas, DemoBoard& board) {
    platform::Image& face = MakeImage(canvas, "NewDealButton", "btn_green");
    face.type = platform::Image::Type::Sliced;
    auto& button = face.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &face;
    button.pressedScale = 0.95f;
    // The listener holds the board by reference, so the board must still exist whenever the button
    // can be clicked.
    button.onClick.AddListener([&board] { board.DealNext(); });
    MakeLabel(face.transform(), "KEY_DEMO_NEW_DEAL", 30);
    return *face.rectTransform();
}

// Returns the rectangle for the board to place and hands back the toast component through view,
// which Build points at parts.toastView.
platform::RectTransform& MakeToast(platform::Transform& canvas, DemoToast*& view) {
    platform::Image& plate = MakeImage(canvas, "Toast", "panel_dark");
    plate.type = platform::Image::Type::Sliced;
    plate.pixelsPerUnitMultiplier = 2.0f;
    // Keeps the plate from taking taps aimed at cards behind it.
    plate.raycastTarget = false;
    auto& group = plate.gameObject().AddComponent<platform::CanvasGroup>();
    platform::LocalizedText& label = MakeLabel(plate.transform(), "", 22);
    view = &plate.gameObject().AddComponent<DemoToast>();
    view->Wire(group, label);
    return *plate.rectTransform();
}

}  // namespace

void DemoScene::Register(platform::Engine& engine, platform::audio::AudioDevice* audio) {
    // Set before the scene can be built, as the board's first deal needs the stage lists.
    Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
    engine.scenes().RegisterScene(std::string(kName), [audio](platform::Scene&) { Build(audio); });
}

void DemoScene::Build(platform::audio::AudioDevice* audio) {
    DemoBoard::Parts parts;
    parts.camera = &MakeCamera();
    parts.felt = &MakeFelt(*parts.camera);
    parts.audio = audio;

    // Created ahead of the widgets because MakeButton needs a board to bind its click to.
    DemoBoard& board = platform::CreateGameObject("Board").AddComponent<DemoBoard>();
    platform::RectTransform& canvas = MakeCanvas();
    platform::Image& logo = MakeImage(canvas, "Logo", "logo_title");
    logo.preserveAspect = true;
    logo.raycastTarget = false;
    parts.logo = logo.rectTransform();
    parts.toast = &MakeToast(canvas, parts.toastView);
    parts.button = &MakeButton(canvas, board);
    // Wire copies the struct, so a part filled in after this call would not reach the board.
    board.Wire(parts);
}

}  // namespace Lumo
