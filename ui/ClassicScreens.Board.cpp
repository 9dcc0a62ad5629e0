// The widgets over the board: the skinned background (world sprites under the
// cards), the start banner, the combo row and the floating score texts.

#include <string>

#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "play/ComboSlot.h"
#include "ui/BoardBackdropFit.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_ComboIndicator.h"
#include "ui/Ctr_EarnScore.h"
#include "ui/Ctr_GameStartNotice.h"
#include "ui/Ctr_GameUiBG.h"
#include "ui/OrientationPlacement.h"
#include "ui/UiKit.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
namespace colors = uikit::colors;

namespace {

// Above the board's plain felt, below every card.
constexpr int kBackdropOrder = -20000;
// The felt is found by this name alone, so renaming the scene object would leave BuildBackground
// without one.
constexpr const char* kFeltName = "BoardBackground";

// Looks at root objects only, not their children, and returns the first one that has both the name
// and a SpriteRenderer. The result is null when there is none, and callers must allow for that.
platform::SpriteRenderer* FindFelt(platform::Scene& scene) {
    for (platform::GameObject* root : scene.GetRootGameObjects())
        if (root->name() == kFeltName)
            if (auto* renderer = root->GetComponent<platform::SpriteRenderer>()) return renderer;
    return nullptr;
}

// Creates one background layer, switched off. Whoever wants it seen must activate it, as
// BuildBackground does for the theme layer.
platform::SpriteRenderer& Backdrop(platform::Scene& scene, platform::Transform* parent, const char* name, int order,
                                   platform::SpriteRenderer::DrawMode mode) {
    platform::GameObject& object = scene.CreateGameObject(name, parent);
    // Depth follows the sorting order: kBackdropOrder gives z = -0.01 and the next order up gives
    // -0.02, so the two never disagree about which layer is in front.
    object.transform().SetLocalPosition({0, 0, -0.01f * static_cast<float>(order - kBackdropOrder + 1)});
    auto& renderer = object.AddComponent<platform::SpriteRenderer>();
    renderer.sortingOrder = order;
    renderer.drawMode = mode;
    object.SetActive(false);
    return renderer;
}

}  // namespace

Ctr_GameUiBG& ClassicScreens::BuildBackground(platform::Scene& scene) {
    using Mode = platform::SpriteRenderer::DrawMode;
    platform::SpriteRenderer* felt = FindFelt(scene);
    // Hanging under the felt makes the backdrop move with it. Without a felt there is no parent,
    // and BoardBackdropFit::Fit returns at once, so the layers keep the sizes they have.
    platform::GameObject& root = scene.CreateGameObject("GameUiBG", felt ? &felt->transform() : nullptr);
    auto& background = root.AddComponent<Ctr_GameUiBG>();
    auto& fit = root.AddComponent<BoardBackdropFit>();
    fit.felt = felt;

    platform::SpriteRenderer& tile = Backdrop(scene, &root.transform(), "Tile", kBackdropOrder, Mode::Tiled);
    platform::SpriteRenderer& picture = Backdrop(scene, &root.transform(), "Picture", kBackdropOrder, Mode::Simple);
    platform::SpriteRenderer& base = Backdrop(scene, &root.transform(), "WOS", kBackdropOrder, Mode::Sliced);
    base.SetSprite(platform::render::SpriteLibrary::Instance().GetSprite(uikit::kAtlas, "white"));
    platform::SpriteRenderer& theme = Backdrop(scene, &base.transform(), "Theme", kBackdropOrder + 1, Mode::Simple);
    theme.gameObject().SetActive(true);  // shows with its base

    background.List_imgBGTile.push_back(&tile);
    background.List_imgBGPicture.push_back(&picture);
    background.List_imgBGWOS.push_back(&base);
    background.List_imgBGWOSTheme.push_back(&theme);
    // The base belongs among the resized sprites: the theme is its child, and a scale on the base
    // would multiply into the covering scale that Fit sets on the theme.
    fit.sized = {&tile, &base};
    fit.covering = {&picture, &theme};
    return background;
}

