#pragma once
// Draws a frame of the current engine: cleared to the main camera's
// background, the world's sprite renderers through the main camera (by
// sorting layer, order and creation), then every canvas in sorting order with
// its widgets in hierarchy order, clipped by their masks, faded by their
// canvas groups. Without a main camera the world is not drawn.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Camera;
class Canvas;
class RectTransform;
class Engine;
class GameObject;
class SortingGroup;
class SpriteRenderer;
class Transform;

namespace render {
class IRenderer;
}

class DrawPass {
public:
    explicit DrawPass(render::IRenderer& renderer) : renderer_(&renderer) {}

    // BeginFrame, world, canvases, EndFrame (canvases refreshed first).
    void DrawFrame();
    void DrawWorld(const Camera& camera);
    void DrawCanvases();

    // Draws a frame at the end of every frame of `engine` (its render stage).
    // The renderer must outlive the engine's hooks. Returns the hook's id.
    static int Install(Engine& engine, render::IRenderer& renderer);

private:
    struct SortStep {
        int layer;
        int order;
        std::uint64_t serial;
        bool operator<(const SortStep& other) const {
            if (layer != other.layer) return layer < other.layer;
            if (order != other.order) return order < other.order;
            return serial < other.serial;
        }
    };
    // A renderer and the sorting groups above it, outermost first (its
    // object's own last): groupRefs_[firstGroup, firstGroup + groupCount).
    struct Entry {
        SpriteRenderer* renderer;
        std::uint32_t firstGroup;
        std::uint32_t groupCount;
    };
    struct WorldItem {
        SpriteRenderer* renderer;
        std::size_t first;  // its sort key: steps_[first, first + count)
        std::size_t count;
        std::size_t entry;  // in entries_
    };
    // Fills items_ with the renderers of `engine` in draw order.
    void SortWorld(const Engine& engine);
    // Lists the renderers of `engine` and the groups above each.
    void CollectEntries(const Engine& engine);

    render::IRenderer* renderer_;
    // The world's renderers in draw order as last sorted, and what for.
    const Engine* sortedFor_ = nullptr;
    std::uint64_t rendererVersion_ = 0, groupVersion_ = 0, hierarchyVersion_ = 0;
    std::vector<SortingGroup*> groups_;            // by object, then creation
    std::vector<const GameObject*> groupObjects_;  // the object of each group
    std::vector<SpriteRenderer*> renderers_;
    std::vector<const SortingGroup*> groupRefs_;
    std::vector<Entry> entries_, entriesNext_;
    std::vector<unsigned char> drawn_;  // per entry: drawn this frame
    std::vector<SortStep> steps_;
    std::vector<WorldItem> items_;
    // The canvases' walk, kept for their buffers.
    std::vector<Canvas*> batches_;
    std::vector<const RectTransform*> masks_;
    std::vector<bool> clips_;
};

}  // namespace platform
