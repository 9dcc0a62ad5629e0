/*
 * Turns loop progress into a value and writes it through the setter. Startup, or ApplyFrom before
 * it, fixes start, end and change; Render then eases the progress and blends between the ends at
 * each step. The Add, Sub, Scale and Length overloads let one template serve floats, vectors and
 * colours.
 */
#include "platform/tween/Tweener.h"

#include <cmath>
#include <type_traits>

namespace platform::tween::detail {
namespace {

float Add(float a, float b) { return a + b; }
Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

float Sub(float a, float b) { return a - b; }
Vector2 Sub(Vector2 a, Vector2 b) { return a - b; }
Vector3 Sub(Vector3 a, Vector3 b) { return a - b; }
Color Sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }

float Scale(float a, float s) { return a * s; }
Vector2 Scale(Vector2 a, float s) { return a * s; }
Vector3 Scale(Vector3 a, float s) { return a * s; }
Color Scale(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

float Length(float a) { return std::fabs(a); }
float Length(Vector2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
float Length(Vector3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
float Length(Color a) { return std::sqrt(a.r * a.r + a.g * a.g + a.b * a.b + a.a * a.a); }

// Signed difference in -180..180 degrees.
float ShortestAngle(float degrees) {
    // fmod keeps the sign, so 350 ends up as -10, -350 as 10 and 190 as -170.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

}  // namespace

template <class T>
void Tweener<T>::SetEnds(T from, T to) {
    start_ = from;
    end_ = to;
    change_ = Sub(to, from);
    if constexpr (std::is_same_v<T, Vector3>) {
        // From 350 to 10 the change becomes 20 instead of -340, while end_ stays 10.
        if (isRotation && rotateMode == RotateMode::Fast)
            change_ = {ShortestAngle(change_.x), ShortestAngle(change_.y), ShortestAngle(change_.z)};
    }
}

template <class T>
void Tweener<T>::ApplyFrom(bool fromRelative) {
    if (!getter) return;
    const T current = getter();
    SetEnds(fromRelative ? Add(current, endValue) : endValue, current);
    fromApplied = true;
    if (setter) setter(start_);
}

// Runs once, when the delay is over, so the start is the value found at that moment. When
// speed-based, a change of length 10 at 5 units per second lasts 2 seconds; a speed of 0 gives
// duration 0, which Locate treats as done.
template <class T>
void Tweener<T>::Startup() {
    if (!fromApplied && getter) {
        const T current = getter();
        SetEnds(current, relative ? Add(current, endValue) : endValue);
    }
    // Speed-based: the duration field held units per second until now.
    if (speedBased && !parent) duration = duration > 0 ? Length(change_) / duration : 0;
}

template <class T>
void Tweener<T>::Render(std::int64_t loopIndex, double position) {
    if (!setter) return;
    const float p = ease.Apply(static_cast<float>(LoopProgress(loopIndex, position)));
    // Exact ends, so a finished tween rests on the value it was given.
    T value = p == 1 ? end_ : p == 0 ? start_ : Add(start_, Scale(change_, p));
    // From 0 to 10 with a linear ease, halfway through loop index 2 gives 5 + 20 = 25.
    if (loopType == LoopType::Incremental && loopIndex > 0)
        value = Add(value, Scale(change_, static_cast<float>(loopIndex)));
    setter(value);
}

template <class T>
void Tweener<T>::Release() {
    TweenCore::Release();
    // A setter that captured a handle to this tween would otherwise keep its own core alive.
    getter = nullptr;
    setter = nullptr;
}

template class Tweener<float>;
template class Tweener<Vector2>;
template class Tweener<Vector3>;
template class Tweener<Color>;

}  // namespace platform::tween::detail
