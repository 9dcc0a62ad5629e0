#pragma once
// Keeps a world object (a card pile's parent) over a widget of the HUD: Sync
// moves the object to the world point under the widget as the main camera
// sees it, keeping the object's own depth. Widgets under an overlay canvas
// have screen pixels as their world space.

#include "platform/scene/Component.h"

namespace platform {
class Transform;
}

class SyncPosition : public platform::ComponentOf<SyncPosition> {
public:
    SyncPosition() = default;

    // The widget to stand under; null leaves the object where it is.
    platform::Transform* target = nullptr;

    void Sync();
};
