#pragma once
// The show-and-hide animation of a toast panel: when the panel is shown (or
// Replay is called while it shows) it fades in, stays, fades out and hides
// itself. A toast shown again while visible starts over with the new text.

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
}

class ToastPanel : public platform::Component {
public:
    ToastPanel() = default;

    platform::CanvasGroup* group = nullptr;  // faded; on the panel's object
    float fadeInTime = 0.2f;                 // seconds
    float showTime = 1.6f;
    float fadeOutTime = 0.4f;

    // Starts the animation from the beginning.
    void Replay();
    bool isShowing() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::tween::Sequence sequence_;
};
