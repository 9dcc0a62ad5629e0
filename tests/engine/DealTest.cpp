// Dealing: layout, difficulty and seed choice, the three filling passes and
// the stock.

#include <gtest/gtest.h>

#include <set>

#include "EngineTestSupport.h"
#include "engine/SequenceID.h"
#include "engine/base/RandomSeed.h"
#include "engine/logic/BaseStage.h"
#include "engine/logic/CardList.h"
#include "engine/logic/LogicManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

using engine_test::Assets;
using engine_test::Deal;
using engine_test::Json;
using engine_test::OneLayout;
using engine_test::Short;
using engine_test::StageLists;
using Lumo::GAME_MODE;

namespace {

const std::string kWinning = "Data/WinningStageList";
const std::string kFreeSlot = R"({"m_id": 1})";

// Builds a JSON array of slots with ids 1 to count; a count of 0 gives an empty array. The extra
// text is pasted straight after the id, so it must begin with a comma to keep the JSON valid.
std::string Slots(int count, const std::string& extra = "") {
    std::string slots = "[";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) slots += ',';
        slots += R"({"m_id": )";
        slots += std::to_string(i);
        slots += extra;
        slots += '}';
    }
    return slots + "]";
}

// The deck a deal of this seed shuffles, with the ids it would carry.
std::vector<std::string> ShuffledDeck(int32_t seed, int decks = 1) {
    // The generator is shared, so this reseeds it for later users too. Building the deck also
    // takes card ids, which is why tests that compare ids reset SequenceID themselves.
    Lumo::Base::RandomSeed::Instance().Init(seed);
    Lumo::Logic::CardList deck;
    deck.CreateDeck(decks, false);
    std::vector<std::string> cards;
    for (const auto& card : deck.Cards()) cards.push_back(Short(*card));
    return cards;
}

// Keeps the order of the document, where the last entry is the top of the stock. The document is
// const, so indexing it inserts nothing and HandCard must already be there.
std::vector<std::string> HandShorts(const Json& document) {
    std::vector<std::string> cards;
    for (const auto& card : document["HandCard"]) cards.push_back(Short(card));
    return cards;
}

// Returns a pointer into the document, valid only while that document lives unchanged, or null
// when no card lies in the slot.
const Json* PlayCardOf(const Json& document, int slotId) {
    for (const auto& card : document["PlayCard"]) {
        if (card["SlotID"] == slotId) return &card;
    }
    return nullptr;
}

}  // namespace

