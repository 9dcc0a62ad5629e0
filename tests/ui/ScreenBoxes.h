#pragma once
// Screen boxes for layout checks: the window-space rectangle of a UI rect or
// of a card's face, with a name to report it by, and the overlap and
// containment tests the layout checks make (1 pixel of slack unless told).

#include <algorithm>
#include <string>

#include "platform/input/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "play/CardCtr.h"

namespace ui_test {

struct Box {
    float x0, y0, x1, y1;  // screen pixels, y up
    std::string name;
    bool Overlaps(const Box& o, float slack = 1) const {
        return x0 < o.x1 - slack && o.x0 < x1 - slack && y0 < o.y1 - slack && o.y0 < y1 - slack;
    }
    bool Inside(const Box& o, float slack = 1) const {
        return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
    }
    // Inside a window of w x h.
    bool Inside(float w, float h, float slack = 1) const { return Inside(Box{0, 0, w, h, ""}, slack); }
};

inline std::string Describe(const Box& b) {
    return b.name + " [" + std::to_string(int(b.x0)) + "," + std::to_string(int(b.y0)) + " - " +
           std::to_string(int(b.x1)) + "," + std::to_string(int(b.y1)) + "]";
}

inline Box RectBox(const platform::RectTransform& rect, std::string name) {
    platform::Vector3 c[4];
    rect.GetWorldCorners(c);
    return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y),
            std::move(name)};
}

inline Box RectBox(const platform::GameObject& object, std::string name) {
    return RectBox(*object.GetComponent<platform::RectTransform>(), std::move(name));
}

// Where the card's face lies on the screen of the main camera.
inline Box CardBox(const CardCtr& card, std::string name) {
    const platform::Camera& camera = *platform::Camera::main();
    const platform::Rect local = card.rendererBG->localBounds();
    const platform::Transform& t = card.rendererBG->transform();
    const platform::Vector3 a = camera.WorldToScreenPoint(t.TransformPoint({local.x, local.y, 0}));
    const platform::Vector3 b =
        camera.WorldToScreenPoint(t.TransformPoint({local.x + local.width, local.y + local.height, 0}));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), std::move(name)};
}

}  // namespace ui_test
