#pragma once
// The easing functions every tween and sequence can use. Each maps a
// normalised time 0..1 to a progress value; all of them start exactly at 0 and
// end exactly at 1 (Back and Elastic overshoot in between).

#include <optional>
#include <string_view>

namespace platform::tween {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// How far Back eases pull past their ends (10% overshoot).
inline constexpr float kBackOvershoot = 1.70158f;

// Progress of `ease` at normalised time t (clamped to 0..1).
// `overshootOrAmplitude` is the Back overshoot or the Elastic amplitude and
// `period` the Elastic period; 0 picks each ease's standard value.
float Evaluate(Ease ease, float t, float overshootOrAmplitude = 0, float period = 0);

// Names as the animation assets write them ("OutQuad"); unknown names give none.
std::optional<Ease> ParseEase(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace platform::tween