TEST(Deal, StageNumbersWrapAroundTheList) {
    std::string stages;
    for (int i = 0; i < 10; ++i) {
        if (i) stages += ',';
        stages += R"({"m_stage": )" + std::to_string(101 + i) + R"(, "m_listSlot": [{"m_id": 1}]})";
    }
    StageLists lists(Assets{{kWinning, R"({"m_listStage": [)" + stages + "]}"}});
    struct Case { int stage; int mapId; };
    // The expected entry, counted from 0, is (stage - 1) % 10: stage 25 gives 4 and so map 105,
    // while 11 returns to the first. The largest int gives 6, map 107; arithmetic that added to
    // the stage first would overflow.
    const Case cases[] = {{25, 105}, {1, 101}, {10, 110}, {11, 101}, {2147483647, 101 + (2147483646 % 10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        const auto document = Deal(GAME_MODE::WINNING, c.stage, 1, 3);
        EXPECT_EQ(document["Stage"], c.stage);
        EXPECT_EQ(document["MapID"], c.mapId);
    }
}

TEST(Deal, StageZeroPicksALayoutAndReportsItsPosition) {
    StageLists lists(Assets{{kWinning, R"({"m_listStage": [{"m_stage": 7, "m_listSlot": [{"m_id": 1}]},
                                                   {"m_stage": 8, "m_listSlot": [{"m_id": 1}]},
                                                   {"m_stage": 9, "m_listSlot": [{"m_id": 1}]}]})"}});
    platform::Random::Seed(11);
    std::set<int> positions;
    for (int i = 0; i < 30; ++i) {
        const auto document = Deal(GAME_MODE::WINNING, 0, 1, 3);
        const int position = document["Stage"];
        positions.insert(position);
        // Maps 7, 8 and 9 sit at positions 1, 2 and 3, hence the offset of 6.
        EXPECT_EQ(document["MapID"], 6 + position);
    }
    EXPECT_EQ(positions, (std::set<int>{1, 2, 3}));
}

TEST(Deal, SeedAndWinRateChoice) {
    // Each win rate tells which list it came from: seed 777 has 71 in the first difficulty list
    // and 72 in the second, so the rate reported with it shows which entry was used.
    const std::string seeds = R"("m_seeds": [{"m_seed": 4242, "m_win_rate": 42}, {"m_seed": 5, "m_win_rate": 55}],
        "m_seeds_1": [{"m_seed": 10, "m_win_rate": 1}, {"m_seed": 777, "m_win_rate": 71}],
        "m_seeds_2": [{"m_seed": 20, "m_win_rate": 2}, {"m_seed": 777, "m_win_rate": 72}],
        "m_seeds_3": [{"m_seed": 30, "m_win_rate": 3}], "m_seeds_4": [{"m_seed": 12345, "m_win_rate": 4}],
        "m_seeds_5": [{"m_seed": 50, "m_win_rate": 5}], "m_seeds_6": [{"m_seed": 60, "m_win_rate": 6}])";
    StageLists lists(Assets{{kWinning, OneLayout("[" + kFreeSlot + "]", seeds)}});
    struct Case { const char* name; int difficulty, seed, expectSeed, expectWin; };
    // With difficulty 5 and seed 777, m_seeds_5 has no match, so the lists are tried from the
    // first one and 71 is reported before 72 is reached. Seed 5 is only in the general list, so
    // asking for it by number reports rate 0, not 55.
    const Case cases[] = {
        {"difficulty 7 with seed 0 draws from the general list", 7, 0, 4242, 42},
        {"a known seed in the chosen list", 2, 777, 777, 72},
        {"known only in m_seeds_4 while 2 is asked", 2, 12345, 12345, 4},
        {"the first difficulty list holding it wins", 5, 777, 777, 71},
        {"the general list is not a fall-back", 3, 5, 5, 0},
        {"a seed in no list still deals, win rate 0", 1, 99999, 99999, 0},
    };
    // The general list holds two seeds; make the pick repeatable and allow both.
    platform::Random::Seed(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = Deal(GAME_MODE::WINNING, 1, c.difficulty, c.seed);
        // A seed of 0 leaves the choice to the deal, so this row's expected values go unread.
        // Either general entry passes, provided the seed and the rate belong together.
        if (c.seed == 0) {
            EXPECT_TRUE(document["Seed"] == 4242 || document["Seed"] == 5);
            EXPECT_EQ(document["Win"], document["Seed"] == 4242 ? 42 : 55);
        } else {
            EXPECT_EQ(document["Seed"], c.expectSeed);
            EXPECT_EQ(document["Win"], c.expectWin);
        }
    }
}

TEST(Deal, DifficultyZeroDrawsOneToSixFirst) {
    std::string seeds = R"("m_seeds": [{"m_seed": 1000, "m_win_rate": 0}])";
    for (int d = 1; d <= 6; ++d) {
        // List d holds the single seed 10 * d with rate d, so the Win value names the difficulty
        // drawn and the seed confirms it: difficulty 4 must give seed 40. The general list would
        // give 1000 with rate 0 and fail.
        seeds += ", \"m_seeds_" + std::to_string(d) + R"(": [{"m_seed": )" + std::to_string(d * 10) +
                 R"(, "m_win_rate": )" + std::to_string(d) + "}]";
    }
    StageLists lists(Assets{{kWinning, OneLayout("[" + kFreeSlot + "]", seeds)}});
    platform::Random::Seed(5);
    std::set<int> difficulties;
    for (int i = 0; i < 60; ++i) {
        const auto document = Deal(GAME_MODE::WINNING, 1, 0, 0);
        const int win = document["Win"];
        EXPECT_EQ(document["Seed"], win * 10) << "never the general list";
        difficulties.insert(win);
    }
    EXPECT_EQ(difficulties, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Deal, SeedZeroWithAnEmptyListDealsFromATimeBasedSeed) {
    StageLists lists(Assets{{kWinning, OneLayout(Slots(5))}});
    platform::Clock::SetTestNow(1'700'000'123'456LL);
    platform::Time::Reset();
    platform::Time::BeginFrame(0.02f);
    const auto document = Deal(GAME_MODE::WINNING, 1, 3, 0);
    // The seed is the low 32 bits of the time plus 20 for the frame of 0.02. That is 3488041536 +
    // 20 = 3488041556, which as a signed int is -806925740, so a negative seed has to work as
    // well.
    const auto expected = static_cast<int32_t>(static_cast<uint32_t>(1'700'000'123'456LL) + 20u);
    EXPECT_EQ(document["Seed"], expected);
    EXPECT_EQ(document["Win"], 0);
    const auto again = Deal(GAME_MODE::WINNING, 1, 3, expected);
    EXPECT_EQ(HandShorts(again), HandShorts(document));
    EXPECT_EQ(Short(again["PlayCard"][0]), Short(document["PlayCard"][0]));
    // Clock and frame time are shared with other tests. A failed EXPECT does not leave the test,
    // so this restoring still runs after one.
    platform::Clock::SetTestNow(std::nullopt);
    platform::Time::Reset();
}

TEST(Deal, FreeSlotsAndARandomStockTakeTheDeckInOrder) {
    // 28 free slots, 24 stock cards: together the whole shuffled deck.
    StageLists lists(Assets{{kWinning, OneLayout(Slots(28, R"(, "m_back": false, "m_touch_enable": true)"))}});
    const auto deck = ShuffledDeck(1);
    Lumo::SequenceID::Instance().Init();
    const auto document = Deal(GAME_MODE::WINNING, 1, 1, 1);
    ASSERT_EQ(document["PlayCard"].size(), 28u);
    for (int i = 0; i < 28; ++i) {
        SCOPED_TRACE(i);
        const auto& card = document["PlayCard"][i];
        // Slot i + 1 gets deck[i]; the 24 cards from index 28 on then form the stock.
        EXPECT_EQ(Short(card), deck[i]);
        EXPECT_EQ(card["CardFront"], true);
        EXPECT_EQ(card["Touch"], true);
    }
    const auto hand = HandShorts(document);
    EXPECT_EQ(hand, std::vector<std::string>(deck.begin() + 28, deck.end()));
    // Both lists above come from the same shuffle code and would change together. The literal card
    // pins the result for seed 1, so a changed generator or shuffle is noticed.
    EXPECT_EQ(hand.back(), "C6") << "the last card taken is the top of the stock";
    for (const auto& card : document["HandCard"]) {
        EXPECT_EQ(card["CardFront"], false);
        EXPECT_EQ(card["Touch"], false);
    }
}

TEST(Deal, ExactCardsFirstThenConditionsThenFreeSlots) {
    // Slot 1 is free, slot 2 wants a high heart, slot 3 exactly the queen of hearts.
    const std::string slots = R"([{"m_id": 1},
        {"m_id": 2, "m_ConditionCard": {"m_heart_check": true, "m_card_no_min": 12}},
        {"m_id": 3, "m_ConditionCard": {"m_heart_check": true, "m_card_no_min": 12, "m_card_no_max": 12}}])";
    StageLists lists(Assets{{kWinning, OneLayout(slots, R"("m_hand_count": 0)")}});
    // A seed whose deck holds the queen of hearts before the king, so a single
    // pass in slot order would give the queen to slot 2.
    int seed = 1;
    std::vector<std::string> deck;
    // Has no upper bound and ends at the first seed with the wanted order. Both iterators belong
    // to the same deck, so comparing them compares positions.
    for (;; ++seed) {
        deck = ShuffledDeck(seed);
        const auto queen = std::find(deck.begin(), deck.end(), "H12");
        const auto king = std::find(deck.begin(), deck.end(), "H13");
        if (queen < king) break;
    }
    const auto document = Deal(GAME_MODE::WINNING, 1, 1, seed);
    EXPECT_EQ(Short(*PlayCardOf(document, 3)), "H12");
    // Slot 2 would accept the queen or the king; with the queen already given to slot 3, only the
    // king is left.
    EXPECT_EQ(Short(*PlayCardOf(document, 2)), "H13");
    // The free slot takes the front card left after the two conditioned ones.
    deck.erase(std::remove_if(deck.begin(), deck.end(), [](const std::string& c) { return c == "H12" || c == "H13"; }), deck.end());
    EXPECT_EQ(Short(*PlayCardOf(document, 1)), deck.front());
}

TEST(Deal, ExactSlotsInTwoDecksTakeTheCopiesInDeckOrder) {
    StageLists lists(engine_test::FixtureAssets());
    // Level 1057 (third entry): slots 1, 2 and 3 all want exactly the 7 of clubs, two decks.
    Lumo::SequenceID::Instance().Init();
    Lumo::Base::RandomSeed::Instance().Init(31);
    Lumo::Logic::CardList deck;
    deck.CreateDeck(2, false);
    std::vector<int> sevenIds;
    for (const auto& card : deck.Cards()) {
        if (card->m_card_kind == Lumo::CARD_KIND::CLOVER && card->m_card_no == 7) sevenIds.push_back(card->m_card_seq_id);
    }
    ASSERT_EQ(sevenIds.size(), 2u);
    // The deal's deck is made the same way with the next 104 ids.

    const auto document = Deal(GAME_MODE::LEVEL, 3, 1, 31);
    EXPECT_EQ(document["MapID"], 1057);
    ASSERT_NE(PlayCardOf(document, 1), nullptr);
    ASSERT_NE(PlayCardOf(document, 2), nullptr);
    // Both decks are shuffled from seed 31, so cards at the same position differ only by the 104
    // ids used before: id 7 here would be 111 in the deal.
    EXPECT_EQ((*PlayCardOf(document, 1))["CardID"], sevenIds[0] + 104);
    EXPECT_EQ((*PlayCardOf(document, 2))["CardID"], sevenIds[1] + 104);
    EXPECT_EQ(PlayCardOf(document, 3), nullptr) << "no third 7 of clubs: the slot stays empty";
    EXPECT_EQ(document["Slot"].size(), 6u) << "but it is still listed";
    EXPECT_EQ(document["HandCard"].size(), 30u);
}

TEST(Deal, PredefinedStockMatchesRanksAndPutsTheFirstEntryOnTop) {
    const std::string hand = R"("m_hand_count": 5, "m_listHand": [{"kind": 1, "no": 13}, {"kind": 4, "no": 12}])";
    StageLists lists(Assets{{kWinning, OneLayout("[" + kFreeSlot + "]", hand)}});
    auto deck = ShuffledDeck(8);
    deck.erase(deck.begin());  // the free slot is filled before the stock
    // Skipping the suit letter compares ranks alone, so the entry's kind plays no part: the first
    // 13 of any suit is taken.
    const auto king = std::find_if(deck.begin(), deck.end(), [](const std::string& c) { return c.substr(1) == "13"; });
    // Copied because the erase on the next line invalidates the iterator.
    const std::string firstKing = *king;
    deck.erase(king);
    const auto queen = std::find_if(deck.begin(), deck.end(), [](const std::string& c) { return c.substr(1) == "12"; });
    const std::string firstQueen = *queen;
    deck.erase(queen);

    const auto document = Deal(GAME_MODE::WINNING, 1, 1, 8);
    // Drawn order: the king, the queen, then the dummy's front cards in order.
    EXPECT_EQ(HandShorts(document), (std::vector<std::string>{deck[2], deck[1], deck[0], firstQueen, firstKing}));
    // Five cards asked for minus two entries leave three fillers. The array runs from bottom to
    // top, so the king, drawn first, has the highest HandPos.
    EXPECT_EQ(document["HandCard"][4]["HandPos"], 4);
}

TEST(Deal, PredefinedEntriesWithoutACardAreSkipped) {
    // Rank 14 exists in no deck; the fillers still come to hand count minus entries.
    const std::string hand = R"("m_hand_count": 3, "m_listHand": [{"kind": 1, "no": 14}, {"kind": 1, "no": 1}])";
    StageLists lists(Assets{{kWinning, OneLayout("[" + kFreeSlot + "]", hand)}});
    const auto document = Deal(GAME_MODE::WINNING, 1, 1, 8);
    // Hand count 3 minus 2 entries gives one filler, and of the two entries only the ace finds a
    // card, so the stock has 2 cards rather than 3.
    ASSERT_EQ(document["HandCard"].size(), 2u);
    EXPECT_EQ(document["HandCard"][1]["CardNo"], 1);
}

TEST(Deal, ShortDeckLeavesTheLastSlotsEmptyAndTheStockShort) {
    StageLists lists(Assets{{kWinning, OneLayout(Slots(60))}});
    const auto document = Deal(GAME_MODE::WINNING, 1, 1, 2);
    // Running out of cards is not an error: 52 cards fill slots 1 to 52, slots 53 to 60 stay empty
    // and nothing remains for the stock.
    EXPECT_EQ(document["ret"], 0);
    EXPECT_EQ(document["Slot"].size(), 60u);
    EXPECT_EQ(document["PlayCard"].size(), 52u);
    EXPECT_EQ(document["PlayCard"].back()["SlotID"], 52);
    EXPECT_TRUE(document["HandCard"].empty());
}

TEST(Deal, WildTestMakesEveryCardWild) {
    StageLists lists(Assets{{kWinning, OneLayout(Slots(28))}});
    const auto document = Deal(GAME_MODE::WINNING, 1, 1, 4, true);
    int ranks = 0;
    for (const char* pile : {"PlayCard", "HandCard"}) {
        for (const auto& card : document[pile]) {
            EXPECT_EQ(card["CardKind"], 15);
            ranks += card["CardNo"].get<int>();
        }
    }
    // 28 slots and 24 stock cards cover the full deck. The ranks 1 to 13 add up to 91 in each of
    // four suits, 364 in all, so the total shows that cards turn wild but keep their ranks.
    EXPECT_EQ(ranks, 4 * 91);
}

TEST(Deal, SameStageAndSeedGiveTheSameCardsWhateverTheDifficulty) {
    StageLists lists(engine_test::FixtureAssets());
    const auto a = Deal(GAME_MODE::WINNING, 2, 1, 987654);
    const auto b = Deal(GAME_MODE::WINNING, 2, 6, 987654);
    ASSERT_EQ(a["PlayCard"].size(), b["PlayCard"].size());
    for (size_t i = 0; i < a["PlayCard"].size(); ++i) EXPECT_EQ(Short(a["PlayCard"][i]), Short(b["PlayCard"][i]));
    EXPECT_EQ(HandShorts(a), HandShorts(b));
}

TEST(PlayRule, AdjacentRanksWrapAndWildMatchesAll) {
    using Lumo::CARD_KIND;
    using Lumo::Data::DataCard;
    // Copies the created card out, so the table owns its cards and their addresses stay valid
    // through the loop.
    const auto card = [](CARD_KIND kind, int no) { return *DataCard::Create(kind, no, 1, true, true); };
    struct Case { const char* name; DataCard a, b; bool match; };
    // Ranks match when they are one apart on a circle of 13, so 13 meets 1 but 12 does not. A wild
    // card's own rank does not count: wild 0 and wild 9 both meet a five.
    const Case cases[] = {
        {"king on ace", card(CARD_KIND::SPADE, 13), card(CARD_KIND::HEART, 1), true},
        {"ace on king", card(CARD_KIND::SPADE, 1), card(CARD_KIND::HEART, 13), true},
        {"two on ace", card(CARD_KIND::CLOVER, 2), card(CARD_KIND::SPADE, 1), true},
        {"same suit adjacent", card(CARD_KIND::DIAMOND, 6), card(CARD_KIND::DIAMOND, 7), true},
        {"same rank", card(CARD_KIND::HEART, 5), card(CARD_KIND::CLOVER, 5), false},
        {"queen on ace", card(CARD_KIND::SPADE, 12), card(CARD_KIND::SPADE, 1), false},
        {"two apart", card(CARD_KIND::SPADE, 3), card(CARD_KIND::HEART, 5), false},
        {"wild on five", card(CARD_KIND::WILD, 0), card(CARD_KIND::HEART, 5), true},
        {"five on wild", card(CARD_KIND::HEART, 5), card(CARD_KIND::WILD, 9), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lumo::Logic::BaseStage::CheckCardCard(&c.a, &c.b), c.match);
        EXPECT_EQ(Lumo::Logic::LogicManager::Instance().CheckCardCard(&c.a, &c.b), c.match);
    }
    const DataCard any = card(CARD_KIND::WILD, 1);
    // A missing card matches nothing, even when the other is wild.
    EXPECT_FALSE(Lumo::Logic::BaseStage::CheckCardCard(&any, nullptr));
    EXPECT_FALSE(Lumo::Logic::BaseStage::CheckCardCard(nullptr, &any));
}
