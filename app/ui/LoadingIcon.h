#pragma once
// The spinning loading icon: Show resets its rotation and spins it clockwise
// (one turn per `duration` seconds, linear, without end); Hide stops and hides it.

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class Transform;
}

class LoadingIcon : public platform::Component {
public:
    LoadingIcon() = default;

    platform::Transform* trIcon = nullptr;
    float duration = 1.0f;  // seconds per turn

    void Show();
    void Hide();
    bool isSpinning() const;

private:
    platform::tween::Tween spin_;
};
