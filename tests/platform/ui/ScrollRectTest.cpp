/*
 * Checks how a ScrollRect moves its content by position, drag, wheel and fling, and what stops it
 * at the edges. The fixture's content is 800 higher than its view, so its anchored y runs from 0
 * at the top to 800 at the bottom, while the normalized position runs the other way, from 1 to 0.
 * Tests move the pointer with Drag or with injected events, then run frames and read the content's
 * y. Frames count as a sixtieth of a second, so 20 pixels a frame is a speed of 1200 a second.
 */
#include "UiFixture.h"

#include <algorithm>
#include <vector>

#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"

namespace uitest {
namespace {

// A 400 x 400 view at the screen's centre over a 1200-high list anchored at its top.
class ScrollRectTest : public UiFixture {
protected:
    ScrollRectTest() {
        RectTransform& root = *MakeCanvas("Canvas").rectTransform();
        view = &MakeRect(root, "View", {0, 0}, {400, 400});
        // Most tests add no rows, so this image is what the pointer lands on when it drags or
        // turns the wheel over the view.
        view->gameObject().AddComponent<Image>();
        view->gameObject().AddComponent<RectMask2D>();
        scroll = &view->gameObject().AddComponent<ScrollRect>();
        content = &CreateUiObject("Content", view);
        // The top anchor and the top pivot together make the anchored y equal to the distance
        // scrolled.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1200});
        scroll->content = content;
        scroll->horizontal = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        // Keeps the vertical part of each reported position, so a test can tell that listeners
        // were called.
        scroll->onValueChanged.AddListener([this](Vector2 p) { changes.push_back(p.y); });
    }
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<float> changes;
};

TEST_F(ScrollRectTest, NormalizedPositionIsClampedToTheContent) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1) << "the top shows first";
    struct Case { const char* name; float set; float normalized; float contentY; };
    // The content's y is (1 - normalized) * 800, after the value has been clamped to 0..1: for
    // example, -2 becomes 0 and gives 800.
    const Case cases[] = {
        {"bottom", 0, 0, 800},
        {"middle", 0.5f, 0.5f, 400},
        {"past the top", 1.5f, 1, 0},
        {"past the bottom", -2, 0, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->SetVerticalNormalizedPosition(c.set);
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.normalized, 1e-4f);
        EXPECT_NEAR(content->anchoredPosition().y, c.contentY, 1e-3f);
    }
    EXPECT_EQ(content->anchoredPosition().x, 0);
    EXPECT_FALSE(changes.empty());
}

TEST_F(ScrollRectTest, DraggingAndTheWheelStopAtTheEdges) {
    // 2000 of travel is far more than the 800 there is to scroll.
    Drag({360, 640}, {360, 640 + 2000}, 40);
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);

    scroll->scrollSensitivity = 50;
    // The drag ended far above the view, and the wheel counts only with the pointer over it.
    Input::InjectPointerMove({360, 640});
    Input::InjectWheel({0, 1});  // away from the player: towards the top
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 750, 1e-3f);
    Input::InjectWheel({0, -3});
    Frame();
    // Three notches down would give 750 + 150 = 900; the edge cuts this to 800.
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3f);

    Input::InjectPointerMove({50, 50});  // outside the view: not its wheel
    // Turned upwards on purpose: from the bottom edge this would show as 750 if the view took it,
    // while a downward notch would be hidden by the clamp.
    Input::InjectWheel({0, 1});
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3f);
}

TEST_F(ScrollRectTest, UnsetSensitivityMovesOneRowANotch) {
    // Rows 100 high, 20 apart, as a vertical layout places them.
    for (int i = 0; i < 10; ++i) {
        RectTransform& row = CreateUiObject("Row", content);
        row.SetAnchors({0, 1}, {1, 1});
        row.SetPivot({0.5f, 1});
        row.SetSizeDelta({0, 100});
        // Tops lie 120 apart, the row's height plus the gap, and that is the step expected of one
        // notch.
        row.SetAnchoredPosition({0, -10 - 120.0f * i});
    }
    Input::InjectPointerMove({360, 640});
    Input::InjectWheel({0, -1});  // towards the player: the list moves up by a row
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 120, 1e-3f);
    Input::InjectWheel({0, -2});
    Frame();
    // Two notches in one frame count in full: 120 + 2 * 120.
    EXPECT_NEAR(content->anchoredPosition().y, 360, 1e-3f);

    // A list with one row steps by that row's height; with none, by a tenth of the view.
    for (int i = content->childCount() - 1; i > 0; --i) content->GetChild(i).gameObject().SetActive(false);
    scroll->SetVerticalNormalizedPosition(1);
    Input::InjectWheel({0, -1});
    Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 100, 1e-3f);
    content->GetChild(0).gameObject().SetActive(false);
    Input::InjectWheel({0, -1});
    Frame();
    // A tenth of the 400-high view is 40, added to the 100 already scrolled.
    EXPECT_NEAR(content->anchoredPosition().y, 140, 1e-3f);
}

TEST_F(ScrollRectTest, ElasticContentSpringsBackAfterRelease) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    Drag({360, 640}, {360, 640 - 300}, 30);  // pulls the top down, past the edge
    const float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    // Without resistance the content would follow the pointer to about -290, the 300 of the drag
    // less its first 10-pixel step.
    EXPECT_GT(pulled, -290) << "pulling past an edge meets resistance";
    Frames(90);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.02f);
}

