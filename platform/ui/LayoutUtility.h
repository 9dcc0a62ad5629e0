#pragma once
// The layout sizes of an object, from the layout elements on it (0 where none
// answers). The preferred size is never below the minimum.

namespace platform {

class RectTransform;

namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
}  // namespace LayoutUtility

}  // namespace platform
