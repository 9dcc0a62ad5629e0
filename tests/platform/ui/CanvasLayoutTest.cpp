/*
 * Checks how rectangles on a canvas turn into screen corners, and how that result follows changes
 * of screen size, parent and safe area. The scaler is tested alone as a plain function of the
 * screen size; the other tests build small trees through the fixture and compare world corners or
 * centres in pixels. The screen is static state, so a test that resizes it must then run a canvas
 * update or a frame before it reads corners. The waiting count is shared by all rectangles as
 * well, so it is compared with a starting value.
 */
#include "UiFixture.h"

#include "platform/scene/ObjectMap.h"
#include "platform/ui/SafeArea.h"

namespace uitest {
namespace {

// Corner 0 is the bottom left and corner 2 the top right; for an upright rectangle these two
// settle all four.
void ExpectCorners(const RectTransform& rect, Vector2 bottomLeft, Vector2 topRight) {
    Vector3 c[4];
    rect.GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, bottomLeft.x, 0.01f);
    EXPECT_NEAR(c[0].y, bottomLeft.y, 0.01f);
    EXPECT_NEAR(c[2].x, topRight.x, 0.01f);
    EXPECT_NEAR(c[2].y, topRight.y, 0.01f);
}

// At a match of 0.5 the width and height ratios are blended by their logarithms, which gives the
// square root of their product. In landscape they are 1280/720 and 720/1280, so the product and
// the scale are 1, where a plain average would give about 1.17. Expand takes the smaller ratio and
// Shrink the larger.
TEST(CanvasScaler, ScaleFactorFollowsModeAndMatch) {
    CanvasScaler scaler;
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    struct Case { const char* name; Vector2 screen; CanvasScaler::ScreenMatchMode mode; float match; float scale; };
    using M = CanvasScaler::ScreenMatchMode;
    const Case cases[] = {
        {"reference screen", {720, 1280}, M::MatchWidthOrHeight, 0, 1},
        {"landscape, match width", {1280, 720}, M::MatchWidthOrHeight, 0, 1280.0f / 720},
        {"landscape, match height", {1280, 720}, M::MatchWidthOrHeight, 1, 720.0f / 1280},
        {"landscape, halfway: log blend", {1280, 720}, M::MatchWidthOrHeight, 0.5f, 1},
        {"twice the reference, halfway", {1440, 2560}, M::MatchWidthOrHeight, 0.5f, 2},
        {"tall phone, halfway", {1080, 2340}, M::MatchWidthOrHeight, 0.5f, std::sqrt(1.5f * 2340 / 1280)},
        {"landscape, expand", {1280, 720}, M::Expand, 0, 720.0f / 1280},
        {"landscape, shrink", {1280, 720}, M::Shrink, 0, 1280.0f / 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scaler.screenMatchMode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ComputeScaleFactor(c.screen), c.scale, 1e-4f);
    }
    // In this mode the screen has no say: the factor set by hand comes back as it is.
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({1280, 720}), 1.5f);
}

class CanvasLayoutTest : public UiFixture {};

