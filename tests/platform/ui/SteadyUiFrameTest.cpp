// A frame of a scene with sprites and canvases, in its steady state,
// allocates nothing: the event system's refresh, raycast and hover, the world
// draw pass with sorting groups, and the canvases' walk with masks, canvas
// groups and a canvas that sorts on its own, while tweens keep sprites and
// widgets moving. Counted by replacing the global allocator, which the
// sanitizer builds own, so there the test is skipped.

#include <cstdio>
#include <string>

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
#include "platform/ui/Text.h"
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

// A clock that shows hundredths: a new value every frame, written without
// the heap (a short text stays inside the string).
class HundredthsClock : public Component {
public:
    void Update() override {
        hundredths = (hundredths + 167) % 6000;
        char value[8];
        std::snprintf(value, sizeof value, "%02d.%02d", hundredths / 100, hundredths % 100);
        label->SetText(value);
    }
    Text* label = nullptr;
    int hundredths = 0;
};

// Texts drawn every frame allocate nothing once laid out and drawn: labels
// that stay as they are, a wrapped two-line one, and a best-fit clock whose
// value changes every frame, drawn a character at a time from pictures of
// its characters made once.
TEST_F(SteadyUiFrame, TextsAndAClockThatChangesEveryFrameAllocateNothing) {
    render::NullRenderer renderer(540, 960);
    DrawPass::Install(engine, renderer);
    Canvas& hud = MakeCanvas("Hud", 0, {540, 960});
    for (int i = 0; i < 4; ++i) {
        RectTransform& rect = MakeRect(*hud.rectTransform(), "Label", {0, 300.0f - 60.0f * static_cast<float>(i)}, {300, 50});
        Text& label = rect.gameObject().AddComponent<Text>();
        label.SetText("Score " + std::to_string(1000 * i));
        label.fontSize = 28;
    }
    RectTransform& wrappedRect = MakeRect(*hud.rectTransform(), "Wrapped", {0, -100}, {160, 90});
    Text& wrapped = wrappedRect.gameObject().AddComponent<Text>();
    wrapped.SetText("Your opponent left the game.");
    wrapped.fontSize = 24;
    RectTransform& clockRect = MakeRect(*hud.rectTransform(), "Clock", {0, 400}, {130, 56});
    Text& clock = clockRect.gameObject().AddComponent<Text>();
    clock.fontSize = 36;
    clock.resizeTextForBestFit = true;
    clock.resizeTextMaxSize = 36;
    clock.resizeTextMinSize = 18;
    clock.drawCharactersApart = true;
    clockRect.gameObject().AddComponent<HundredthsClock>().label = &clock;

    Frames(120);  // warm up: every character of the clock drawn once
    ASSERT_GE(renderer.drawCallCount(), 4 + 2 + 5) << "the labels, the wrapped text's lines and the clock's characters";

    const long before = counting_allocator::allocations.load();
    Frames(120);
    EXPECT_EQ(counting_allocator::allocations.load() - before, 0);
}

}  // namespace
}  // namespace uitest

#endif
