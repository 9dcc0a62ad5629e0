/*
 * Assembles an engine from input, tweens and drawing, installed in that order, and hands it to the
 * caller without stepping it.
 */
#include "platform/window/EngineSetup.h"

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Manager.h"
#include "platform/ui/DrawPass.h"

namespace platform {

std::unique_ptr<Engine> MakeWindowEngine(render::IRenderer& renderer) {
    auto engine = std::make_unique<Engine>();
    Input::Install(*engine);
    tween::Install(*engine);
    DrawPass::Install(*engine, renderer);
    return engine;
}

}  // namespace platform
