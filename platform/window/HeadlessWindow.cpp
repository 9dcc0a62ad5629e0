/*
 * Owns a renderer, a sound device and an engine, and advances only when the caller runs frames or
 * taps.
 */
#include "platform/window/HeadlessWindow.h"

#include "platform/audio/SilentAudio.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/render/SdlRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/window/EngineSetup.h"

namespace platform {

std::unique_ptr<HeadlessWindow> HeadlessWindow::Open(int width, int height) {
    std::unique_ptr<HeadlessWindow> self(new HeadlessWindow());
    self->renderer_ = render::SdlRenderer::CreateOffscreen(width, height);
    if (!self->renderer_) return nullptr;
    self->audio_ = std::make_unique<audio::SilentAudio>();
    // Uses the renderer's own size, and is set before the engine is built on it.
    Screen::SetSize(self->renderer_->width(), self->renderer_->height());
    self->engine_ = MakeWindowEngine(*self->renderer_);
    return self;
}

HeadlessWindow::~HeadlessWindow() {
    // The engine goes first because its draw pass uses the renderer. After a failed Open it is
    // null, and this does nothing.
    engine_.reset();
    Screen::Reset();
}

void HeadlessWindow::RunFrames(int frames, float delta) {
    engine_->RunFrames(frames, delta);
}

void HeadlessWindow::Tap(Vector2 screen) {
    // InjectTap names no engine, so this one must be current.
    engine_->MakeCurrent();
    Input::InjectTap(screen);
    engine_->Step(Engine::kDefaultDelta);
}

bool HeadlessWindow::SavePng(const std::filesystem::path& path) {
    return renderer_->SavePng(path);
}

}  // namespace platform
