/*
 * Assembles the title scene from code and wires the pieces into TitleMgr, which drives them
 * afterwards. Build makes the camera and felt first, then the canvas, then one complete panel per
 * orientation from the same function with different layout numbers. Each panel appends its bar,
 * step text and version label to TitleMgr's lists, so index 0 is portrait and index 1 landscape in
 * all three. The card fan is composed from sprite layers whose measures are in card widths and are
 * scaled to canvas units. The consent panel is built after both title panels, so it draws above
 * them.
 */
#include "app/title/TitleScene.h"

#include <string>
#include <vector>

#include "app/title/Ctr_TermUi.h"
#include "app/title/TitleMgr.h"
#include "app/ui/CommonUiBuilder.h"
#include "app/ui/UiFactory.h"
#include "platform/core/Format.h"
#include "platform/input/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"

namespace {

using platform::RectTransform;
using platform::Vector2;

constexpr const char* kFelt = "Textures/Background/bg_felt_green";
constexpr const char* kFront = "Atlas/CardFront/card_front_classic";
constexpr const char* kBacks = "Atlas/CardBack/card_back";

// One card of the title's fan: its sprites as they lie on the card.
struct FanCard {
    // Every layer of a card is looked up in this one atlas.
    const char* atlas;
    std::vector<std::string> layers;
    // Offset from the fan's centre in canvas units, and the tilt about the z axis in degrees.
    float x, y, angle;
};

// A face sprite's pivot is the card's centre, so each layer is placed by its
// offset from the pivot, in card widths (a card is 1 unit wide).
void MakeCard(platform::Transform& parent, const FanCard& card, float width) {
    auto& sprites = platform::render::SpriteLibrary::Instance();
    // The card is 1.4 times as high as wide: a width of 170 gives a height of 238. Tilting this
    // root tilts all the layers with it.
    RectTransform& root = UiFactory::MakeRect(parent, "Card", {0.5f, 0.5f}, {width, width * 1.4f}, {card.x, card.y});
    root.SetLocalEulerAngles({0, 0, card.angle});
    // Layers become siblings in list order, so a later one draws over an earlier one; the blank
    // face has to come first.
    for (const std::string& name : card.layers) {
        auto sprite = sprites.GetSprite(card.atlas, name);
        // A sprite that is not found costs its own layer; the rest of the card is still built.
        if (!sprite) continue;
        // Size and offset are read before the sprite is moved into the image below. With a width
        // of 170, a sprite 0.5 wide at offset 0.2 becomes 85 units wide, 34 to the right of the
        // centre.
        const Vector2 size = sprite->size();
        const Vector2 offset = sprite->CenterOffset();
        RectTransform& layer = UiFactory::MakeRect(root, name, {0.5f, 0.5f}, {size.x * width, size.y * width},
                                                   {offset.x * width, offset.y * width});
        auto& image = layer.gameObject().AddComponent<platform::Image>();
        image.SetSprite(std::move(sprite));
        image.raycastTarget = false;
    }
}

// The classic face of a card: blank face, corner rank, small suit, large rank.
std::vector<std::string> Face(const char* colour, const char* suit, int rank) {
    // Ranks count from 1 but the sprite numbers from 0, so rank 13 asks for number 12 and rank 1
    // for 0. The rank sprites go by colour, the small suit by suit name.
    return {"card_bg", platform::Format("card_{0}_num{1:00}", colour, rank - 1), platform::Format("card_{0}_s", suit),
            platform::Format("card_{0}_L_num{1:00}", colour, rank - 1)};
}

// Lays five cards left to right, each overlapping the one before. For a width of 170 the step is
// 105.4, so the outer centres lie 210.8 from the middle. The outer cards drop by 18 and the centre
// one rises by 8, which with the mirrored angles gives the arc.
void MakeFan(platform::Transform& parent, Vector2 anchor, float width) {
    RectTransform& fan = UiFactory::MakeRect(parent, "CardFan", anchor, {width * 4, width * 2});
    const float step = width * 0.62f;
    const FanCard cards[] = {
        {kBacks, {"card_back_classic_blue"}, -2 * step, -18, 22},
        {kFront, Face("black", "spade", 13), -step, 0, 11},
        {kFront, {"card_wild"}, 0, 8, 0},
        {kFront, Face("red", "heart", 1), step, 0, -11},
        {kBacks, {"card_back_classic_red"}, 2 * step, -18, -22},
    };
    for (const FanCard& card : cards) MakeCard(fan, card, width);
}

// Everything that differs between the two orientations. Anchors are fractions of the panel, widths
// and sizes are canvas units, and barAnchor places both the bar and the step text above it.
struct PanelLayout {
    Vector2 logoAnchor, logoSize;
    Vector2 fanAnchor;
    float cardWidth;
    Vector2 barAnchor;
    float barWidth;
};

platform::GameObject& MakePanel(RectTransform& canvas, const char* name, const PanelLayout& layout, TitleMgr& title) {
    RectTransform& panel = UiFactory::MakeStretch(canvas, name);
    platform::Image& logo = UiFactory::MakeImage(panel, "Logo", "logo_title", layout.logoSize);
    logo.preserveAspect = true;
    logo.raycastTarget = false;
    // Equal minimum and maximum anchors make a point, so the logo keeps its given size instead of
    // stretching with the panel.
    logo.rectTransform()->SetAnchors(layout.logoAnchor, layout.logoAnchor);
    logo.rectTransform()->SetAnchoredPosition({0, 0});
    MakeFan(panel, layout.fanAnchor, layout.cardWidth);

    platform::Slider& bar = UiFactory::MakeProgressBar(panel, "SliderProgress", {layout.barWidth, 36}, {0, 0});
    bar.GetComponent<RectTransform>()->SetAnchors(layout.barAnchor, layout.barAnchor);
    bar.GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
    title.List_SliderProgress.push_back(&bar);

    platform::Text& step = UiFactory::MakeText(panel, "lblProgress", "", 30, UiFactory::LightText(),
                                               {layout.barWidth + 80, 50});
    step.rectTransform()->SetAnchors(layout.barAnchor, layout.barAnchor);
    // Shares the bar's anchor. The text, 50 high, starts 27 above that point and the bar ends at
    // 18, which leaves a gap of 9.
    step.rectTransform()->SetAnchoredPosition({0, 52});
    title.List_lblProgress.push_back(&step);

    platform::Text& version = UiFactory::MakeText(panel, "lblVersion", "", 22, {1, 1, 1, 0.7f}, {180, 36});
    version.alignment = platform::TextAnchor::LowerRight;
    version.rectTransform()->SetAnchors({1, 0}, {1, 0});
    // Offset from the bottom right corner to the label's centre: 180 wide at -106 leaves a margin
    // of 16 on the right.
    version.rectTransform()->SetAnchoredPosition({-106, 30});
    title.List_lblVersion.push_back(&version);
    return panel.gameObject();
}

void MakeBackground() {
    platform::GameObject& eye = platform::CreateGameObject("Main Camera");
    eye.transform().SetPosition({0, 0, -10});
    auto& camera = eye.AddComponent<platform::Camera>();
    camera.SetOrthographicSize(6.4f);
    camera.backgroundColor = {0.09f, 0.33f, 0.19f, 1};
    platform::GameObject& felt = platform::CreateGameObject("Felt", &eye.transform());
    // Undoes the camera's -10, so the felt lies at world z 0, in front of the camera, and moves
    // along with it.
    felt.transform().SetLocalPosition({0, 0, 10});
    auto& renderer = felt.AddComponent<platform::SpriteRenderer>();
    renderer.SetSprite(platform::render::SpriteLibrary::Instance().GetTextureSprite(kFelt));
    renderer.drawMode = platform::SpriteRenderer::DrawMode::Tiled;
    renderer.size = {40, 40};
    renderer.sortingOrder = -1000;
}

}  // namespace

TitleScene::Parts TitleScene::Build() {
    MakeBackground();
    RectTransform& canvas = UiFactory::MakeCanvas("TitleCanvas", 0);
    TitleMgr& title = platform::CreateGameObject("TitleMgr").AddComponent<TitleMgr>();

    const PanelLayout portrait{{0.5f, 0.76f}, {640, 236}, {0.5f, 0.45f}, 170, {0.5f, 0.12f}, 560};
    const PanelLayout landscape{{0.3f, 0.6f}, {600, 221}, {0.72f, 0.58f}, 150, {0.5f, 0.14f}, 720};
    title.Obj_PanTitle = &MakePanel(canvas, "Pan_Title", portrait, title);
    title.Obj_PanTitleLandscape = &MakePanel(canvas, "Pan_TitleLandscape", landscape, title);
    // Matches TitleMgr's initial curOrientation, which is Portrait.
    title.Obj_PanTitleLandscape->SetActive(false);

    Parts parts;
    parts.title = &title;
    parts.terms = &BuildTermPanel(canvas);
    title.Obj_CtrTermUi = &parts.terms->gameObject();
    CommonUiBuilder::Build();
    return parts;
}
