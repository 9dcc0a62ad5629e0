/*
 * Checks ReplayPvpStream, which plays a list of recorded actions on the deal named by stage,
 * difficulty and seed, and reports whether they were legal, the cards and stock left, and a score
 * cap. Streams come either from a greedy player or from a board that a test deals itself to pick a
 * card by hand. Both ways work only if that deal and the replay get the same three values, hence
 * the shared constants. The last test covers a side effect instead: the process-wide random
 * generator must come through a replay unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "backend/battle/PvpReplay.h"
#include "engine/base/RandomSeed.h"
#include "engine/logic/BaseStage.h"
#include "tests/backend/GreedyStream.h"

using backend::battle::ReplayPvpStream;
using nlohmann::json;

namespace {

class PvpReplayTest : public ::testing::Test {
protected:
    void SetUp() override { backend_test::UseGameStageLists(); }
};

constexpr int kStage = 3, kDifficult = 2, kSeed = 77;

TEST_F(PvpReplayTest, ALegalStreamLeavesTheBoardItPlayedAndAnUndoTakesAMoveBack) {
    const auto played = backend_test::PlayGreedy(kStage, kDifficult, kSeed);
    // The undo part below needs a play in the stream; without one its loop would copy the whole
    // stream and the undo would have no play to take back.
    ASSERT_GT(played.plays, 2);
    const auto replay = ReplayPvpStream(kStage, kDifficult, kSeed, played.actions);
    ASSERT_TRUE(replay.legal) << replay.fault;
    EXPECT_EQ(replay.remainCard, played.remainCard);
    // Each play is worth 450, and a cleared board adds 50 + 16667 plus 100 per stock card left.
    // Ten plays with cards remaining cap at 4500; ten that clear the board with 3 stock cards left
    // cap at 4500 + 16717 + 300 = 21517.
    EXPECT_EQ(replay.scoreCap, int64_t(played.plays) * 450 + (played.remainCard == 0 ? 50 + 16667 + 100 * replay.stockLeft : 0));

    const auto nothing = ReplayPvpStream(kStage, kDifficult, kSeed, json::array());
    ASSERT_TRUE(nothing.legal);
    EXPECT_EQ(nothing.scoreCap, 0);

    // The first play and its undo: the board as dealt, nothing earned.
    json actions = json::array();
    // Draws made before the first play stay in the stream. They do not change the number of cards
    // on the board, so the result can still be compared with the empty stream.
    for (const auto& a : played.actions) {
        actions.push_back(a);
        if (a["type"] == 2) break;
    }
    actions.push_back({{"type", 3}, {"cardNum", 0}, {"cardID", 0}, {"idleSec", 0.0}});
    const auto undone = ReplayPvpStream(kStage, kDifficult, kSeed, actions);
    ASSERT_TRUE(undone.legal) << undone.fault;
    EXPECT_EQ(undone.remainCard, nothing.remainCard);
    EXPECT_EQ(undone.scoreCap, 0);
}

// The game turns the first stock card onto the waste as it deals and sends
// no action for it: a first play onto that card is legal, and a draw comes
// from what is left of the stock.
TEST_F(PvpReplayTest, TheStreamStartsOnTheDealsOpeningCard) {
    auto board = Lumo::Logic::BaseStage::NEW(Lumo::GAME_MODE::BATTLE, kStage);
    ASSERT_EQ(board->Init(kDifficult, kSeed, false), Lumo::Logic::DealStatus::OK);
    // A cardID is the card's sequence id counted from the deal's lowest, starting at 1: with a
    // lowest of 41, card 45 is sent as 5. Board and stock both count towards the lowest, and it is
    // taken before the opening card leaves the stock, in case that card holds it.
    int32_t lowest = std::numeric_limits<int32_t>::max();
    int onBoard = 0;
    // The comma puts the count under the same if as the minimum, so empty slots are not counted.
    for (const auto& slot : board->m_slots.Slots())
        if (slot.card) lowest = std::min(lowest, slot.card->m_card_seq_id), ++onBoard;
    for (const auto& card : board->m_HandCard.Cards()) lowest = std::min(lowest, card->m_card_seq_id);
    const int stock = board->m_HandCard.Count();
    json opening = json::object();
    board->HandOpenHash(opening);  // what the deal does on the screen
    json first;
    for (const auto& slot : board->m_slots.Slots())
        if (slot.card && slot.card->m_touch_enable &&
            Lumo::Logic::BaseStage::CheckCardCard(slot.card.get(), board->m_TrashCard.Last()))
            first = {{"type", 2}, {"cardNum", slot.card->m_card_no}, {"cardID", slot.card->m_card_seq_id - lowest + 1},
                     {"idleSec", 0.0}};
    ASSERT_FALSE(first.is_null()) << "the deal has no card that fits its opening card";

    const auto played = ReplayPvpStream(kStage, kDifficult, kSeed, json::array({first}));
    ASSERT_TRUE(played.legal) << played.fault;
    EXPECT_EQ(played.remainCard, onBoard - 1);
    EXPECT_EQ(played.stockLeft, stock - 1);

    // Every card left in the stock can be drawn, and no more.
    const json draw = {{"type", 1}, {"cardNum", 0}, {"cardID", 0}, {"idleSec", 0.0}};
    json drawAll = json::array();
    // With a stock of 20 the opening card leaves 19 draws; the 20th must be refused.
    for (int i = 0; i < stock - 1; ++i) drawAll.push_back(draw);
    EXPECT_TRUE(ReplayPvpStream(kStage, kDifficult, kSeed, drawAll).legal);
    drawAll.push_back(draw);
    EXPECT_FALSE(ReplayPvpStream(kStage, kDifficult, kSeed, drawAll).legal);
}

TEST_F(PvpReplayTest, IllegalActionsAreRefused) {
    const auto played = backend_test::PlayGreedy(kStage, kDifficult, kSeed);
    const json stock = {{"type", 1}, {"cardNum", 0}, {"cardID", 0}, {"idleSec", 0.0}};
    json drained = json::array();
    // Sixty draws run past the end of any stock of up to 60 cards, since the opening card has
    // already taken one.
    for (int i = 0; i < 60; ++i) drained.push_back(stock);
    // The same card played twice: the second time it is on the waste, not the board.
    json twice = json::array();
    for (const auto& a : played.actions) {
        twice.push_back(a);
        if (a["type"] == 2) {
            twice.push_back(a);
            break;
        }
    }
    // An uncovered card of the deal that does not fit the deal's opening card.
    json misfit;
    {
        auto board = Lumo::Logic::BaseStage::NEW(Lumo::GAME_MODE::BATTLE, kStage);
        ASSERT_EQ(board->Init(kDifficult, kSeed, false), Lumo::Logic::DealStatus::OK);
        int32_t lowest = std::numeric_limits<int32_t>::max();
        for (const auto& slot : board->m_slots.Slots())
            if (slot.card) lowest = std::min(lowest, slot.card->m_card_seq_id);
        for (const auto& card : board->m_HandCard.Cards()) lowest = std::min(lowest, card->m_card_seq_id);
        json opening = json::object();
        board->HandOpenHash(opening);
        // Only touchable cards qualify, so the refusal comes from the card's value and not from
        // its being covered.
        for (const auto& slot : board->m_slots.Slots())
            if (slot.card && slot.card->m_touch_enable &&
                !Lumo::Logic::BaseStage::CheckCardCard(slot.card.get(), board->m_TrashCard.Last()))
                misfit = json::array({{{"type", 2}, {"cardNum", slot.card->m_card_no},
                                       {"cardID", slot.card->m_card_seq_id - lowest + 1}, {"idleSec", 0.0}}});
        ASSERT_FALSE(misfit.is_null()) << "every uncovered card of the deal fits its opening card";
    }
    struct Case {
        const char* name;
        json actions;
    };
    const Case cases[] = {
        {"a card not in the deal", json::array({{{"type", 2}, {"cardNum", 1}, {"cardID", 999}, {"idleSec", 0.0}}})},
        {"an uncovered card that does not fit the waste", misfit},
        {"a card played twice", twice},
        {"the stock drawn past its end", drained},
        {"an undo of the deal's opening card", json::array({{{"type", 3}, {"cardNum", 0}, {"cardID", 0}, {"idleSec", 0.0}}})},
        {"an unknown type", json::array({{{"type", 7}, {"cardNum", 0}, {"cardID", 0}, {"idleSec", 0.0}}})},
        {"no card id", json::array({{{"type", 2}, {"cardNum", 1}}})},
        {"not an object", json::array({5})},
        {"not a list", json::object()},
    };
    // Malformed input must come back as not legal; an exception would fail the test too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReplayPvpStream(kStage, kDifficult, kSeed, c.actions).legal);
    }
}

// The replay runs inside the game's process in the embedded cloud: the game's
// deal generator goes on where it was.
TEST_F(PvpReplayTest, AReplayLeavesTheDealGeneratorWhereItWas) {
    const auto played = backend_test::PlayGreedy(kStage, kDifficult, kSeed);
    auto& random = Lumo::Base::RandomSeed::Instance();
    random.Init(12345);
    // One draw moves the generator off its starting point, so a replay that merely seeded it again
    // with 12345 would still be caught by the values drawn afterwards.
    random.Range(0, 100);
    std::vector<int32_t> expected;
    {
        // The expected values are drawn from a copy, which leaves the shared generator at its
        // place for the replay.
        auto copy = Lumo::Base::RandomSeed::Generator();
        for (int i = 0; i < 8; ++i) expected.push_back(copy.Range(0, 1000));
    }
    ReplayPvpStream(kStage, kDifficult, kSeed, played.actions);
    EXPECT_EQ(random.Seed(), 12345);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 8; ++i) drawn.push_back(random.Range(0, 1000));
    EXPECT_EQ(drawn, expected);
}

}  // namespace
