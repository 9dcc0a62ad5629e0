#pragma once
// The game with no display: a headless window (offscreen renderer, silent
// sound, 1/60 s frames) with the program's set-up and scenes, started on the
// title scene. The screenshot tool and the whole-game tests drive it.

#include <functional>
#include <memory>
#include <string>

namespace platform {
class HeadlessWindow;
}

namespace Lumo {

class HeadlessRun {
public:
    // Null (logged) when the offscreen renderer cannot be made. The data
    // folder must be set before.
    static std::unique_ptr<HeadlessRun> Start(int width, int height);
    ~HeadlessRun();

    platform::HeadlessWindow& window() { return *window_; }
    // The active scene's name.
    std::string SceneName() const;
    // Steps frames until pred holds (checked before each frame); false when
    // it still does not after maxFrames.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames);

private:
    HeadlessRun() = default;
    std::unique_ptr<platform::HeadlessWindow> window_;
};

}  // namespace Lumo
