// A frame of a scene with sprites and canvases, in its steady state,
// allocates nothing: the event system's refresh, raycast and hover, the world
// draw pass with sorting groups, and the canvases' walk with masks, canvas
// groups and a canvas that sorts on its own, while tweens keep sprites and
// widgets moving. Counted by replacing the global allocator, which the
// sanitizer builds own, so there the test is skipped.

#include "UiFixture.h"
#include "platform/input/Camera.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/SortingGroup.h"
#include "platform/ui/SpriteRenderer.h"
#include "tests/support/CountingAllocator.h"

#ifdef LUMO_ALLOCATOR_OWNED

TEST(SteadyUiFrame, AllocatesNothingPerFrame) { GTEST_SKIP() << "the sanitizer owns the allocator"; }

#else

namespace uitest {
namespace {

class SteadyUiFrame : public UiFixture {
protected:
    SteadyUiFrame() : UiFixture(540, 960) {}
};

std::shared_ptr<const render::Sprite> Picture(const std::string& name) {
    auto sprite = std::make_shared<render::Sprite>();
    sprite->name = name;
    sprite->rect = {0, 0, 60, 84};
    sprite->pixelsPerUnit = 100;
    return sprite;
}

TEST_F(SteadyUiFrame, AllocatesNothingPerFrame) {
    render::NullRenderer renderer(540, 960);
    DrawPass::Install(engine, renderer);
    GameObject& eye = CreateGameObject("Main Camera");
    eye.AddComponent<Camera>().SetOrthographicSize(4.8f);
    eye.transform().SetPosition({0, 0, -10});

    // Piles of cards under sorting groups, every card swaying.
    const auto picture = Picture("card");
    for (int pile = 0; pile < 4; ++pile) {
        GameObject& group = CreateGameObject("Pile");
        group.AddComponent<SortingGroup>().sortingOrder = pile;
        group.transform().SetPosition({-2.0f + static_cast<float>(pile), 0, 0});
        for (int i = 0; i < 8; ++i) {
            GameObject& card = CreateGameObject("Card");
            card.transform().SetParent(&group.transform(), false);
            card.transform().SetLocalPosition({0, -0.2f * static_cast<float>(i), 0});
            auto& sprite = card.AddComponent<SpriteRenderer>();
            sprite.SetSprite(picture);
            sprite.sortingOrder = i;
            tween::LocalRotate(card.transform(), {0, 0, 10}, 0.3f + 0.05f * static_cast<float>(i))
                .SetLoops(-1, tween::LoopType::Yoyo);
        }
    }

    // A HUD with a masked list and a faded panel, and a popup canvas of its
    // own nested in it.
    Canvas& hud = MakeCanvas("Hud", 0, {540, 960});
    RectTransform& view = MakeRect(*hud.rectTransform(), "View", {0, 0}, {300, 300});
    view.gameObject().AddComponent<RectMask2D>();
    for (int i = 0; i < 6; ++i) MakeButton(view, "Row", {0, 120.0f - 60.0f * static_cast<float>(i)}, {280, 50});
    RectTransform& panel = MakeRect(*hud.rectTransform(), "Panel", {0, -380}, {500, 120});
    panel.gameObject().AddComponent<CanvasGroup>().alpha = 0.8f;
    Image& badge = MakeImage(panel, "Badge", {-200, 0}, {60, 60});
    tween::LocalMoveX(badge.transform(), 0, 0.5f).SetLoops(-1, tween::LoopType::Yoyo);
    RectTransform& popupRect = MakeRect(*hud.rectTransform(), "Popup", {0, 300}, {400, 200});
    Canvas& popup = popupRect.gameObject().AddComponent<Canvas>();
    popup.overrideSorting = true;
    popup.sortingOrder = 5;
    MakeButton(popupRect, "Close", {150, 60}, {60, 60});

    // The pointer rests over a row: a hover held every frame.
    Input::InjectPointerMove({270, 480});
    Frames(60);  // warm up: every start done, every buffer at its size
    ASSERT_GT(renderer.drawCallCount(), 32) << "the cards and widgets are drawn";
    ASSERT_NE(events->Raycast({270, 480}), nullptr) << "the pointer is over a widget";

    const long before = counting_allocator::allocations.load();
    Frames(120);
    EXPECT_EQ(counting_allocator::allocations.load() - before, 0);
}

}  // namespace
}  // namespace uitest

#endif
