#include "platform/ui/SpriteRenderer.h"

#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/ui/SortingLayer.h"

namespace platform {

std::string SpriteRenderer::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID); }

void SpriteRenderer::SetSortingLayerName(std::string_view name) {
    const int id = SortingLayer::NameToID(name);
    if (id < 0) {
        LUMO_LOG_ERROR("SpriteRenderer: no sorting layer '" + std::string(name) + "'");
        return;
    }
    sortingLayerID = id;
}

Rect SpriteRenderer::localBounds() const {
    if (!sprite_) return {};
    Vector2 extent = drawMode == DrawMode::Simple ? sprite_->size() : size;
    const Vector2 pivot = sprite_->pivot;
    // The pivot sits at the origin; a flip mirrors the picture about it.
    float x = -pivot.x * extent.x, y = -pivot.y * extent.y;
    if (flipX) x = -(x + extent.x);
    if (flipY) y = -(y + extent.y);
    return {x, y, extent.x, extent.y};
}

}  // namespace platform
