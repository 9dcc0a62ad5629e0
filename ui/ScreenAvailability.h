#pragma once
// Keeps a button usable only while the screen it opens exists: a screen that
// is not part of the game yet leaves its button greyed and inert.

#include <functional>

#include "platform/scene/Component.h"

namespace platform {
class Button;
class CanvasGroup;
}  // namespace platform

class ScreenAvailability : public platform::Component {
public:
    static constexpr float kUnavailableAlpha = 0.45f;

    platform::Button* button = nullptr;
    platform::CanvasGroup* group = nullptr;  // dims the whole button when unavailable
    std::function<bool()> isAvailable;

    // Applies the current answer now.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
};
