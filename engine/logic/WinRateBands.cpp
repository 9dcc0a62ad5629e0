#include "engine/logic/WinRateBands.h"

#include <algorithm>
#include <limits>

namespace Lumo::Logic {

WinRateBands WinRateBands::FromSample(const std::vector<int32_t>& rates) {
    constexpr int BINS = 101;
    std::array<int64_t, BINS> count{};
    for (int32_t rate : rates) ++count[static_cast<size_t>(std::clamp(rate, 0, 100))];
    WinRateBands out;
    const auto distinct = std::count_if(count.begin(), count.end(), [](int64_t c) { return c > 0; });
    if (distinct < COUNT) {
        out.bands.fill({0, 100});
        return out;
    }

    // Split the bins 0..100 into six runs, hardest first, each holding some
    // of the sample, with the least squared distance from a sixth each.
    // cost[b][v]: best cost of bins 0..v in b + 1 runs; cut[b][v]: where run b starts.
    std::array<int64_t, BINS + 1> prefix{};
    for (int v = 0; v < BINS; ++v) prefix[static_cast<size_t>(v) + 1] = prefix[static_cast<size_t>(v)] + count[static_cast<size_t>(v)];
    const double target = static_cast<double>(rates.size()) / COUNT;
    const auto runCost = [&](int from, int to) -> double {  // bins from..to
        const int64_t n = prefix[static_cast<size_t>(to) + 1] - prefix[static_cast<size_t>(from)];
        if (n == 0) return std::numeric_limits<double>::infinity();
        const double d = static_cast<double>(n) - target;
        return d * d;
    };
    constexpr double INF = std::numeric_limits<double>::infinity();
    std::array<std::array<double, BINS>, COUNT> cost{};
    std::array<std::array<int, BINS>, COUNT> cut{};
    for (int v = 0; v < BINS; ++v) cost[0][static_cast<size_t>(v)] = runCost(0, v);
    for (int b = 1; b < COUNT; ++b) {
        for (int v = 0; v < BINS; ++v) {
            double best = INF;
            int where = -1;
            for (int s = 1; s <= v; ++s) {
                const double c = cost[static_cast<size_t>(b) - 1][static_cast<size_t>(s) - 1] + runCost(s, v);
                if (c < best) {
                    best = c;
                    where = s;
                }
            }
            cost[static_cast<size_t>(b)][static_cast<size_t>(v)] = best;
            cut[static_cast<size_t>(b)][static_cast<size_t>(v)] = where;
        }
    }
    // Walk back from the last run (the easiest, ending at 100).
    int hi = BINS - 1;
    for (int b = COUNT - 1; b >= 0; --b) {
        const int lo = b == 0 ? 0 : cut[static_cast<size_t>(b)][static_cast<size_t>(hi)];
        out.bands[static_cast<size_t>(COUNT - 1 - b)] = {lo, hi};
        hi = lo - 1;
    }
    return out;
}

int32_t WinRateBands::DifficultyOf(int32_t rate) const {
    for (int d = 0; d < COUNT; ++d) {
        if (bands[static_cast<size_t>(d)].Contains(rate)) return d + 1;
    }
    return COUNT;
}

}  // namespace Lumo::Logic
