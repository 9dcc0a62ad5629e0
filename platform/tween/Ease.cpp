/*
 * Turns normalised time into eased progress with one formula per Ease value. Evaluate pins both
 * ends and hands the times between them to Inner, which works in double and calls the power,
 * bounce, elastic and back helpers. The functions keep no state between calls. One constant table
 * serves both directions of the name look-up.
 */
#include "platform/tween/Ease.h"

#include <array>
#include <cmath>
#include <utility>

namespace platform::tween {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Power(double t, int n) {
    double r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}
double InPow(double t, int n) { return Power(t, n); }
// InPow turned about the centre: for n = 3 and t = 0.5 it gives 1 - 0.125 = 0.875.
double OutPow(double t, int n) { return 1 - Power(1 - t, n); }
double InOutPow(double t, int n) {
    // The factor 2^(n-1) makes both halves meet at 0.5. For n = 2, t = 0.25 gives 0.125 and t =
    // 0.75 gives 0.875.
    return t < 0.5 ? Power(2, n - 1) * Power(t, n) : 1 - Power(2 - 2 * t, n) / 2;
}

double OutBounce(double t) {
    // Four parabolas, each shifted so that its lowest point lies at t = 0 after the subtraction.
    // As k is d squared, neighbours meet at 1: at t = 1 / d the second piece gives 0.25 + 0.75.
    // Changing one constant alone breaks the joins.
    constexpr double k = 7.5625, d = 2.75;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) { t -= 1.5 / d; return k * t * t + 0.75; }
    if (t < 2.5 / d) { t -= 2.25 / d; return k * t * t + 0.9375; }
    t -= 2.625 / d;
    return k * t * t + 0.984375;
}

// Elastic phase shift: with an amplitude below 1 the wave would not reach the
// end value, so it is raised to 1 as the classic easing equations do.
void ElasticShape(double& amplitude, double period, double& shift) {
    // Amplitude is passed by reference because the caller must use the raised value with this
    // shift.
    if (amplitude < 1) {
        amplitude = 1;
        shift = period / 4;
    } else {
        // Picks the shift at which amplitude times the sine equals 1, so the wave cancels the end
        // offset. Amplitude 2 gives asin(0.5), a shift of period / 12; amplitude 1 gives period /
        // 4, agreeing with the branch above.
        shift = period / (2 * kPi) * std::asin(1 / amplitude);
    }
}

double Elastic(Ease ease, double t, double amplitude, double period) {
    double shift = 0;
    if (ease == Ease::InOutElastic) {
        if (period <= 0) period = 0.3 * 1.5;
        ElasticShape(amplitude, period, shift);
        // Time now runs from -1 to 1: the wave grows up to the middle and decays after it, and
        // both branches meet at 0.5.
        t = t * 2 - 1;
        double wave = std::sin((t - shift) * 2 * kPi / period);
        if (t < 0) return -0.5 * amplitude * std::pow(2, 10 * t) * wave;
        return 0.5 * amplitude * std::pow(2, -10 * t) * wave + 1;
    }
    if (period <= 0) period = 0.3;
    ElasticShape(amplitude, period, shift);
    if (ease == Ease::InElastic) {
        t -= 1;
        return -(amplitude * std::pow(2, 10 * t) * std::sin((t - shift) * 2 * kPi / period));
    }
    return amplitude * std::pow(2, -10 * t) * std::sin((t - shift) * 2 * kPi / period) + 1;
}

double Back(Ease ease, double t, double s) {
    // Negative early on, which is the pull backwards: with s = 1.70158, t = 0.5 gives about
    // -0.088.
    if (ease == Ease::InBack) return t * t * ((s + 1) * t - s);
    if (ease == Ease::OutBack) {
        t -= 1;
        return t * t * ((s + 1) * t + s) + 1;
    }
    // Each half is squeezed into half the range, so the overshoot is enlarged to stay visible; the
    // default becomes about 2.595.
    s *= 1.525;
    t *= 2;
    if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5 * (t * t * ((s + 1) * t + s) + 2);
}

double Inner(Ease ease, double t, double overshootOrAmplitude, double period) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return InPow(t, 2);
        case Ease::OutQuad: return OutPow(t, 2);
        case Ease::InOutQuad: return InOutPow(t, 2);
        case Ease::InCubic: return InPow(t, 3);
        case Ease::OutCubic: return OutPow(t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return OutPow(t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InQuint: return InPow(t, 5);
        case Ease::OutQuint: return OutPow(t, 5);
        case Ease::InOutQuint: return InOutPow(t, 5);
        // Tends to 2^-10, about 0.001, as t nears 0; the exact 0 comes from Evaluate.
        case Ease::InExpo: return std::pow(2, 10 * (t - 1));
        case Ease::OutExpo: return 1 - std::pow(2, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, -20 * t + 10);
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                           : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic:
            // Amplitudes of zero or less select 1 here, while Elastic itself replaces such a
            // period.
            return Elastic(ease, t, overshootOrAmplitude > 0 ? overshootOrAmplitude : 1, period);
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack:
            return Back(ease, t, overshootOrAmplitude > 0 ? overshootOrAmplitude : kBackOvershoot);
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Each half replays the bounce at double speed and half height: t = 0.25 gives (1 -
            // 0.765625) / 2, about 0.117.
            return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (OutBounce(2 * t - 1) + 1) / 2;
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return t;
}

// A new ease needs a row here as well as a case in Inner. The size must equal the number of rows:
// a larger one would add blank rows that map an empty name to Linear.
constexpr std::array<std::pair<Ease, std::string_view>, 31> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"}, {Ease::OutSine, "OutSine"}, {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"}, {Ease::OutQuad, "OutQuad"}, {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"}, {Ease::OutCubic, "OutCubic"}, {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"}, {Ease::OutQuart, "OutQuart"}, {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"}, {Ease::OutQuint, "OutQuint"}, {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"}, {Ease::OutExpo, "OutExpo"}, {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"}, {Ease::OutCirc, "OutCirc"}, {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"}, {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"}, {Ease::OutBack, "OutBack"}, {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"}, {Ease::OutBounce, "OutBounce"}, {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

float Evaluate(Ease ease, float t, float overshootOrAmplitude, float period) {
    // The ends are pinned so a finished tween lands exactly on its end value,
    // whatever rounding the formulas would give there.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return static_cast<float>(Inner(ease, t, overshootOrAmplitude, period));
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (const auto& [ease, text] : kNames)
        if (text == name) return ease;
    return std::nullopt;
}

// The returned view points at a string literal, so it stays valid for the whole run; a value
// without a row gives an empty view.
std::string_view EaseName(Ease ease) {
    for (const auto& [e, text] : kNames)
        if (e == ease) return text;
    return {};
}

}  // namespace platform::tween
