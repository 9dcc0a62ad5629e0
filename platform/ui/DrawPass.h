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
    struct WorldItem {
        SpriteRenderer* renderer;
        std::size_t first;  // its sort key: steps_[first, first + count)
        std::size_t count;
    };
    // A transform's world pose: where its local origin and unit steps land.
    struct Pose {
        const Transform* transform;
        Vector3 origin, axisX, axisY, axisZ;
        Vector3 Apply(Vector3 p) const { return origin + axisX * p.x + axisY * p.y + axisZ * p.z; }
    };
    // Fills items_ with the renderers of `engine` in draw order.
    void SortWorld(const Engine& engine);
    const Pose& PoseOf(const Transform& t);

    render::IRenderer* renderer_;
    // The world's renderers in draw order as last sorted, and what for.
    const Engine* sortedFor_ = nullptr;
    std::uint64_t rendererVersion_ = 0, groupVersion_ = 0;
    std::vector<SortingGroup*> groups_;            // by object, then creation
    std::vector<const GameObject*> groupObjects_;  // the object of each group
    std::vector<SpriteRenderer*> renderers_;
    std::vector<SortStep> steps_;
    std::vector<WorldItem> items_;
    std::vector<SortStep> parentSteps_;
    std::array<Pose, 8> poses_{};  // this frame's latest parent poses, a ring
    std::size_t poseNext_ = 0, poseCount_ = 0;
};

}  // namespace platform
