#pragma once
// Draws a frame of the current engine: cleared to the main camera's
// background, the world's sprite renderers through the main camera (by
// sorting layer, order and creation), then every canvas in sorting order with
// its widgets in hierarchy order, clipped by their masks, faded by their
// canvas groups. Without a main camera the world is not drawn.

#include <memory>

namespace platform {

class Camera;
class Engine;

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
    render::IRenderer* renderer_;
};

}  // namespace platform
