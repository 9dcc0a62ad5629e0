#pragma once
// Stretches a full-screen background image to the screen's aspect when its
// object wakes: (1, width / height, 1) on a wide screen, else
// (height / width, 1, 1).

#include "platform/scene/Component.h"

namespace platform {
class Transform;
}

class ImageBGScaler : public platform::Component {
public:
    ImageBGScaler() = default;

    platform::Transform* trTargetImage = nullptr;

protected:
    void Awake() override;
};
