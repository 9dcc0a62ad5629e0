/*
 * Feeds injected pointer input to canvases and checks which widget takes it: clicks, presses,
 * drags, hover and selection. The numbers assume a 720 x 1280 screen with y growing upwards, so a
 * widget placed at (0, 0) on a canvas has its middle at (360, 640). Buttons from MakeButton add
 * their name to clicks, a list that grows through a test until it is cleared, so later
 * expectations repeat the earlier entries. Where the timing of press and release matters, a test
 * injects the events itself and calls Frame after each for them to be handled.
 */
#include "UiFixture.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace uitest {
namespace {

class EventSystemTest : public UiFixture {
protected:
    // root is taken from canvas, so canvas has to stay declared before it: members are initialised
    // in the order of their declaration.
    EventSystemTest() : canvas(MakeCanvas("Canvas")), root(*canvas.rectTransform()) {}
    Canvas& canvas;
    RectTransform& root;
};

TEST_F(EventSystemTest, ClickGoesToTheTopMostButton) {
    MakeButton(root, "under", {0, 0}, {200, 200});
    MakeButton(root, "over", {50, 0}, {200, 200});  // later sibling: drawn on top
    Tap({360 + 100, 640});                            // both
    // x = 270 lies inside "under" (260 to 460) but left of "over", which starts at 310.
    Tap({360 - 90, 640});                             // only under
    EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));

    // A canvas with a higher sorting order wins even when made earlier.
    Canvas& lower = MakeCanvas("Lower", -5);
    // Three buttons now share the spot (360, 240), on canvases ordered -5, 5 and the fixture's own
    // between them. "middleCanvas" is made last, so creation order alone would let it win.
    MakeButton(*lower.rectTransform(), "lowerCanvas", {0, -400}, {200, 200});
    Canvas& upper = MakeCanvas("Upper", 5);
    MakeButton(*upper.rectTransform(), "upperCanvas", {0, -400}, {200, 200});
    MakeButton(root, "middleCanvas", {0, -400}, {200, 200});
    clicks.clear();
    Tap({360, 240});
    EXPECT_EQ(clicks, (std::vector<std::string>{"upperCanvas"}));
    // With the top canvas inactive the click falls to the next order down, not to the lowest
    // canvas.
    upper.gameObject().SetActive(false);
    Tap({360, 240});
    EXPECT_EQ(clicks, (std::vector<std::string>{"upperCanvas", "middleCanvas"}));
}

TEST_F(EventSystemTest, EqualCanvasOrdersGoByHierarchy) {
    Canvas& first = MakeCanvas("First", 3);
    MakeButton(*first.rectTransform(), "first", {0, 0}, {100, 100});
    Canvas& second = MakeCanvas("Second", 3);
    MakeButton(*second.rectTransform(), "second", {0, 0}, {100, 100});
    Tap({360, 640});
    // At equal order the later sibling is in front. Moving "second" to the first place puts it
    // behind, so the same tap now reaches "first".
    second.transform().SetAsFirstSibling();
    Tap({360, 640});
    EXPECT_EQ(clicks, (std::vector<std::string>{"second", "first"}));
}

