#pragma once
// A keyed curve: keys with a time, a value and in/out tangents, evaluated by
// cubic Hermite interpolation between neighbouring keys. Tweens use one as an
// ease (time 0..1 in, progress out), which is how the card animations shape
// their bounces.

#include <initializer_list>
#include <vector>

namespace platform::tween {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;    // slope arriving at the key (value per unit of time)
    float outTangent = 0;   // slope leaving the key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat at both ends: starts and stops smoothly.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // Inserts a key keeping the keys ordered by time; returns its index.
    int AddKey(const Keyframe& key);

    // Before the first key the first value holds, after the last the last one.
    // An infinite tangent on either side of a segment makes it a step: the
    // left key's value holds until the right key.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

private:
    std::vector<Keyframe> keys_;
};

}  // namespace platform::tween
