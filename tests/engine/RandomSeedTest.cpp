/*
 * Fixes the random streams that deals are built from, from raw generator values up to a shuffled
 * deck, and the numbering of dealt cards. The generator tests use local generators, while the
 * later ones go through the single RandomSeed instance and therefore call Init before drawing.
 * Card ids come from a counter that runs on across deals, apart from the seed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineTestSupport.h"
#include "engine/SequenceID.h"
#include "engine/base/RandomSeed.h"
#include "engine/base/SubtractiveGenerator.h"
#include "engine/logic/CardList.h"
#include "platform/core/Clock.h"
#include "platform/core/Time.h"

using Lumo::Base::RandomSeed;
using Lumo::Base::SubtractiveGenerator;

namespace {

// Builds a new generator on each call, so the list starts at the seed's first value and calls do
// not disturb one another.
std::vector<int32_t> FirstValues(int32_t seed, int count) {
    SubtractiveGenerator generator(seed);
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(generator.NextValue());
    return values;
}

}  // namespace

// Every device must draw these exact values, so they are fixed here.
TEST(DealGenerator, FirstValuesMatchTheFixedSequence) {
    struct Case { const char* name; int32_t seed; std::vector<int32_t> expected; };
    // The INT32_MIN row takes its expectation from INT32_MAX because the absolute value of
    // INT32_MIN does not fit a 32-bit integer.
    const Case cases[] = {
        {"seed 1", 1, {534011718, 237820880, 1002897798}},
        {"seed 12345", 12345, {143337951, 150666398, 1663795458}},
        {"seed -1 uses the absolute value", -1, {534011718, 237820880, 1002897798}},
        {"seed INT32_MIN behaves as INT32_MAX", INT32_MIN, FirstValues(INT32_MAX, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstValues(c.seed, 3), c.expected);
    }
    // Long runs stay identical too (the table wraps around after 55 draws).
    EXPECT_EQ(FirstValues(-12345, 200), FirstValues(12345, 200));
}

TEST(DealGenerator, RangeIsMinPlusValueModSpanAndAlwaysDraws) {
    SubtractiveGenerator generator(1);
    // The upper bound is exclusive, so the span is 1 and anything modulo 1 is 0: the result must
    // be i itself, also for a negative minimum.
    for (int32_t i : {0, 5, -3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(generator.Range(i, i + 1), i);
    }
    // Each single-number range still consumed its value: the fourth comes next.
    EXPECT_EQ(generator.NextValue(), FirstValues(1, 4)[3]);
    // 534011718 mod 10 is 8, so the range gives 18.
    SubtractiveGenerator fresh(1);
    EXPECT_EQ(fresh.Range(10, 20), 10 + 534011718 % 10);
}

TEST(DealGenerator, SampleFormsAreApartFromTheDealForm) {
    SubtractiveGenerator a(12345);
    SubtractiveGenerator b(12345);
    // g = 143337951: the deal form gives 143337951 mod 1000 = 951, the
    // sample form truncates g / MBIG * 1000 = 66.7 to 66.
    EXPECT_EQ(a.Range(0, 1000), 951);
    EXPECT_EQ(b.SampleRange(0, 1000), 66);
    // A third generator is needed because a and b have each used up their first value. The
    // expected fraction is about 0.0667.
    SubtractiveGenerator c(12345);
    EXPECT_DOUBLE_EQ(c.NextDouble(), 143337951 * (1.0 / 2147483647));
}

// The seed is the low 32 bits of the clock plus the frame time in whole milliseconds: 0x56789ABC +
// 16 = 0x56789ACC, with 16.9 ms cut to 16.
TEST(RandomSeed, InitZeroMakesATimeBasedSeedThatDealsAgain) {
    platform::Clock::SetTestNow(0x1234'5678'9ABCLL);
    platform::Time::Reset();
    platform::Time::BeginFrame(0.0169f);  // 16 ms
    auto& random = RandomSeed::Instance();
    random.Init(0);
    EXPECT_EQ(random.Seed(), static_cast<int32_t>(0x5678'9ABCu + 16u));
    const int32_t first = random.Range(0, 1000000);
    // Seed() returns the seed that was made, not the 0 passed in, so a deal started from time can
    // be repeated.
    random.Init(random.Seed());
    EXPECT_EQ(random.Range(0, 1000000), first);
    // The test clock and frame time are process-wide, so they are put back for the tests that
    // follow.
    platform::Clock::SetTestNow(std::nullopt);
    platform::Time::Reset();
}

TEST(RandomSeed, NextIsASeparateFifteenBitStep) {
    auto& random = RandomSeed::Instance();
    random.Init(1);
    // m = 1 * 214013 + 2531011 = 2745024; bits 16..30 of it.
    EXPECT_EQ(random.Next(), (2745024 >> 16) & 0x7FFF);
    // The second step continues from the full 32-bit state, not from the 15 bits returned, and
    // unsigned arithmetic wraps it modulo 2^32.
    const uint32_t m2 = 2745024u * 214013u + 2531011u;
    EXPECT_EQ(random.Next(), static_cast<int32_t>((m2 >> 16) & 0x7FFF));
    // The deal generator was not touched.
    EXPECT_EQ(random.Range(0, 2147483647), 534011718);
}

TEST(RandomSeed, SeedOneShufflesTheKnownDeck) {
    engine_test::StageLists lists(engine_test::Assets{});
    // The deck is shuffled from the shared generator, so seeding must come directly before
    // CreateDeck; a draw in between would change the order.
    RandomSeed::Instance().Init(1);
    Lumo::Logic::CardList deck;
    deck.CreateDeck(1, false);
    ASSERT_EQ(deck.Count(), 52);
    std::vector<std::string> front, back;
    for (int i = 0; i < 6; ++i) front.push_back(engine_test::Short(*deck.Cards()[i]));
    for (int i = 49; i < 52; ++i) back.push_back(engine_test::Short(*deck.Cards()[i]));
    EXPECT_EQ(front, (std::vector<std::string>{"S7", "H2", "C12", "S12", "D8", "S8"}));
    EXPECT_EQ(back, (std::vector<std::string>{"C9", "D11", "C6"}));
}

TEST(SequenceID, IdsStartAtOneAndKeepRisingAcrossDeals) {
    engine_test::StageLists lists(engine_test::FixtureAssets());
    const auto first = engine_test::Deal(Lumo::GAME_MODE::WINNING, 1, 1, 5);
    const auto second = engine_test::Deal(Lumo::GAME_MODE::WINNING, 1, 1, 5);
    // Gathers the ids of board and hand cards and sorts them, since only the set of ids matters
    // here and not where each card was dealt.
    const auto ids = [](const engine_test::Json& document) {
        std::vector<int> all;
        for (const auto& card : document["PlayCard"]) all.push_back(card["CardID"]);
        for (const auto& card : document["HandCard"]) all.push_back(card["CardID"]);
        std::sort(all.begin(), all.end());
        return all;
    };
    // The first deal must hold ids 1 to 52 and the second 53 to 104, which needs the id counter to
    // be at its start when this test deals.
    std::vector<int> expectFirst(52), expectSecond(52);
    for (int i = 0; i < 52; ++i) {
        expectFirst[i] = i + 1;
        expectSecond[i] = i + 53;
    }
    EXPECT_EQ(ids(first), expectFirst);
    EXPECT_EQ(ids(second), expectSecond);
    // Same seed, same cards: only the ids moved on.
    EXPECT_EQ(engine_test::Short(first["PlayCard"][0]), engine_test::Short(second["PlayCard"][0]));
}