TEST_F(CanvasLayoutTest, AnchoredWidgetsKeepTheirCornersInBothOrientations) {
    Canvas& canvas = MakeCanvas("Canvas");  // reference 720 x 1280, matching the width
    RectTransform& root = *canvas.rectTransform();

    RectTransform& corner = CreateUiObject("TopRight", &root);
    // Both anchors and the pivot lie at the top right, so the anchored position places that
    // corner: (720 - 20, 1280 - 20) is (700, 1260), and the size reaches back from there to (600,
    // 1210).
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetPivot({1, 1});
    corner.SetSizeDelta({100, 50});
    corner.SetAnchoredPosition({-20, -20});

    RectTransform& panel = CreateUiObject("Stretch", &root);
    // With the anchors spread over the whole parent the offsets are insets, so the size follows
    // the canvas instead of being fixed.
    panel.SetAnchors({0, 0}, {1, 1});
    panel.SetOffsetMin({10, 30});
    panel.SetOffsetMax({-10, -30});

    RectTransform& inner = CreateUiObject("BottomOfPanel", &panel);
    // Hangs from the middle of the panel's bottom edge, not the canvas's: x is 360 and y is 30 + 5
    // = 35, with 100 units to each side.
    inner.SetAnchors({0.5f, 0}, {0.5f, 0});
    inner.SetPivot({0.5f, 0});
    inner.SetSizeDelta({200, 40});
    inner.SetAnchoredPosition({0, 5});

    // Portrait at the reference size: one unit per pixel.
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1);
    EXPECT_EQ(root.rect().width, 720);
    ExpectCorners(corner, {600, 1210}, {700, 1260});
    ExpectCorners(panel, {10, 30}, {710, 1250});
    ExpectCorners(inner, {260, 35}, {460, 75});

    // Landscape: the width match scales by 1280 / 720 and the canvas is 720 x 405 units.
    Screen::SetSize(1280, 720);
    // No frame runs here, so the new size reaches the canvas and its children only through this
    // call.
    Canvas::ForceUpdateCanvases();
    const float s = 1280.0f / 720;
    EXPECT_NEAR(canvas.scaleFactor(), s, 1e-5f);
    EXPECT_NEAR(root.rect().height, 720 / s, 1e-3f);
    // The insets are canvas units and grow with the scale: the left edge is 20 + 100 = 120 units
    // from the right side, the bottom edge 20 + 50 = 70 units from the top.
    ExpectCorners(corner, {1280 - 120 * s, 720 - 70 * s}, {1280 - 20 * s, 720 - 20 * s});
    ExpectCorners(panel, {10 * s, 30 * s}, {1280 - 10 * s, 720 - 30 * s});
    ExpectCorners(inner, {640 - 100 * s, 35 * s}, {640 + 100 * s, 75 * s});
    EXPECT_EQ(corner.anchoredPosition(), (Vector2{-20, -20})) << "anchored positions stay as set";

    // Going back must give the first corners again, so nothing may build up over a change of
    // orientation.
    Screen::SetSize(720, 1280);
    Canvas::ForceUpdateCanvases();
    ExpectCorners(corner, {600, 1210}, {700, 1260});
}

TEST_F(CanvasLayoutTest, LocalMovesAndReparentingKeepPositionAndAnchorsInStep) {
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& root = *canvas.rectTransform();
    RectTransform& left = CreateUiObject("Left", &root);
    // Covers x from 0 to 200 and y from 540 to 740, so its centre is (100, 640) while its pivot is
    // on the left screen edge.
    left.SetAnchors({0, 0.5f}, {0, 0.5f});
    left.SetPivot({0, 0.5f});
    left.SetSizeDelta({200, 200});

    // A child made under a rectangle whose pivot is not its centre sits at its parent's centre.
    RectTransform& child = CreateUiObject("Child", &left);
    child.SetSizeDelta({20, 20});
    EXPECT_EQ(ScreenCentre(child), (Vector2{100, 640}));

    // Moving the local position (as a tween does) moves the anchored position too.
    child.SetLocalPosition(child.localPosition() + Vector3{30, 0, 0});
    EXPECT_EQ(child.anchoredPosition(), (Vector2{30, 0}));

    // Kept world pose, or kept anchored position.
    RectTransform& right = CreateUiObject("Right", &root);
    right.SetAnchors({1, 0.5f}, {1, 0.5f});
    right.SetPivot({1, 0.5f});
    right.SetSizeDelta({200, 200});
    // Keeps the centre at x = 130. The new parent spans 520 to 720 with its centre at 620, so the
    // anchored position has to become 130 - 620 = -490.
    child.SetParent(&right, true);
    EXPECT_EQ(ScreenCentre(child), (Vector2{130, 640}));
    // Keeps the -490 instead, which now counts from the left parent's centre and puts the child
    // off screen at x = -390. The move back to the right parent brings it to 130 again.
    child.SetParent(&left, false);
    EXPECT_EQ(child.anchoredPosition(), (Vector2{-490, 0}));
    child.SetParent(&right, false);
    EXPECT_EQ(child.anchoredPosition(), (Vector2{-490, 0}));
    EXPECT_EQ(ScreenCentre(child), (Vector2{620 - 490, 640}));
}

