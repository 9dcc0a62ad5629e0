/*
 * Matches the background sprites to the felt on each LateUpdate, resizing some and scaling others.
 */
#include "ui/BoardBackdropFit.h"

#include <algorithm>

#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/SpriteRenderer.h"

void BoardBackdropFit::Fit() {
    if (!felt) return;
    const platform::Vector2 view = felt->size;
    for (platform::SpriteRenderer* renderer : sized)
        if (renderer) renderer->size = view;
    for (platform::SpriteRenderer* renderer : covering) {
        if (!renderer || !renderer->sprite()) continue;
        const platform::Vector2 picture = renderer->sprite()->size();
        if (picture.x <= 0 || picture.y <= 0) continue;
        // The larger ratio covers both sides: a 10x20 view and a 5x5 picture give max(2, 4) = 4,
        // so 20x20.
        const float scale = std::max(view.x / picture.x, view.y / picture.y);
        renderer->transform().SetLocalScale({scale, scale, 1});
    }
}
