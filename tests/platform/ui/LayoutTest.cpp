/*
 * Checks where layout groups place their children and how large a fitter makes the group itself.
 * Each test builds a parent with a group and some children, calls Canvas::ForceUpdateCanvases to
 * run the layout at once without a frame, and compares rectangles given from the parent's top-left
 * corner. After a setting or a child's active state changes, the update has to be called again
 * before anything is read.
 */
#include "UiFixture.h"

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"

namespace uitest {
namespace {

class LayoutTest : public UiFixture {
protected:
    LayoutTest() : root(*MakeCanvas("Canvas").rectTransform()) {}
    // The child's rectangle relative to its parent's top-left corner, y down.
    static Rect Placed(const RectTransform& child) {
        // The cast needs the parent to be a RectTransform too, which holds for children made with
        // MakeRect.
        const auto& parent = static_cast<const RectTransform&>(*child.parent());
        Vector3 c[4], p[4];
        child.GetWorldCorners(c);
        parent.GetWorldCorners(p);
        // Corner 0 is bottom left, 1 top left and 2 top right. World y grows upwards, so the
        // child's top is subtracted from the parent's: a child 5 below the top edge gives y = 5.
        // Sizes come from world corners and match local ones only while nothing is scaled or
        // rotated.
        return {c[1].x - p[1].x, p[1].y - c[1].y, c[2].x - c[1].x, c[1].y - c[0].y};
    }
    RectTransform& root;
};

TEST_F(LayoutTest, VerticalGroupStacksAndTheFitterSizesIt) {
    RectTransform& list = MakeRect(root, "List", {0, 0}, {300, 10});
    auto& group = list.gameObject().AddComponent<VerticalLayoutGroup>();
    group.padding = {5, 5, 5, 5};
    group.spacing = 10;
    // The children keep their own heights of 50, 30 and 50, and the group only stacks them.
    group.childControlHeight = false;
    group.childForceExpandHeight = false;
    list.gameObject().AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    RectTransform& a = MakeRect(list, "a", {0, 0}, {100, 50});
    RectTransform& b = MakeRect(list, "b", {0, 0}, {100, 30});
    RectTransform& skipped = MakeRect(list, "skipped", {0, 0}, {100, 30});
    skipped.gameObject().AddComponent<LayoutElement>().ignoreLayout = true;
    RectTransform& hidden = MakeRect(list, "hidden", {0, 0}, {100, 30});
    hidden.gameObject().SetActive(false);
    RectTransform& c = MakeRect(list, "c", {0, 0}, {100, 50});
    Canvas::ForceUpdateCanvases();

    // 160 in all: "skipped" and "hidden" add neither height nor a gap, so three children have two
    // gaps.
    EXPECT_EQ(list.rect().height, 5 + 50 + 10 + 30 + 10 + 50 + 5);
    EXPECT_EQ(Placed(a), (Rect{5, 5, 290, 50})) << "width controlled and expanded";
    // y = 5 + 50 + 10 = 65, and "c" follows at 65 + 30 + 10 = 105. The width is 300 less 5 of
    // padding on each side.
    EXPECT_EQ(Placed(b), (Rect{5, 65, 290, 30}));
    EXPECT_EQ(Placed(c), (Rect{5, 105, 290, 50}));

    hidden.gameObject().SetActive(true);
    Canvas::ForceUpdateCanvases();
    // Once active, "hidden" takes its place between "b" and "c" and adds 30 plus one more gap,
    // which makes 200.
    EXPECT_EQ(list.rect().height, 5 + 50 + 10 + 30 + 10 + 30 + 10 + 50 + 5);
}

TEST_F(LayoutTest, HorizontalGroupSharesSpareRoomAndAligns) {
    RectTransform& row = MakeRect(root, "Row", {0, 0}, {400, 100});
    auto& group = row.gameObject().AddComponent<HorizontalLayoutGroup>();
    group.spacing = 20;
    group.childControlWidth = true;
    group.childForceExpandWidth = true;
    group.childControlHeight = false;
    group.childForceExpandHeight = false;
    group.childAlignment = TextAnchor::MiddleCenter;
    RectTransform& a = MakeRect(row, "a", {0, 0}, {10, 40});
    RectTransform& b = MakeRect(row, "b", {0, 0}, {10, 60});
    // With widths controlled by the group, the rectangles' own width of 10 plays no part; this
    // preferred width alone sets "b" apart from "a".
    b.gameObject().AddComponent<LayoutElement>().preferredWidth = 100;
    Canvas::ForceUpdateCanvases();
    // 380 of room: b prefers 100, both share the other 280 equally.
    EXPECT_EQ(Placed(a), (Rect{0, 30, 140, 40}));
    // x = 140 + 20 and width = 100 + 140. Heights are kept and centred in the row's 100: (100 -
    // 60) / 2 = 20 here, (100 - 40) / 2 = 30 for "a".
    EXPECT_EQ(Placed(b), (Rect{160, 20, 240, 60}));
}

TEST_F(LayoutTest, GridFillsRowsFromTheStartCorner) {
    RectTransform& grid = MakeRect(root, "Grid", {0, 0}, {400, 400});
    auto& layout = grid.gameObject().AddComponent<GridLayoutGroup>();
    layout.cellSize = {100, 80};
    layout.spacing = {10, 20};
    layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    layout.constraintCount = 3;
    std::vector<RectTransform*> cells;
    // The size of 1 x 1 is a throwaway: the grid gives every cell its cellSize.
    for (int i = 0; i < 5; ++i) cells.push_back(&MakeRect(grid, "cell" + std::to_string(i), {0, 0}, {1, 1}));
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Placed(*cells[0]), (Rect{0, 0, 100, 80}));
    EXPECT_EQ(Placed(*cells[2]), (Rect{220, 0, 100, 80}));
    // Cell 4 is in column 1 of row 1: x = 1 * (100 + 10), y = 1 * (80 + 20).
    EXPECT_EQ(Placed(*cells[4]), (Rect{110, 100, 100, 80}));
    EXPECT_EQ(layout.preferredSize(1), 80 * 2 + 20);

    layout.startCorner = GridLayoutGroup::Corner::UpperRight;
    Canvas::ForceUpdateCanvases();
    // The three columns take 320 of the 400 and stay at the left; only the filling order is
    // mirrored. So the first cell of a row goes to column 2, at x = 220 and not at 300.
    EXPECT_EQ(Placed(*cells[0]).x, 220);
    EXPECT_EQ(Placed(*cells[3]).x, 220);
}

}  // namespace
}  // namespace uitest