TEST_F(CanvasLayoutTest, CopiesKeepAnchoredPositionAndPointAtTheirOwnParts) {
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& root = *canvas.rectTransform();
    RectTransform& list = MakeRect(root, "List", {0, 0}, {400, 600});
    Button& row = MakeButton(list, "Row", {0, 250}, {400, 100});
    Image& icon = MakeImage(row.transform(), "Icon", {-150, 0}, {60, 60});
    // A reference from the row into its own subtree, which the copy has to turn towards the
    // matching part of its own.
    row.targetGraphic = &icon;

    RectTransform& other = MakeRect(root, "Other", {0, -300}, {500, 300});
    Button* copy = Instantiate(row, &other);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RectOf(*copy).anchoredPosition(), (Vector2{0, 250}));
    EXPECT_NE(copy->targetGraphic, &icon);
    // The icon is a direct child of the row, so the parent of the copied graphic must be the
    // copied row itself.
    EXPECT_EQ(&copy->targetGraphic->gameObject().transform().parent()->gameObject(), &copy->gameObject());
    EXPECT_TRUE(copy->onClick.empty()) << "a copy must not call the template's listeners";
}

// The canvases skip their sync walk while no rectangle waits to be brought
// in line, so the count of those waiting must follow every way one is made,
// brought in line or destroyed.
TEST_F(CanvasLayoutTest, RectanglesWaitingForLayoutAreCountedUntilInLineOrGone) {
    // The count is static and may already include other rectangles, so the checks below use
    // differences.
    const long base = RectTransform::unsyncedCount();
    RectTransform& loose = CreateUiObject("Loose", nullptr);  // a root: nothing to line up with yet
    RectTransform& other = CreateUiObject("Other", nullptr);
    EXPECT_EQ(RectTransform::unsyncedCount(), base + 2) << "made";
    GameObject& copy = Instantiate(loose.gameObject());
    EXPECT_EQ(RectTransform::unsyncedCount(), base + 2) << "copied: the copy waits, the original read for it is in line";
    // The second call finds the rectangle in line already and must not take it off the count
    // again; only "Other" is left waiting.
    static_cast<RectTransform&>(copy.transform()).Sync();
    static_cast<RectTransform&>(copy.transform()).Sync();
    EXPECT_EQ(RectTransform::unsyncedCount(), base + 1) << "brought in line, once";
    engine.DestroyImmediate(other.gameObject());
    EXPECT_EQ(RectTransform::unsyncedCount(), base) << "destroyed while waiting";
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& child = CreateUiObject("Child", nullptr);
    // The child adds one to the count when made without a parent, and joining the canvas must take
    // that one off at once, without a frame.
    child.SetParent(canvas.rectTransform());
    EXPECT_EQ(RectTransform::unsyncedCount(), base) << "lined up by its new parent";
    // This copy was taken off the count by its first sync, so destroying it must not lower the
    // count a second time.
    engine.DestroyImmediate(copy);
    EXPECT_EQ(RectTransform::unsyncedCount(), base) << "destroyed when in line";
}

TEST_F(CanvasLayoutTest, SafeAreaAnchorsFollowTheScreen) {
    Canvas& canvas = MakeCanvas("Canvas");
    // The area is given as x, y, width and height from the bottom left: 64 pixels are kept free
    // below and 96 above, so the top edge is at 1184.
    Screen::SetSafeArea({0, 64, 720, 1280 - 64 - 96});
    RectTransform& safe = CreateUiObject("Safe", canvas.rectTransform());
    safe.gameObject().AddComponent<SafeArea>();
    ExpectCorners(safe, {0, 64}, {720, 1280 - 96});

    Screen::SetSize(1280, 720);
    Screen::SetSafeArea({88, 0, 1280 - 176, 720});
    // The component is already in place, so it takes up the new area during a frame; the right
    // edge becomes 88 + 1104 = 1192.
    Frame();
    ExpectCorners(safe, {88, 0}, {1280 - 88, 720});
}

}  // namespace
}  // namespace uitest
