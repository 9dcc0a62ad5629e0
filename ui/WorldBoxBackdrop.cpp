/*
 * Projects two opposite corners of a world box through the main camera and gives the panel the
 * rectangle between them, in its parent's units. Fit runs from OnEnable and LateUpdate and reads
 * everything anew each time. When a piece is missing or a corner cannot be converted, the panel
 * stays as it was.
 */
#include "ui/WorldBoxBackdrop.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Camera.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

void WorldBoxBackdrop::Fit() {
    auto* rect = dynamic_cast<platform::RectTransform*>(&transform());
    auto* parent = rect ? dynamic_cast<platform::RectTransform*>(rect->parent()) : nullptr;
    platform::Camera* camera = platform::Camera::main();
    if (!rect || !parent || !target || !camera) return;
    const platform::Vector3 origin = target->position();
    const platform::Vector3 scale = target->lossyScale();
    const platform::Vector3 low = camera->WorldToScreenPoint(
        {origin.x + box.x * scale.x, origin.y + box.y * scale.y, origin.z});
    const platform::Vector3 high = camera->WorldToScreenPoint(
        {origin.x + (box.x + box.width) * scale.x, origin.y + (box.y + box.height) * scale.y, origin.z});
    platform::Vector2 a, b;
    if (!parent->WorldToLocalPoint({low.x, low.y}, a) || !parent->WorldToLocalPoint({high.x, high.y}, b)) return;
    const platform::Rect area = parent->rect();
    const platform::Vector2 centre{area.x + area.width * 0.5f, area.y + area.height * 0.5f};
    const platform::Vector2 size{std::abs(b.x - a.x) + 2 * margin, std::abs(b.y - a.y) + 2 * margin};
    // Local points count from the parent's pivot but the panel from its centre: corners at 100 and
    // 300 with the centre at 360 give 200 - 360 = -160, and a margin of 10 makes the width 220.
    const platform::Vector2 at{(a.x + b.x) * 0.5f - centre.x, (a.y + b.y) * 0.5f - centre.y};
    if (rect->anchorMin().x != 0.5f || rect->anchorMin().y != 0.5f || rect->anchorMax().x != 0.5f ||
        rect->anchorMax().y != 0.5f)
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    if (rect->pivot().x != 0.5f || rect->pivot().y != 0.5f) rect->SetPivot({0.5f, 0.5f});
    const platform::Vector2 nowSize = rect->sizeDelta();
    const platform::Vector2 nowAt = rect->anchoredPosition();
    // Written only on a change, as this runs each frame.
    if (nowSize.x != size.x || nowSize.y != size.y) rect->SetSizeDelta(size);
    if (nowAt.x != at.x || nowAt.y != at.y) rect->SetAnchoredPosition(at);
}
