#include "app/main/HeadlessRun.h"

#include "app/audio/AudioOutput.h"
#include "app/main/GameScenes.h"
#include "platform/audio/SilentAudio.h"
#include "platform/render/SdlRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"
#include "platform/window/HeadlessWindow.h"

namespace Lumo {

std::unique_ptr<HeadlessRun> HeadlessRun::Start(int width, int height) {
    auto window = platform::HeadlessWindow::Open(width, height);
    if (!window) return nullptr;
    std::unique_ptr<HeadlessRun> run(new HeadlessRun());
    run->window_ = std::move(window);
    // Frames are kept and drawn as the window draws them: an unchanged frame
    // is skipped and a changed one drawn again only where it changed.
    run->window_->renderer().KeepFrames();
    platform::Engine& engine = run->window_->engine();
    GameScenes::Prepare(engine, &run->window_->audio());
    GameScenes::Register(engine);
    GameScenes::InstallDebugPanel(engine, run->window_->renderer());
    engine.scenes().LoadScene(GameScenes::kTitleScene);
    return run;
}

HeadlessRun::~HeadlessRun() {
    // The end of a run as the window ends it: the components hear the quit
    // (the board saves its game), then the scenes go before the sound device
    // they play on.
    window_->engine().SendApplicationQuit();
    platform::Preferences::FlushNow();
    window_.reset();
    AudioOutput::SetDevice(nullptr);
}

std::string HeadlessRun::SceneName() const { return window_->engine().scenes().ActiveScene().name(); }

bool HeadlessRun::RunUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        window_->RunFrames(1);
    }
    return pred();
}

}  // namespace Lumo
