#pragma once
// Difficulty bands of a layout by win rate: difficulty 1 holds the deals the
// model player wins most often, difficulty 6 those it wins least. The bands
// are whole-percent ranges that together cover 0..100 without overlap; they
// are cut from a sample of the layout's clearable deals so that each band
// holds as near a sixth of the sample as ties allow.

#include <array>
#include <cstdint>
#include <vector>

namespace Lumo::Logic {

struct WinRateBand {
    int32_t lo = 0;  // percent, inclusive
    int32_t hi = 0;  // percent, inclusive
    bool Contains(int32_t rate) const { return rate >= lo && rate <= hi; }
};

struct WinRateBands {
    static constexpr int COUNT = 6;

    std::array<WinRateBand, COUNT> bands{};  // bands[0] is difficulty 1

    // Cuts the bands from a sample of win rates (0..100). With fewer than six
    // distinct rates the deals cannot be told apart, and every difficulty
    // gets the one band 0..100.
    static WinRateBands FromSample(const std::vector<int32_t>& rates);

    // 1..6: the difficulty whose band holds the rate.
    int32_t DifficultyOf(int32_t rate) const;
    bool Single() const { return bands[0].lo == bands[COUNT - 1].lo; }
};

}  // namespace Lumo::Logic
