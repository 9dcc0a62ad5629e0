/*
 * Moves a value along a smooth curve at even speed. Startup reads the current value, lays out the
 * points and measures the curve into a table of running lengths. Render then turns eased progress
 * into a distance, which PointAt looks up in that table, and passes the point found to the setter.
 * Startup has to come first, since Length is 0 until the table is filled.
 */
#include "platform/tween/PathTweener.h"

#include <algorithm>
#include <cmath>

namespace platform::tween::detail {
namespace {

// Samples per segment for the arc-length table: enough that the speed along
// a card-sized curve looks constant.
constexpr int kSamples = 16;

double Distance(Vector3 a, Vector3 b) {
    const Vector3 d = b - a;
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
}

// Gives p1 at u = 0 and p2 at u = 1; p0 and p3 only bend the curve between them.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u) {
    const float u2 = u * u, u3 = u2 * u;
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f;
}

}  // namespace

void PathTweener::Startup() {
    const Vector3 start = getter ? getter() : Vector3{};
    points_.clear();
    points_.push_back(start);
    for (const Vector3& w : waypoints) points_.push_back(relative ? start + w : w);

    // Entry s * kSamples + i is the length up to sample i of segment s, so two waypoints give 33
    // entries.
    lengths_.assign(1, 0.0);
    Vector3 last = points_.front();
    for (std::size_t s = 0; s + 1 < points_.size(); ++s) {
        for (int i = 1; i <= kSamples; ++i) {
            const Vector3 p = SegmentPoint(s, float(i) / kSamples);
            lengths_.push_back(lengths_.back() + Distance(last, p));
            last = p;
        }
    }
    // Until here a speed-based duration holds units per second: 10 units at 5 become 2 seconds.
    if (speedBased && !parent) duration = duration > 0 ? float(Length() / duration) : 0;
}

Vector3 PathTweener::SegmentPoint(std::size_t s, float u) const {
    // The ends are mirrored so the curve leaves the start towards the first
    // waypoint and arrives along the last segment.
    const Vector3& p1 = points_[s];
    const Vector3& p2 = points_[s + 1];
    const Vector3 p0 = s > 0 ? points_[s - 1] : p1 * 2 - p2;
    const Vector3 p3 = s + 2 < points_.size() ? points_[s + 2] : p2 * 2 - p1;
    return CatmullRom(p0, p1, p2, p3, u);
}

Vector3 PathTweener::PointAt(double distance) const {
    if (points_.size() < 2) return points_.empty() ? Vector3{} : points_.front();
    if (distance <= 0) return points_.front();
    if (distance >= Length()) return points_.back();
    const auto next = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
    // The distance lies strictly inside the curve here, so sample + 1 is a valid entry.
    const std::size_t sample = std::size_t(next - lengths_.begin()) - 1;
    const double a = lengths_[sample], b = lengths_[sample + 1];
    const double within = b > a ? (distance - a) / (b - a) : 0;
    // Sample 20, half way to the next, is segment 1 at u = 4.5 / 16.
    const std::size_t segment = sample / kSamples;
    const float u = float(((sample % kSamples) + within) / kSamples);
    return SegmentPoint(segment, u);
}

void PathTweener::Render(std::int64_t loopIndex, double position) {
    if (!setter) return;
    const float p = ease.Apply(static_cast<float>(LoopProgress(loopIndex, position)));
    if (points_.empty()) return;
    Vector3 value = p == 1 ? points_.back() : PointAt(p * Length());
    if (loopType == LoopType::Incremental && loopIndex > 0)
        value = value + (points_.back() - points_.front()) * float(loopIndex);
    setter(value);
}

void PathTweener::Release() {
    TweenCore::Release();
    getter = nullptr;
    setter = nullptr;
}

}  // namespace platform::tween::detail
