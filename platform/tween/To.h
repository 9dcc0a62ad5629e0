#pragma once
// Tweens of any value through a getter and a setter: the building block of
// every shortcut (transforms here; colours, alphas, fills and widgets in the
// UI layer). A shortcut adds its object's identity (SetTarget) and liveness
// token (SetLink) so KillAll(target) finds the tween and a destroyed object
// ends it quietly. The start value is read when the tween starts (after its
// delay), not when it is created.

#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/tween/RotateMode.h"
#include "platform/tween/Tween.h"

namespace platform::tween {

Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end, float duration);
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);

// Whole numbers (score counters): a float tween rounded half away from zero
// before each set, ending exactly on `end`.
Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int end, float duration);

// Euler angles in degrees, the shortest way or the full angle.
Tween ToAngles(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
               float duration, RotateMode mode = RotateMode::Fast);

// A Catmull-Rom path from the current value through every waypoint.
Tween PathTo(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
             std::vector<Vector3> waypoints, float duration);

// Calls `fn` once `seconds` of game time have passed (SetUpdate(true) for
// real time). It is the tween's OnComplete, so killing the tween cancels it.
Tween DelayedCall(float seconds, std::function<void()> fn);

}  // namespace platform::tween