TEST_F(EventSystemTest, BlockingGroupStopsClicksBehindIt) {
    MakeButton(root, "behind", {0, 0}, {300, 300});
    // The panel covers the whole screen and is a later sibling than "behind", so it lies over that
    // button everywhere.
    Image& panel = MakeImage(root, "Popup", {0, 0}, {720, 1280});
    auto& group = panel.gameObject().AddComponent<CanvasGroup>();
    MakeButton(panel.transform(), "popupButton", {0, 0}, {100, 100});

    group.interactable = false;  // still catches the pointer
    Tap({360, 640});
    // x = 480 is off the popup button (310 to 410) but still over "behind" (210 to 510), so this
    // tap shows that the panel itself blocks, not just its button.
    Tap({360 + 120, 640});
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(EventSystem::IsPointerOverUI());

    group.interactable = true;
    Tap({360, 640});
    EXPECT_EQ(clicks, (std::vector<std::string>{"popupButton"}));

    group.blocksRaycasts = false;  // the pointer passes through the whole group
    Tap({360, 640});
    EXPECT_EQ(clicks, (std::vector<std::string>{"popupButton", "behind"}));

    // A group above decides for everything below it, down to one that ignores its parents.
    group.blocksRaycasts = true;
    group.interactable = false;
    // Child 0 is the popup button. Its own group cuts it off from the panel's interactable =
    // false, so it can be clicked again while the panel's group stays disabled.
    auto& inner = panel.transform().GetChild(0).gameObject().AddComponent<CanvasGroup>();
    inner.ignoreParentGroups = true;
    Tap({360, 640});
    EXPECT_EQ(clicks, (std::vector<std::string>{"popupButton", "behind", "popupButton"}));
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    MakeButton(root, "a", {-200, 0}, {100, 100});
    MakeButton(root, "b", {200, 0}, {100, 100});
    Drag({160, 640}, {560, 640});  // press on a, release on b
    EXPECT_TRUE(clicks.empty());
    // The two halves of a click are tried apart: first a press on "a" released on empty screen,
    // then a press on empty screen released on "a". Neither may count, nor may they add up to one
    // click.
    Drag({160, 640}, {160, 900}, 2);
    Drag({160, 900}, {160, 640}, 2);  // press off every button, release on a
    EXPECT_TRUE(clicks.empty());

    Input::InjectPointerDown({160, 640});
    Frame();
    Input::InjectPointerMove({400, 400});  // away while held, no drag handler: still a click when back
    Frame();
    // The release is 5 pixels off the press point but inside "a" (110 to 210 across), so the same
    // button gets both ends.
    Input::InjectPointerUp({165, 645});
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
}

TEST_F(EventSystemTest, ChildrenOfAButtonAndDisabledButtons) {
    Button& button = MakeButton(root, "labelled", {0, 0}, {300, 100});
    // The label lies over the middle of the button, right where the tap lands, and has no click
    // handler of its own.
    RectTransform& label = MakeRect(button.transform(), "Label", {0, 0}, {280, 80});
    label.gameObject().AddComponent<Text>().SetText("OK");
    Tap({360, 640});
    EXPECT_EQ(clicks, (std::vector<std::string>{"labelled"})) << "a click on the label belongs to the button";

    button.SetInteractable(false);
    Tap({360, 640});
    // The count stays at the one click from before the button was disabled.
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(button.currentSelectionState(), Selectable::SelectionState::Disabled);
}

