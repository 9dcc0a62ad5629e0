/*
 * Creates the tween cores behind the public factories. Each factory fills a core with its
 * functions, end value and duration, registers it with the current Manager and returns a handle to
 * that same core. The manager and the handle share ownership, and settings made through the handle
 * after registration still reach the running tween.
 */
#include "platform/tween/To.h"

#include <cmath>

#include "platform/tween/Manager.h"
#include "platform/tween/PathTweener.h"
#include "platform/tween/Tweener.h"

namespace platform::tween {
namespace {

template <class T>
Tween Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    // T must match between getter, setter and end, as it is deduced from all three.
    auto core = std::make_shared<detail::Tweener<T>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->endValue = end;
    // A negative or NaN duration fails the comparison and becomes 0.
    core->duration = duration > 0 ? duration : 0;
    Manager::Instance().Add(core);
    return Tween(std::move(core));
}

// A tween with no value: only its timing and callbacks.
class WaitCore final : public detail::TweenCore {
protected:
    // Left empty because there is nothing to set; the base class still needs the override.
    void Render(std::int64_t, double) override {}
};

}  // namespace

Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    return Make(std::move(getter), std::move(setter), end, duration);
}

Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end, float duration) {
    return Make(std::move(getter), std::move(setter), end, duration);
}

Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float duration) {
    return Make(std::move(getter), std::move(setter), end, duration);
}

Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
    return Make(std::move(getter), std::move(setter), end, duration);
}

Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int end, float duration) {
    // The tween runs in float so slow counts keep their fractions: 0 to 10 at a linear quarter is
    // 2.5, set as 3.
    std::function<float()> read = [getter = std::move(getter)] { return static_cast<float>(getter()); };
    std::function<void(float)> write = [setter = std::move(setter)](float v) {
        setter(static_cast<int>(std::lround(v)));
    };
    return Make(std::move(read), std::move(write), static_cast<float>(end), duration);
}

Tween ToAngles(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
               float duration, RotateMode mode) {
    Tween tween = Make(std::move(getter), std::move(setter), end, duration);
    // The cast holds because Make built a Tweener<Vector3> just above. Both fields have to be set
    // before the tween starts.
    auto* core = static_cast<detail::Tweener<Vector3>*>(tween.core().get());
    core->isRotation = true;
    core->rotateMode = mode;
    return tween;
}

Tween PathTo(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
             std::vector<Vector3> waypoints, float duration) {
    auto core = std::make_shared<detail::PathTweener>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    // Waypoints are stored as given; offsets are resolved against the start value in
    // PathTweener::Startup.
    core->waypoints = std::move(waypoints);
    core->duration = duration > 0 ? duration : 0;
    Manager::Instance().Add(core);
    return Tween(std::move(core));
}

Tween DelayedCall(float seconds, std::function<void()> fn) {
    auto core = std::make_shared<WaitCore>();
    // Zero or negative seconds still go through the manager, so fn is not called from inside this
    // function.
    core->duration = seconds > 0 ? seconds : 0;
    core->ease.ease = Ease::Linear;
    core->onComplete = std::move(fn);
    Manager::Instance().Add(core);
    return Tween(std::move(core));
}

}  // namespace platform::tween
