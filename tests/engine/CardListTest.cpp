/*
 * Checks card list building, searching and drawing by comparing results with short fixed lists and
 * with a second generator that replays the shared one. Tests that depend on randomness first
 * initialise the shared generator with a known seed, act, then compare its next value with a
 * reference started from the same seed. That comparison itself takes a value from the shared
 * generator, so a test must initialise again before checking another sequence. Lists keep the
 * order in which cards were added, which the first-match expectations rely on.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/SequenceID.h"
#include "engine/base/RandomSeed.h"
#include "engine/base/SubtractiveGenerator.h"
#include "engine/logic/CardList.h"

using Lumo::CARD_KIND;
using Lumo::Data::DataCard;
using Lumo::Logic::CardList;

namespace {

CardList ListOf(std::initializer_list<std::pair<CARD_KIND, int>> cards) {
    CardList list;
    // Id 0 makes each card draw a fresh sequence id, so ids depend on earlier tests; compare these
    // cards by suit and rank.
    for (const auto& [kind, no] : cards) list.Add(DataCard::Create(kind, no, 0, false, false));
    return list;
}

// True when the shared generator has drawn exactly `draws` values since Init(seed).
bool HasDrawn(int32_t seed, int draws) {
    // The two generators agree on the next value if both stand at the same point, so one draw too
    // many or too few shows up as a mismatch.
    Lumo::Base::SubtractiveGenerator reference(seed);
    for (int i = 0; i < draws; ++i) reference.NextValue();
    return Lumo::Base::RandomSeed::Generator().NextValue() == reference.NextValue();
}

}  // namespace

TEST(CardList, TwoDecksAreMadeInOrderAndShuffledOnceWithOneDrawPerCard) {
    // Restarting the sequence makes the first card id 1, which the lookups by id below depend on.
    Lumo::SequenceID::Instance().Init();
    Lumo::Base::RandomSeed::Instance().Init(77);
    CardList deck;
    deck.CreateDeck(2, false);
    ASSERT_EQ(deck.Count(), 104);
    // Two decks give 2 * 52 = 104 draws. Shuffling the growing list after each deck would take 52
    // + 104 = 156.
    EXPECT_TRUE(HasDrawn(77, 104));
    // Ids rise spade Ace..King, diamond, heart, club, deck after deck.
    const DataCard* id1 = deck.Find(1);
    const DataCard* id14 = deck.Find(14);
    const DataCard* id52 = deck.Find(52);
    const DataCard* id53 = deck.Find(53);
    ASSERT_TRUE(id1 && id14 && id52 && id53);
    EXPECT_EQ(engine_test::Short(*id1), "S1");
    EXPECT_EQ(engine_test::Short(*id14), "D1");
    EXPECT_EQ(engine_test::Short(*id52), "C13");
    EXPECT_EQ(engine_test::Short(*id53), "S1");
    for (const auto& card : deck.Cards()) {
        EXPECT_FALSE(card->m_isCardFront);
        EXPECT_FALSE(card->m_touch_enable);
    }
}

TEST(CardList, WildTestDeckKeepsRanks) {
    Lumo::Base::RandomSeed::Instance().Init(3);
    CardList deck;
    deck.CreateDeck(1, true);
    int rankSum = 0;
    for (const auto& card : deck.Cards()) {
        EXPECT_EQ(card->m_card_kind, CARD_KIND::WILD);
        rankSum += card->m_card_no;
    }
    // Ranks 1 to 13 add up to 91, and the deck holds four such runs even though each card's kind
    // is wild.
    EXPECT_EQ(rankSum, 4 * 91);
}

TEST(CardList, FindNoRandomRangeTakesTheFirstCardMeetingTheCondition) {
    const CardList list = ListOf({{CARD_KIND::SPADE, 3},
                                  {CARD_KIND::HEART, 11},
                                  {CARD_KIND::DIAMOND, 6},
                                  {CARD_KIND::DIAMOND, 4},
                                  {CARD_KIND::HEART, 13},
                                  {CARD_KIND::CLOVER, 7},
                                  {CARD_KIND::WILD, 9}});
    struct Case { const char* name; int kind, min, max; const char* expected; };
    // Kinds are bit flags: 1 spade, 2 diamond, 4 heart, 8 club, and 0 sets no suit condition. A
    // bound of 0 is open, so hearts with 12 and 0 pass over H11 and reach H13. Bounds 5 and 3 mean
    // 3 to 5, which passes over D6 and takes D4.
    const Case cases[] = {
        {"all zeros is the front card", 0, 0, 0, "S3"},
        {"hearts of 12 or more", 4, 12, 0, "H13"},
        {"bounds in either order", 2, 5, 3, "D4"},
        {"exact card missing gives none, no other suit", 1, 7, 7, nullptr},
        {"any suit in a rank range", 0, 6, 8, "D6"},
        {"a wild card meets any suit condition", 1, 9, 9, "W9"},
        {"two suits", 8 | 4, 7, 11, "H11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataCard* found = list.FindNoRandomRange(c.kind, c.min, c.max);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(engine_test::Short(*found), c.expected);
        }
    }
}

TEST(CardList, LookUpsTakeTheFirstMatch) {
    const CardList list = ListOf({{CARD_KIND::HEART, 5}, {CARD_KIND::SPADE, 5}, {CARD_KIND::CLOVER, 2}});
    EXPECT_EQ(engine_test::Short(*list.Find(CARD_KIND::SPADE, 5)), "S5");
    EXPECT_EQ(list.Find(CARD_KIND::SPADE, 2), nullptr);
    EXPECT_EQ(engine_test::Short(*list.FindNo(5)), "H5");
    // 8 | 1 accepts clubs and spades: H5 is passed over and S5 comes before C2.
    EXPECT_EQ(engine_test::Short(*list.FindKind(8 | 1)), "S5");
    EXPECT_EQ(engine_test::Short(*list.First()), "H5");
    EXPECT_EQ(engine_test::Short(*list.Last()), "C2");
    const CardList empty;
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.Last(), nullptr);
}

TEST(CardList, ChooseCardMakesANewShuffledDeckWhenItRunsOut) {
    Lumo::Base::RandomSeed::Instance().Init(9);
    CardList list = ListOf({{CARD_KIND::SPADE, 1}, {CARD_KIND::SPADE, 2}});
    std::vector<Lumo::Logic::CardPtr> taken;
    list.ChooseCard(4, taken);
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(engine_test::Short(*taken[0]), "S1");
    EXPECT_EQ(engine_test::Short(*taken[1]), "S2");
    // The two listed cards go first, then a new deck of 52 supplies the other two, leaving 50.
    EXPECT_EQ(list.Count(), 50);
    EXPECT_TRUE(HasDrawn(9, 52));
}

TEST(CardList, RandomPosDrawsOnlyForAFilledList) {
    Lumo::Base::RandomSeed::Instance().Init(21);
    const CardList empty;
    EXPECT_EQ(empty.RandomPos(), 0);
    EXPECT_TRUE(HasDrawn(21, 0));

    // The check above consumed a value, so the generator has to be restarted before the next
    // expectation.
    Lumo::Base::RandomSeed::Instance().Init(21);
    const CardList three = ListOf({{CARD_KIND::SPADE, 1}, {CARD_KIND::SPADE, 2}, {CARD_KIND::SPADE, 3}});
    EXPECT_EQ(three.RandomPos(), Lumo::Base::SubtractiveGenerator(21).NextValue() % 3);
}

TEST(CardList, DataHashListsCardObjectsInOrder) {
    const CardList list = ListOf({{CARD_KIND::CLOVER, 12}, {CARD_KIND::WILD, 1}});
    nlohmann::json table;
    list.DataHash(table, "Cards");
    ASSERT_EQ(table["Cards"].size(), 2u);
    // Kinds are written as their numeric flags; wild is 15, the four suit bits together.
    EXPECT_EQ(table["Cards"][0]["CardKind"], 8);
    EXPECT_EQ(table["Cards"][1]["CardKind"], 15);
}