// The component sits on the full-size root and only the banner inside is switched off, so the
// notice itself stays active while nothing shows.
Ctr_GameStartNotice& ClassicScreens::BuildStartNotice(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "GameStartNotice");
    auto& notice = root.gameObject().AddComponent<Ctr_GameStartNotice>();

    RectTransform& banner = uikit::Rect(root, "Notice", {0, 0.5f}, {1, 0.5f}, {0, 40}, {0, 150});
    uikit::Plain(banner, {0.04f, 0.07f, 0.10f, 0.86f});
    // Each rim is anchored and pivoted at the same edge, so its 4 units lie inside the banner
    // rather than straddling its border.
    uikit::Plain(uikit::Rect(banner, "RimTop", {0, 1}, {1, 1}, {0, 0}, {0, 4}, {0.5f, 1}), colors::kGold);
    uikit::Plain(uikit::Rect(banner, "RimBottom", {0, 0}, {1, 0}, {0, 0}, {0, 4}, {0.5f, 0}), colors::kGold);
    notice.Obj_Notice = &banner.gameObject();

    // The captions fill the same rectangle and are left on here, so only one may be shown at a
    // time or they would overlap. Returning the LocalizedText lets the level, hard-level and daily
    // captions be kept both as text and as an object to switch.
    auto caption = [&](const char* name, const char* term, Color color) -> platform::LocalizedText& {
        RectTransform& rect = uikit::Fill(banner, name, 12);
        return uikit::Term(rect, term, 52, color, TextAnchor::MiddleCenter, true);
    };
    notice.Obj_Tutorial = &caption("Tutorial", "KEY_NOTICE_TUTORIAL", colors::kGold).gameObject();
    notice.LZP_Level = &caption("Level", "KEY_NOTICE_LEVEL", colors::kGold);
    notice.Obj_LevelChallenge = &notice.LZP_Level->gameObject();
    notice.LZP_HardLevel = &caption("HardLevel", "KEY_NOTICE_HARD_LEVEL", {1.0f, 0.45f, 0.40f, 1});
    notice.Obj_HardLevelChallenge = &notice.LZP_HardLevel->gameObject();
    notice.LZP_Day = &caption("Daily", "KEY_NOTICE_DAILY", colors::kGold);
    notice.Obj_DailyChallenge = &notice.LZP_Day->gameObject();
    notice.Obj_WinningDeal = &caption("Winning", "KEY_NOTICE_WINNING", colors::kGold).gameObject();
    notice.Obj_Battle = &caption("Battle", "KEY_NOTICE_BATTLE", {1.0f, 0.55f, 0.45f, 1}).gameObject();
    banner.gameObject().SetActive(false);
    return notice;
}

Ctr_ComboIndicator& ClassicScreens::BuildComboIndicator(platform::Transform& canvas) {
    RectTransform& row = uikit::Rect(canvas, "ComboIndicator", {0.5f, 1}, {0.5f, 1}, {0, -190}, {560, 70}, {0.5f, 1});
    auto& placement = row.gameObject().AddComponent<OrientationPlacement>();
    // Repeats the position given to the row above; the two have to be changed together.
    placement.portraitPosition = {0, -190};
    // Under the top bar in both orientations: beside the time and score it
    // would crowd them on a 4:3 window once a combo needs seven cells.
    placement.landscapePosition = {0, -104};
    auto& layout = row.gameObject().AddComponent<platform::HorizontalLayoutGroup>();
    layout.childAlignment = TextAnchor::MiddleCenter;
    layout.spacing = 8;
    // The layout only places the cells and leaves their 44x60 size alone. Seven cells with gaps of
    // 8 take 7 * 44 + 6 * 8 = 356 of the row's 560 units; ten take 512, and eleven would run over
    // at 564.
    layout.childControlWidth = layout.childControlHeight = false;
    layout.childForceExpandWidth = layout.childForceExpandHeight = false;
    auto& indicator = row.gameObject().AddComponent<Ctr_ComboIndicator>();

    // The cell template: a dark card outline with a red and a blue fill.
    RectTransform& cell = uikit::Rect(canvas, "ComboSlotTemplate", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {44, 60});
    uikit::Sprite(cell, "panel_dark", true);
    auto& slot = cell.gameObject().AddComponent<ComboSlot>();
    // The fills fade in to white, so their colour comes from the sprites.
    slot.Img_Red = &uikit::Sprite(uikit::Fill(cell, "Red", 4), "btn_red", true);
    slot.Img_Blue = &uikit::Sprite(uikit::Fill(cell, "Blue", 4), "btn_blue", true);
    // Both fills start off, so a cell begins as an empty outline.
    slot.Img_Red->gameObject().SetActive(false);
    slot.Img_Blue->gameObject().SetActive(false);
    cell.gameObject().SetActive(false);
    // The indicator keeps a pointer to the template, which therefore has to outlive it.
    indicator.slotTemplate = &cell.gameObject();
    row.gameObject().SetActive(false);
    return indicator;
}
