#pragma once
// What a component tells the layout about the size its object wants, per axis
// (0 horizontal, 1 vertical), in canvas units. A negative value means "no
// opinion". Where several components of one object answer, the highest
// priority wins and, within it, the largest value.

namespace platform {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float minSize(int axis) const { (void)axis; return -1; }
    virtual float preferredSize(int axis) const { (void)axis; return -1; }
    virtual float flexibleSize(int axis) const { (void)axis; return -1; }
    virtual int layoutPriority() const { return 0; }
};

}  // namespace platform
