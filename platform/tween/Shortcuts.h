#pragma once
// Tweens of a Transform. Each takes the transform's address as its target
// (KillAll(&transform) stops them) and its object's liveness token, so a
// destroyed object ends its tweens quietly. Positions and scales are in the
// transform's units, rotations are Euler angles in degrees.

#include <vector>

#include "platform/core/Math.h"
#include "platform/tween/RotateMode.h"
#include "platform/tween/Tween.h"

namespace platform {
class Transform;
}

namespace platform::tween {

// World position.
Tween Move(Transform& transform, Vector3 end, float duration);
Tween MoveX(Transform& transform, float end, float duration);
Tween MoveY(Transform& transform, float end, float duration);
Tween MoveZ(Transform& transform, float end, float duration);

// Local position.
Tween LocalMove(Transform& transform, Vector3 end, float duration);
Tween LocalMoveX(Transform& transform, float end, float duration);
Tween LocalMoveY(Transform& transform, float end, float duration);

// Local scale.
Tween Scale(Transform& transform, Vector3 end, float duration);
Tween Scale(Transform& transform, float uniformEnd, float duration);
Tween ScaleX(Transform& transform, float end, float duration);
Tween ScaleY(Transform& transform, float end, float duration);

// World and local Euler angles. Fast turns the shortest way; FastBeyond360
// turns the full angle (z to 720 spins twice). SetRelative() adds the angles
// to the current ones.
Tween Rotate(Transform& transform, Vector3 end, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& transform, Vector3 end, float duration, RotateMode mode = RotateMode::Fast);

// Catmull-Rom paths from the current position through the waypoints.
Tween Path(Transform& transform, std::vector<Vector3> waypoints, float duration);
Tween LocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration);

}  // namespace platform::tween
