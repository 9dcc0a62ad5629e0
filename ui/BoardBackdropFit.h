#pragma once
// Keeps the skinned board background over the whole view: it follows the
// board's felt, which the camera fit keeps centred on the view and sized to
// it. Tiled and stretched sprites take the felt's size; pictures are scaled
// evenly until they cover it (cropped rather than distorted).

#include <vector>

#include "platform/scene/Component.h"

namespace platform {
class SpriteRenderer;
}

class BoardBackdropFit : public platform::Component {
public:
    platform::SpriteRenderer* felt = nullptr;                  // the board's own background
    std::vector<platform::SpriteRenderer*> sized;              // tiled or sliced: take the felt's size
    std::vector<platform::SpriteRenderer*> covering;           // pictures: scaled to cover

    void Fit();

protected:
    void LateUpdate() override { Fit(); }
};
