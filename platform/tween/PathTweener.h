#pragma once
// A move along a Catmull-Rom spline that starts at the current position and
// passes through every waypoint, at constant speed along the curve.

#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/tween/TweenCore.h"

namespace platform::tween::detail {

class PathTweener final : public TweenCore {
public:
    std::function<Vector3()> getter;
    std::function<void(Vector3)> setter;
    std::vector<Vector3> waypoints;
    bool relative = false;   // waypoints are offsets from the start

    void SetRelative(bool value) override { relative = value; }
    void Release() override;

    // The spline point at `distance` along the curve (tests and Render).
    Vector3 PointAt(double distance) const;
    double Length() const { return lengths_.empty() ? 0 : lengths_.back(); }

protected:
    void Startup() override;
    void Render(std::int64_t loopIndex, double position) override;

private:
    Vector3 SegmentPoint(std::size_t segment, float u) const;

    std::vector<Vector3> points_;   // start, then the waypoints
    std::vector<double> lengths_;   // arc length at each sample
};

}  // namespace platform::tween::detail
