#pragma once
// The engine both windows step: input latched first, tweens, and a frame
// drawn to the renderer at the end of every frame.

#include <memory>

namespace platform {

class Engine;

namespace render {
class IRenderer;
}

// The renderer must outlive the engine.
std::unique_ptr<Engine> MakeWindowEngine(render::IRenderer& renderer);

}  // namespace platform
