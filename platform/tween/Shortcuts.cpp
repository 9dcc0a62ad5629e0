/*
 * Builds tweens that drive a Transform's position, scale or angles. Each function picks a matching
 * getter and setter pair, hands them to a factory from To.h and passes the result through Bind,
 * directly or by way of Whole or Axis. The lambdas hold a plain pointer to the transform, so they
 * depend on the link Bind sets to end the tween once the object is gone.
 */
#include "platform/tween/Shortcuts.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/To.h"

namespace platform::tween {
namespace {

// Returns a reference to the caller's own local, which is why the factories return their Tween by
// value.
Tween& Bind(Tween& tween, Transform& transform) {
    return tween.SetTarget(&transform).SetLink(transform.gameObject().AliveToken());
}

// A tween of one axis of a Vector3 property, leaving the other axes as they
// are at every step (another tween may move them meanwhile).
template <Vector3 (Transform::*Get)() const, void (Transform::*Set)(Vector3)>
Tween Axis(Transform& transform, float Vector3::*axis, float end, float duration) {
    // The lambdas outlive this call, so they capture the pointer by value and not the reference
    // parameter.
    Transform* t = &transform;
    Tween tween = To([t, axis] { return (t->*Get)().*axis; },
                     [t, axis](float v) {
                         Vector3 value = (t->*Get)();
                         value.*axis = v;
                         (t->*Set)(value);
                     },
                     end, duration);
    return Bind(tween, transform);
}

// Writes three axes at every step, so beside an Axis tween of the same property the one that
// writes last in a frame wins.
template <Vector3 (Transform::*Get)() const, void (Transform::*Set)(Vector3)>
Tween Whole(Transform& transform, Vector3 end, float duration) {
    Transform* t = &transform;
    Tween tween = To([t] { return (t->*Get)(); }, [t](Vector3 v) { (t->*Set)(v); }, end, duration);
    return Bind(tween, transform);
}

}  // namespace

Tween Move(Transform& t, Vector3 end, float duration) {
    return Whole<&Transform::position, &Transform::SetPosition>(t, end, duration);
}
// With nothing else moving it, an object at (1, 2, 3) sent to 5 ends at (5, 2, 3), in world space
// even under a parent.
Tween MoveX(Transform& t, float end, float duration) {
    return Axis<&Transform::position, &Transform::SetPosition>(t, &Vector3::x, end, duration);
}
Tween MoveY(Transform& t, float end, float duration) {
    return Axis<&Transform::position, &Transform::SetPosition>(t, &Vector3::y, end, duration);
}
Tween MoveZ(Transform& t, float end, float duration) {
    return Axis<&Transform::position, &Transform::SetPosition>(t, &Vector3::z, end, duration);
}

Tween LocalMove(Transform& t, Vector3 end, float duration) {
    return Whole<&Transform::localPosition, &Transform::SetLocalPosition>(t, end, duration);
}
Tween LocalMoveX(Transform& t, float end, float duration) {
    return Axis<&Transform::localPosition, &Transform::SetLocalPosition>(t, &Vector3::x, end, duration);
}
Tween LocalMoveY(Transform& t, float end, float duration) {
    return Axis<&Transform::localPosition, &Transform::SetLocalPosition>(t, &Vector3::y, end, duration);
}

Tween Scale(Transform& t, Vector3 end, float duration) {
    return Whole<&Transform::localScale, &Transform::SetLocalScale>(t, end, duration);
}
// The vector overload does the binding, so none is needed here.
Tween Scale(Transform& t, float uniformEnd, float duration) {
    return Scale(t, Vector3{uniformEnd, uniformEnd, uniformEnd}, duration);
}
Tween ScaleX(Transform& t, float end, float duration) {
    return Axis<&Transform::localScale, &Transform::SetLocalScale>(t, &Vector3::x, end, duration);
}
Tween ScaleY(Transform& t, float end, float duration) {
    return Axis<&Transform::localScale, &Transform::SetLocalScale>(t, &Vector3::y, end, duration);
}

// Goes through ToAngles and not Whole, because only ToAngles marks the tween as a rotation and
// stores the mode.
Tween Rotate(Transform& transform, Vector3 end, float duration, RotateMode mode) {
    Transform* t = &transform;
    Tween tween = ToAngles([t] { return t->eulerAngles(); }, [t](Vector3 v) { t->SetEulerAngles(v); },
                           end, duration, mode);
    return Bind(tween, transform);
}

// Getter and setter must stay in the same space: the start is read through one and the values
// between start and end are written through the other.
Tween LocalRotate(Transform& transform, Vector3 end, float duration, RotateMode mode) {
    Transform* t = &transform;
    Tween tween = ToAngles([t] { return t->localEulerAngles(); },
                           [t](Vector3 v) { t->SetLocalEulerAngles(v); }, end, duration, mode);
    return Bind(tween, transform);
}

// An empty waypoint list leaves only the start point, so the tween holds the transform there for
// its whole duration.
Tween Path(Transform& transform, std::vector<Vector3> waypoints, float duration) {
    Transform* t = &transform;
    Tween tween = PathTo([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); },
                         std::move(waypoints), duration);
    return Bind(tween, transform);
}

Tween LocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration) {
    Transform* t = &transform;
    Tween tween = PathTo([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); },
                         std::move(waypoints), duration);
    return Bind(tween, transform);
}

}  // namespace platform::tween
