/*
 * Lays out a group's children one axis at a time. Totals sums up what the children need and
 * answers the group's own size queries, while SetLayout divides the group's current rectangle and
 * writes each child through SetChildAlongAxis. Widths have to be settled before heights are asked
 * for, because a flexible grid derives its row count from its width. Positions are measured from
 * the left or top edge and become anchored positions only in SetChildAlongAxis.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

float Component2(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetComponent(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
// Low bound first, so a low bound above the high one wins.
float ClampLowFirst(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float RectSize(const RectTransform& r, int axis) {
    const Rect rect = r.rect();
    return axis == 0 ? rect.width : rect.height;
}

}  // namespace

// The cast is unchecked: a layout group must sit on an object whose transform is a RectTransform.
RectTransform& LayoutGroup::rectTransform() const { return static_cast<RectTransform&>(transform()); }

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> children;
    const Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        auto* child = RectTransform::Of(&t.GetChild(i));
        if (child == nullptr || !child->gameObject().activeInHierarchy()) continue;
        bool ignored = false;
        for (LayoutElement* e : child->gameObject().GetComponents<LayoutElement>())
            ignored = ignored || (e->enabled() && e->ignoreLayout);
        if (!ignored) children.push_back(child);
    }
    return children;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalAlignment(childAlignment) : VerticalAlignment(childAlignment);
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    // A negative surplus makes centred content overflow on both sides. With a width of 300,
    // padding of 10 on each side and 100 of content, the surplus is 180, and an alignment of 0.5
    // starts the content at 10 + 90 = 100.
    const float surplus = RectSize(rectTransform(), axis) - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

// The size goes first because the position overload reads it back from sizeDelta. With both
// anchors on one point the parent's size adds nothing, so sizeDelta is the child's actual size.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    if (child.anchorMin() != Vector2{0, 1} || child.anchorMax() != Vector2{0, 1}) child.SetAnchors({0, 1}, {0, 1});
    Vector2 delta = child.sizeDelta();
    SetComponent(delta, axis, size);
    child.SetSizeDelta(delta);
    SetChildAlongAxis(child, axis, pos);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    if (child.anchorMin() != Vector2{0, 1} || child.anchorMax() != Vector2{0, 1}) child.SetAnchors({0, 1}, {0, 1});
    const float size = Component2(child.sizeDelta(), axis);
    const float pivot = Component2(child.pivot(), axis);
    Vector2 ap = child.anchoredPosition();
    // Places the pivot, with y growing upwards from the top edge, hence the negation. For pos 10,
    // size 40 and pivot 0.5, x becomes 10 + 20 = 30 and y becomes -10 - 20 = -30.
    SetComponent(ap, axis, axis == 0 ? pos + size * pivot : -pos - size * (1 - pivot));
    child.SetAnchoredPosition(ap);
}

// ---- rows and columns ----

LayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    Sizes s;
    if (control) {
        s.min = LayoutUtility::GetMinSize(child, axis);
        s.preferred = LayoutUtility::GetPreferredSize(child, axis);
        s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    } else {
        // An uncontrolled child reports its present size as both minimum and preferred, so its
        // slot is never squeezed below that size.
        s.min = s.preferred = Component2(child.sizeDelta(), axis);
        s.flexible = 0;
    }
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

LayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::Totals(int axis) const {
    const float padded = axis == 0 ? padding.horizontal() : padding.vertical();
    const bool across = vertical_ != (axis == 1);  // the axis the children are not lined up on
    Sizes total{padded, padded, 0};
    const auto children = rectChildren();
    for (const RectTransform* child : children) {
        const Sizes s = ChildSizes(*child, axis);
        if (across) {
            total.min = std::max(s.min + padded, total.min);
            total.preferred = std::max(s.preferred + padded, total.preferred);
            total.flexible = std::max(s.flexible, total.flexible);
        } else {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        }
    }
    // The last child has no gap after it. Three children preferring 50, with spacing 10 and
    // padding 5 + 5, give 10 + 3 * 60 - 10 = 180.
    if (!across && !children.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    const float size = RectSize(rectTransform(), axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float alignment = AlignmentOnAxis(axis);
    const bool across = vertical_ != (axis == 1);
    const float padded = axis == 0 ? padding.horizontal() : padding.vertical();
    const auto children = rectChildren();

    if (across) {
        const float inner = size - padded;
        for (RectTransform* child : children) {
            const Sizes s = ChildSizes(*child, axis);
            // A flexible child may fill the inner space, others stop at their preferred size, and
            // the minimum beats both. With 180 inside, a child of minimum 50 and preferred 100
            // gets 100, or 180 if flexible; a minimum of 190 gives 190.
            const float required = ClampLowFirst(inner, s.min, s.flexible > 0 ? size : s.preferred);
            const float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                const float inCell = (required - Component2(child->sizeDelta(), axis)) * alignment;
                SetChildAlongAxis(*child, axis, start + inCell);
            }
        }
        return;
    }

    const Sizes total = Totals(axis);
    float pos = axis == 0 ? padding.left : padding.top;
    float perFlexible = 0;
    const float surplus = size - total.preferred;
    if (surplus > 0) {
        // Leftover space goes to the flexible children by weight or, without any, shifts the whole
        // line by its alignment. StartOffset adds the padding itself, so it is taken off here. A
        // size of 300 against 180 preferred, with weights totalling 3, makes perFlexible 40.
        if (total.flexible == 0) pos = StartOffset(axis, total.preferred - padded);
        else perFlexible = surplus / total.flexible;
    }
    float minToPreferred = 0;
    // The test avoids a division by zero. Totals of 100 and 200 in a size of 150 give 0.5, so each
    // child stands halfway between its minimum and preferred size; below the minimum total the
    // fraction stays 0 and the line overflows.
    if (total.min != total.preferred)
        minToPreferred = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    for (RectTransform* child : children) {
        const Sizes s = ChildSizes(*child, axis);
        const float childSize = Lerp(s.min, s.preferred, minToPreferred) + s.flexible * perFlexible;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            const float inCell = (childSize - Component2(child->sizeDelta(), axis)) * alignment;
            SetChildAlongAxis(*child, axis, pos + inCell);
        }
        pos += childSize + spacing;
    }
}

// ---- grid ----

void GridLayoutGroup::CellCounts(int n, int& columns, int& rows) const {
    const int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        columns = count;
        // Rounds up, so 7 children in 3 columns take 3 rows. The 0.001 keeps a quotient that float
        // error left just above a whole number from adding an empty row.
        rows = static_cast<int>(std::ceil(n / static_cast<float>(columns) - 0.001f));
        return;
    }
    if (constraint == Constraint::FixedRowCount) {
        rows = count;
        columns = static_cast<int>(std::ceil(n / static_cast<float>(rows) - 0.001f));
        return;
    }
    const Rect r = rectTransform().rect();
    // One gap is added to the space because the last cell needs none after it: 320 with cells of
    // 100 and gaps of 10 holds 330 / 110 = 3. Cells that take no space fit without limit, and
    // SetLayout clamps that INT_MAX to the children present.
    auto fit = [](float space, float cell, float gap) {
        if (cell + gap <= 0) return INT_MAX;
        return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
    };
    columns = fit(r.width - padding.horizontal(), cellSize.x, spacing.x);
    rows = fit(r.height - padding.vertical(), cellSize.y, spacing.y);
}

LayoutGroup::Sizes GridLayoutGroup::Totals(int axis) const {
    const int n = static_cast<int>(rectChildren().size());
    const int count = std::max(1, constraintCount);
    Sizes s;
    if (axis == 0) {
        int minColumns = 1, preferredColumns = 1;
        if (constraint == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = count;
        } else if (constraint == Constraint::FixedRowCount) {
            minColumns = preferredColumns = static_cast<int>(std::ceil(n / static_cast<float>(count) - 0.001f));
        } else {
            // Prefers a roughly square grid: 10 children ask for 4 columns.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        s.min = padding.horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x;
        s.preferred = padding.horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x;
    } else {
        int rows = 1;
        if (constraint == Constraint::FixedColumnCount) {
            rows = static_cast<int>(std::ceil(n / static_cast<float>(count) - 0.001f));
        } else if (constraint == Constraint::FixedRowCount) {
            rows = count;
        } else {
            // Reads the width the rectangle has now, so the width must be set before this height
            // is used. At 250 wide, cells of 100 without gaps or padding make 2 columns, and 5
            // children need 3 rows.
            const float width = rectTransform().rect().width;
            const int columns = std::max(
                1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                               (cellSize.x + spacing.x))));
            rows = static_cast<int>(std::ceil(n / static_cast<float>(columns)));
        }
        s.min = s.preferred = padding.vertical() + (cellSize.y + spacing.y) * rows - spacing.y;
    }
    s.preferred = std::max(s.min, s.preferred);
    return s;
}

void GridLayoutGroup::SetLayout(int axis) {
    const auto children = rectChildren();
    const int n = static_cast<int>(children.size());
    // The clamps below need this: with no children their upper bounds would fall under the lower
    // bound of 1.
    if (n == 0) return;
    int columns = 1, rows = 1;
    CellCounts(n, columns, rows);
    const bool byRow = startAxis == StartAxis::Horizontal;
    const int perLine = std::max(1, byRow ? columns : rows);
    const int lines = static_cast<int>(std::ceil(n / static_cast<float>(perLine)));
    const int usedColumns = byRow ? std::clamp(columns, 1, n) : std::clamp(columns, 1, lines);
    const int usedRows = byRow ? std::clamp(rows, 1, lines) : std::clamp(rows, 1, n);
    const float cell = axis == 0 ? cellSize.x : cellSize.y;
    const float gap = axis == 0 ? spacing.x : spacing.y;
    const int used = axis == 0 ? usedColumns : usedRows;
    const float start = StartOffset(axis, used * cell + (used - 1) * gap);
    const int corner = static_cast<int>(startCorner);
    // Corners 1 and 3 are on the right, 2 and 3 at the bottom. Flipping mirrors the index within
    // the used cells: of 3 columns, index 0 becomes 2.
    const bool flip = axis == 0 ? (corner % 2 == 1) : (corner / 2 == 1);
    for (int i = 0; i < n; ++i) {
        int column = byRow ? i % perLine : i / perLine;
        int row = byRow ? i / perLine : i % perLine;
        int index = axis == 0 ? column : row;
        if (flip) index = used - 1 - index;
        SetChildAlongAxis(*children[static_cast<size_t>(i)], axis, start + (cell + gap) * index, cell);
    }
}

}  // namespace platform