TEST_F(EventSystemTest, PointerOverUiOnlyOverRaycastTargets) {
    Image& shown = MakeImage(root, "Shown", {0, 0}, {100, 100});
    Image& decoration = MakeImage(root, "Decoration", {0, 300}, {100, 100});
    // Still drawn, but the pointer looks through it; the second case rests on this.
    decoration.raycastTarget = false;
    (void)shown;
    struct Case { const char* name; Vector2 p; bool over; };
    const Case cases[] = {
        {"on the image", {360, 640}, true},
        {"on the decoration", {360, 940}, false},
        {"on nothing", {100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::InjectPointerMove(c.p);
        Frame();
        EXPECT_EQ(EventSystem::IsPointerOverUI(), c.over);
    }
    shown.gameObject().SetActive(false);
    // The last case left the pointer at (100, 100), over nothing. It has to return to the image's
    // place, or the check would pass even if an inactive image still caught it.
    Input::InjectPointerMove({360, 640});
    Frame();
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
}

// What the game behind the canvases does: it takes a press the widgets did not.
class BoardBehind : public Component {
public:
    int presses = 0;
    void Update() override {
        // A quick tap has its press and its click in one frame, and that click hides the panel.
        // IsPointerOverUI must still answer for the press here, or the board would count a press
        // meant for the button.
        if (Input::GetMouseButtonDown(0) && !EventSystem::IsPointerOverUI()) ++presses;
    }
};

TEST_F(EventSystemTest, APressTheWidgetsTookNeverReachesTheBoardEvenWhenItsClickClosesThePanel) {
    auto& board = CreateGameObject("Board").AddComponent<BoardBehind>();
    Image& panel = MakeImage(root, "Popup", {0, 0}, {400, 400});
    Button& close = MakeButton(panel.transform(), "close", {0, 0}, {100, 100});
    // Hides the panel from within its own button's click, while the pointer is still over the
    // place it covered.
    close.onClick.AddListener([&panel] { panel.gameObject().SetActive(false); });
    struct Case {
        const char* name;
        bool quick;  // press and release in one frame, as a touchpad taps
        Vector2 at;
        int boardPresses;
    };
    // The panel spans 160 to 560 across and the button 310 to 410. So x = 510 hits the panel
    // alone, and x = 60 misses both and is the one press the board may count.
    const Case cases[] = {
        {"quick tap on the button", true, {360, 640}, 0},
        {"press, release a frame later", false, {360, 640}, 0},
        {"quick tap on the panel off the button", true, {360 + 150, 640}, 0},
        {"quick tap beside the panel", true, {60, 640}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have closed the panel, so each starts with it open and the count at
        // zero.
        panel.gameObject().SetActive(true);
        board.presses = 0;
        if (c.quick) {
            Tap(c.at);
        } else {
            Input::InjectPointerDown(c.at);
            Frame();
            Input::InjectPointerUp(c.at);
            Frame();
        }
        EXPECT_EQ(board.presses, c.boardPresses);
        Frame();  // the next frame has no press of its own
        // Now the panel may be gone and nothing covers the board, yet the old press must not be
        // counted late.
        EXPECT_EQ(board.presses, c.boardPresses);
    }
    // Only the first two cases hit the button; the tap on the bare panel adds no click.
    EXPECT_EQ(clicks, (std::vector<std::string>{"close", "close"}));
}

TEST_F(EventSystemTest, DragInAScrollViewTakesThePressFromTheButton) {
    RectTransform& view = MakeRect(root, "View", {0, 0}, {400, 400});
    auto& scroll = view.gameObject().AddComponent<ScrollRect>();
    view.gameObject().AddComponent<Image>();
    RectTransform& content = CreateUiObject("Content", &view);
    // Stretched across the view's top edge with a top pivot, so the content is as wide as the view
    // and its anchored y is simply the distance scrolled up, starting at 0.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 1200});
    scroll.content = &content;
    scroll.horizontal = false;
    scroll.movementType = ScrollRect::MovementType::Clamped;
    scroll.inertia = false;  // the distance of the drag alone, no glide after it
    // 150 below the content's top (600 above its middle): the view's top row.
    Button& row = MakeButton(content, "row", {0, 450}, {400, 100});
    // Makes sure the press will land on the row and not on the view behind it; otherwise the
    // missing click below would prove nothing.
    ASSERT_EQ(events->Raycast({360, 640 + 40}), &row.gameObject());

    // Starts on the row and moves 200 up in 10-pixel steps; the drag takes
    // over once the pointer has gone the threshold, from where it then is.
    Drag({360, 640 + 40}, {360, 640 + 240}, 20);
    EXPECT_TRUE(clicks.empty());
    // 200 of pointer travel less the first 10-pixel step, which is used up in passing the
    // threshold.
    EXPECT_NEAR(content.anchoredPosition().y, 190, 0.01f);

    // The row's middle has moved from y = 690 to 880, so the point is worked out afresh. That is
    // above the view's top edge at 840, but this view has no mask and the row can still be hit.
    Tap(ScreenCentre(RectOf(row)));
    EXPECT_EQ(clicks, (std::vector<std::string>{"row"}));
}

TEST_F(EventSystemTest, HeldButtonShowsItsPressedState) {
    Button& button = MakeButton(root, "b", {0, 0}, {100, 100});
    button.pressedScale = 0.9f;
    Image& image = *button.GetComponent<Image>();
    Input::InjectPointerDown({360, 640});
    // Ten frames at 60 a second are about 0.17 s, enough for the fade to end, so the tint can be
    // compared exactly.
    Frames(10);  // the tint fades over 0.1 s of real time
    EXPECT_EQ(button.currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(button.transform().localScale(), (Vector3{0.9f, 0.9f, 0.9f}));
    EXPECT_EQ(image.transitionTint(), button.colors.pressedColor);

    Input::InjectPointerUp({360, 640});
    Frames(10);
    EXPECT_EQ(button.transform().localScale(), Vector3::one());
    EXPECT_EQ(image.transitionTint(), button.colors.selectedColor) << "clicked: selected until a press elsewhere";
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
}

TEST_F(EventSystemTest, SelectionFollowsPressesAndClearsOffTheUi) {
    Button& button = MakeButton(root, "b", {0, 0}, {100, 100});
    Tap({360, 640});
    EXPECT_EQ(events->currentSelectedGameObject(), &button.gameObject());
    // The canvas has no widget at this corner, so the press lands on nothing and clears the
    // selection.
    Tap({50, 50});
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr) << "a tap on the board leaves nothing selected";
}

}  // namespace
}  // namespace uitest
