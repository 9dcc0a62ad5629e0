/*
 * Holds keys sorted by time and reads values between them with a cubic Hermite blend. The
 * constructor and AddKey both maintain the order, which the binary search in Evaluate depends on.
 */
#include "platform/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace platform::tween {
namespace {
bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }
}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep their given order; AddKey likewise inserts after its
    // equals.
    std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at the same time would divide by zero, so the slope becomes 0.
    const float slope = t1 == t0 ? 0 : (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

int AnimationCurve::AddKey(const Keyframe& key) {
    const auto index = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierKey) - keys_.begin();
    keys_.insert(keys_.begin() + index, key);
    return static_cast<int>(index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;

    // For a time strictly between the first and last keys, this finds the first later key, which
    // has a predecessor.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time}, EarlierKey);
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const double span = k1.time - k0.time;
    if (span <= 0) return k1.value;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    // Tangents are slopes per unit of time, hence the scaling by span. EaseInOut(0, 0, 1, 1) at
    // 0.25 gives h01 = 0.15625, which is the result.
    const double s = (time - k0.time) / span;
    const double s2 = s * s, s3 = s2 * s;
    const double h00 = 2 * s3 - 3 * s2 + 1;
    const double h10 = s3 - 2 * s2 + s;
    const double h01 = -2 * s3 + 3 * s2;
    const double h11 = s3 - s2;
    return static_cast<float>(h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value +
                              h11 * span * k1.inTangent);
}

}  // namespace platform::tween
