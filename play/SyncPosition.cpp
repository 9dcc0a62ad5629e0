/*
 * Converts the target's position through the main camera and takes only x and y from the result;
 * without a target or camera nothing moves.
 */
#include "play/SyncPosition.h"

#include "platform/input/Camera.h"
#include "platform/scene/Transform.h"

void SyncPosition::Sync() {
    platform::Camera* camera = platform::Camera::main();
    if (!target || !camera) return;
    const platform::Vector3 screen = target->position();
    const platform::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    const float depth = transform().position().z;
    transform().SetPosition({world.x, world.y, depth});
}
