#pragma once
// Keeps a button usable only while the screen it opens exists: a screen that
// is not part of the game yet leaves its button under a locked cover (grey,
// with a padlock) whose tap says so.

#include <functional>

#include "platform/scene/Component.h"

namespace platform {
class Button;
class GameObject;
class CanvasGroup;
}  // namespace platform

class ScreenAvailability : public platform::Component {
public:
    static constexpr float kUnavailableAlpha = 0.45f;

    platform::Button* button = nullptr;
    platform::CanvasGroup* group = nullptr;   // dims the whole button when unavailable and uncovered
    platform::GameObject* lockedCover = nullptr;  // shown over the button while unavailable
    std::function<bool()> isAvailable;

    // Applies the current answer now.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
};
