// The model player's win rates and the difficulty bands cut from them.

#include <gtest/gtest.h>

#include "SolverTestSupport.h"
#include "engine/logic/ModelPlayer.h"
#include "engine/logic/WinRateBands.h"

using Lumo::Logic::DealBoard;
using Lumo::Logic::ModelPlayer;
using Lumo::Logic::WinRateBands;
using solver_test::DealDocument;
using solver_test::TinyCard;
using solver_test::TinySlot;

namespace {

// Dereferences the parsed board without a check, so the slots and stock passed in must form a
// document that FromDocument accepts.
DealBoard Board(const std::vector<TinySlot>& slots, const std::vector<TinyCard>& stock) {
    return *DealBoard::FromDocument(DealDocument(slots, stock));
}

}  // namespace

TEST(ModelPlayer, WinRatesOfPlainDeals) {
    struct Case {
        const char* name;
        DealBoard board;
        int low, high;
    };
    // The bounds are inclusive, so equal bounds demand an exact rate. In the second deal the 5
    // takes the 4 and the 3 follows, but 9 needs an 8 or a 10, which never comes. The upper bound
    // of 99 in the third demands at least some losses.
    const Case cases[] = {
        {"one run from the opening card always wins", Board({{1, 4}, {2, 5}, {3, 6}}, {{3}}), 100, 100},
        {"a card no rank reaches never goes", Board({{1, 4}, {2, 9}}, {{5}, {3}}), 0, 0},
        // On the 5, the run 6-7 leaves the 4 for the 3 to come; playing the 4
        // first strands both. Only the occasional random pick loses.
        {"the longer run is preferred", Board({{1, 4}, {2, 6}, {3, 7}}, {{5}, {3}}), 85, 99},
    };
    const ModelPlayer player;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int rate = player.WinRate(c.board, 200);
        EXPECT_GE(rate, c.low);
        EXPECT_LE(rate, c.high);
    }
}

TEST(ModelPlayer, SameCardsSameRateWhateverTheCardIds) {
    // A face-down card under the first run, so plays differ between seeds.
    const std::vector<TinySlot> slots = {{1, 4}, {2, 6}, {3, 5, {1, 2}}, {4, 3}, {5, 7}};
    DealBoard a = Board(slots, {{5}, {2}, {8}, {6}});
    DealBoard b = a;
    // Shifts only the ids of the board cards, for example 1 to 1001; ranks, suits and covers stay
    // equal, so any change in the rate would come from the ids.
    for (auto& slot : b.slots) slot.card.id += 1000;
    const ModelPlayer player;
    // Repeatability comes first: if the same board could give two rates, the comparison with b
    // would prove nothing.
    EXPECT_EQ(player.WinRate(a, 300), player.WinRate(a, 300));
    EXPECT_EQ(player.WinRate(a, 300), player.WinRate(b, 300));
}

TEST(WinRateBands, CutsSixContiguousBandsHardestLast) {
    struct Case {
        const char* name;
        std::vector<int32_t> rates;
        bool single;
    };
    std::vector<int32_t> even;
    // 600 samples over 101 rates: 0 to 94 occur six times each, 95 to 100 five times.
    for (int i = 0; i < 600; ++i) even.push_back(i % 101);
    std::vector<int32_t> tied(300, 0);  // half the sample at 0 %
    for (int i = 0; i < 300; ++i) tied.push_back(1 + i % 100);
    // Six bands need at least six different rates, so the last two samples must report Single. The
    // tied sample has enough rates, but half its weight sits on 0.
    const Case cases[] = {
        {"rates spread evenly", even, false},
        {"half the sample tied at zero", tied, false},
        {"one rate only", std::vector<int32_t>(100, 100), true},
        {"five rates only", {10, 20, 30, 40, 50, 10, 20}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bands = WinRateBands::FromSample(c.rates);
        EXPECT_EQ(bands.Single(), c.single);
        EXPECT_EQ(bands.bands[0].hi, 100);
        EXPECT_EQ(bands.bands[5].lo, 0);
        if (c.single) continue;
        std::array<int, 6> held{};
        // Difficulties run from 1 to 6 while the counters start at 0.
        for (int32_t rate : c.rates) ++held[static_cast<size_t>(bands.DifficultyOf(rate) - 1)];
        for (int d = 0; d < 6; ++d) {
            EXPECT_LE(bands.bands[d].lo, bands.bands[d].hi);
            if (d > 0) {
                // Together with the fixed ends 100 and 0, this leaves no gap or overlap, so every
                // whole rate falls into exactly one band.
                EXPECT_EQ(bands.bands[d].hi + 1, bands.bands[d - 1].lo);
            }
            EXPECT_GT(held[d], 0) << "difficulty " << d + 1;
        }
    }
    // An even spread gives each difficulty about a sixth.
    const auto bands = WinRateBands::FromSample(even);
    for (int d = 1; d <= 6; ++d) {
        int held = 0;
        for (int32_t rate : even) held += bands.DifficultyOf(rate) == d ? 1 : 0;
        // A sixth is 100 samples, but a cut can only fall between whole rates: 16 rates of six
        // samples hold 96 and 17 hold 102, hence the tolerance.
        EXPECT_NEAR(held, 100, 6) << "difficulty " << d;
    }
}
