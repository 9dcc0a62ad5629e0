#pragma once
// Places the active children of its object (those without ignoreLayout) inside
// its rectangle less the padding. Children it places are anchored to the
// parent's top-left corner. Also a layout element: its sizes are what its
// children need.

#include <memory>
#include <vector>

#include "platform/core/Math.h"

#include "platform/scene/Component.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/TextAnchor.h"

namespace platform {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

class LayoutGroup : public Component, public ILayoutElement {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Sets the children's sizes and positions along one axis (0, then 1).
    virtual void SetLayout(int axis) = 0;

    float minSize(int axis) const override { return Totals(axis).min; }
    float preferredSize(int axis) const override { return Totals(axis).preferred; }
    float flexibleSize(int axis) const override { return Totals(axis).flexible; }

    RectTransform& rectTransform() const;
    std::vector<RectTransform*> rectChildren() const;

protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;

    struct Sizes {
        float min = 0, preferred = 0, flexible = 0;
    };
    virtual Sizes Totals(int axis) const = 0;

    float AlignmentOnAxis(int axis) const;
    // Where content of this size (padding excluded) starts, from the left or the top.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
};

// Children in a row (horizontal) or a column (vertical), `spacing` apart.
// With childControl the group sets the children's sizes from their layout
// sizes; with childForceExpand the children share the space left over.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;

    void SetLayout(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;
    Sizes Totals(int axis) const override;

private:
    Sizes ChildSizes(const RectTransform& child, int axis) const;
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    std::unique_ptr<Component> Clone() const override { return std::make_unique<HorizontalLayoutGroup>(*this); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    std::unique_ptr<Component> Clone() const override { return std::make_unique<VerticalLayoutGroup>(*this); }
};

// Children in cells of cellSize, filled row by row (or column by column) from
// a start corner; the constraint fixes the number of columns or rows.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class StartAxis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    GridLayoutGroup() = default;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<GridLayoutGroup>(*this); }

    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // at least 1

    void SetLayout(int axis) override;

protected:
    Sizes Totals(int axis) const override;

private:
    void CellCounts(int childCount, int& columns, int& rows) const;
};

}  // namespace platform
