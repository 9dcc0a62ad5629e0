/*
 * Settles which of an object's enabled layout elements decides a size, by priority and then by
 * value.
 */
#include "platform/ui/LayoutUtility.h"

#include <algorithm>
#include <functional>

#include "platform/scene/GameObject.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace platform::LayoutUtility {

namespace {

// A negative answer is skipped, leaving the size to the other elements. The highest priority wins
// and the largest value breaks a tie: 80 and 120 at priority 0 give 120, but 50 at priority 1
// beats both. Elements below priority -1 are never chosen.
float Property(const RectTransform& rect, const std::function<float(const ILayoutElement&)>& get) {
    float value = 0;
    int priority = -1;
    const GameObject& object = rect.gameObject();
    for (int i = 0; i < object.componentCount(); ++i) {
        const Component& c = object.GetComponentAt(i);
        if (!c.enabled()) continue;
        const auto* element = dynamic_cast<const ILayoutElement*>(&c);
        if (element == nullptr) continue;
        const float v = get(*element);
        if (v < 0) continue;
        if (element->layoutPriority() > priority) {
            priority = element->layoutPriority();
            value = v;
        } else if (element->layoutPriority() == priority && v > value) {
            value = v;
        }
    }
    return value;
}

}  // namespace

float GetMinSize(const RectTransform& rect, int axis) {
    return Property(rect, [axis](const ILayoutElement& e) { return e.minSize(axis); });
}

float GetPreferredSize(const RectTransform& rect, int axis) {
    const float preferred = Property(rect, [axis](const ILayoutElement& e) {
        return std::max(e.minSize(axis), e.preferredSize(axis));
    });
    // The two sizes may come from different elements. If one of priority 1 prefers 30 without a
    // minimum and one of priority 0 has minimum 40, the result is 40.
    return std::max(GetMinSize(rect, axis), preferred);
}

float GetFlexibleSize(const RectTransform& rect, int axis) {
    return Property(rect, [axis](const ILayoutElement& e) { return e.flexibleSize(axis); });
}

}  // namespace platform::LayoutUtility
