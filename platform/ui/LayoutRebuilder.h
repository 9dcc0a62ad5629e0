#pragma once
// The layout pass: content size fitters and layout groups applied from the
// top of a tree down, widths before heights, each object's fitters before its
// parent's group places it.

namespace platform {

class RectTransform;

class LayoutRebuilder {
public:
    static void RebuildTree(RectTransform& root);
    static void ForceRebuildLayoutImmediate(RectTransform& root) { RebuildTree(root); }
};

}  // namespace platform