TEST_F(ScrollRectTest, ShortContentStaysPut) {
    // 300 is less than the view's 400, so there is no range to scroll, and neither a set position
    // nor a drag may move the content.
    content->SetSizeDelta({0, 300});
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
    Drag({360, 640}, {360, 740}, 10);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
}

TEST_F(ScrollRectTest, AFlingGlidesOnSlowsDownAndStops) {
    Drag({360, 640}, {360, 740}, 5);  // 100 up in five frames, then let go
    const float released = content->anchoredPosition().y;
    EXPECT_GT(released, 50);
    std::vector<float> heights;
    for (int i = 0; i < 240; ++i) {
        Frame();
        heights.push_back(content->anchoredPosition().y);
    }
    EXPECT_GT(heights.front(), released) << "the list stopped dead on release";
    EXPECT_GT(heights.back(), released + 150) << "a fling of 1200 units a second glides well on";
    // Ending short of the bottom edge shows that the glide ran out by itself and was not stopped
    // by the clamp.
    EXPECT_LT(heights.back(), 800);
    // Compares each frame's step with the one before, which takes three heights, so it starts at
    // 2. Steps of zero pass, as the list is at rest by the end.
    for (size_t i = 2; i < heights.size(); ++i)  // slower every frame, never back
        EXPECT_LE(heights[i] - heights[i - 1], heights[i - 1] - heights[i - 2] + 1e-3f) << "frame " << i;
    // Exact equality on purpose: the speed must be cut to zero in the end, not just become too
    // small to see.
    EXPECT_EQ(heights[heights.size() - 1], heights[heights.size() - 2]) << "still moving after 4 s";
    EXPECT_EQ(scroll->velocity().y, 0);
}

TEST_F(ScrollRectTest, APressOrAStillPointerStopsTheGlide) {
    struct Case {
        const char* name;
        bool inertia;
        int holdFrames;      // the pointer held still before release
        bool pressAfter;     // pressed again right after release
    };
    const Case cases[] = {
        {"without inertia", false, 0, false},
        {"held still for half a second", true, 30, false},
        {"pressed again", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->SetVerticalNormalizedPosition(1);
        scroll->inertia = c.inertia;
        // Drag would release straight after its last move, so the press is driven by hand to leave
        // room for the hold.
        Input::InjectPointerDown({360, 640});
        Frame();
        for (int i = 1; i <= 5; ++i) {
            Input::InjectPointerMove({360, 640 + 20.0f * static_cast<float>(i)});
            Frame();
        }
        // Half a second without movement has to use up the speed gathered by the five moves, so
        // that the release starts no glide.
        Frames(c.holdFrames);
        Input::InjectPointerUp({360, 740});
        Frame();
        if (c.pressAfter) {
            Input::InjectPointerDown({360, 740});
            Frame();
        }
        // Measured after the release, and after the second press if there is one, so the drag's
        // own movement is not taken for a glide.
        const float stopped = content->anchoredPosition().y;
        Frames(30);
        EXPECT_NEAR(content->anchoredPosition().y, stopped, 1.0f);
        if (c.pressAfter) {
            // Lets go again, so that no case leaves the pointer held for one that follows.
            Input::InjectPointerUp({360, 740});
            Frame();
        }
    }
}

TEST_F(ScrollRectTest, AFlingIntoAnEdgeStopsThereOrSpringsBack) {
    for (auto type : {ScrollRect::MovementType::Clamped, ScrollRect::MovementType::Elastic}) {
        SCOPED_TRACE(static_cast<int>(type));
        scroll->movementType = type;
        scroll->SetVerticalNormalizedPosition(0.1f);  // 720: 80 short of the bottom edge
        // The drag covers at most 60 of the 80 left, so only the glide after release can reach the
        // edge.
        Drag({360, 640}, {360, 700}, 3);
        float highest = content->anchoredPosition().y;
        for (int i = 0; i < 180; ++i) {
            Frame();
            // The overshoot of an elastic list is gone by the last frame, so the peak has to be
            // followed frame by frame.
            highest = std::max(highest, content->anchoredPosition().y);
        }
        if (type == ScrollRect::MovementType::Clamped)
            EXPECT_NEAR(highest, 800, 1e-3f) << "a clamped list never passes its edge";
        else
            EXPECT_GT(highest, 801) << "an elastic list glides past its edge";
        // Both kinds end at rest on the edge; they differ only in the way there.
        EXPECT_NEAR(content->anchoredPosition().y, 800, 0.02f);
        EXPECT_EQ(scroll->velocity().y, 0);
    }
}

TEST_F(ScrollRectTest, MaskClipsHitsOutsideTheView) {
    // 100 above the middle of the content: 500 below its top, under the view.
    Button& row = MakeButton(*content, "row", {0, 100}, {400, 100});
    (void)row;
    // The row's middle is at y = 340 and the view ends at 440, so the tap is on the row's
    // rectangle but outside the mask.
    Tap({360, 640 - 300});
    EXPECT_TRUE(clicks.empty());
    scroll->SetVerticalNormalizedPosition(0.5f);  // 400 up: now in view
    // Scrolled up by 400, the row's middle is at 740, within the view's 440 to 840.
    Tap({360, 640 + 100});
    EXPECT_EQ(clicks, (std::vector<std::string>{"row"}));
}

}  // namespace
}  // namespace uitest
