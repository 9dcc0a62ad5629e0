#pragma once
// A tween of one value read through a getter and written through a setter:
// float, Vector2, Vector3 (positions, scales, Euler angles) or Color.

#include <functional>

#include "platform/core/Math.h"
#include "platform/tween/RotateMode.h"
#include "platform/tween/TweenCore.h"

namespace platform::tween::detail {

template <class T>
class Tweener final : public TweenCore {
public:
    std::function<T()> getter;
    std::function<void(T)> setter;
    T endValue{};                 // the end, or the offset from the start when relative
    bool relative = false;
    bool fromApplied = false;     // From() has fixed both ends already
    bool isRotation = false;      // Euler angles in degrees (Vector3 only)
    RotateMode rotateMode = RotateMode::Fast;

    void SetRelative(bool value) override { relative = value; }
    // Swaps the ends: the value jumps to `endValue` (or current + endValue)
    // now and tweens back to where it was.
    void ApplyFrom(bool fromRelative) override;
    void Release() override;

protected:
    void Startup() override;
    void Render(std::int64_t loopIndex, double position) override;

private:
    void SetEnds(T from, T to);
    T start_{}, end_{}, change_{};
};

extern template class Tweener<float>;
extern template class Tweener<Vector2>;
extern template class Tweener<Vector3>;
extern template class Tweener<Color>;

}  // namespace platform::tween::detail
