// Card play on a real dealt board: the play rule, the piles' draw orders, the
// stock fan, and taps on the stock, the waste and unplayable cards.

#include <algorithm>

#include "platform/input/BoxCollider2D.h"
#include "platform/input/LayerMask.h"
#include "platform/input/Physics2D.h"
#include "tests/play/GameSceneFixture.h"

using namespace play_test;
using AppDefine::CardType;
using State = InGameMgr::GameState;

namespace {

// Runs the play rule, the pile layout and taps against a booted scene in which SetUp has already
// dealt a board. Tests reach a wanted position by rewriting the number, type or face of card
// records in place, then ask the rule directly or tap on screen. They read the outcome from two
// places that must agree: the card lists in Game() and the saved state in Playing(). The front of
// the stock and waste lists is the top of the pile. Card pointers taken before a tap stay
// comparable afterwards, which is how a test tells which card moved.
class CardPlayTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Boot();
        // A fatal assertion inside Boot() only leaves Boot(), so SetUp has to check for it here.
        // Otherwise the deal would start on a scene that never came up.
        if (HasFatalFailure()) return;
        StartWinningDeal(1, 1);
    }

    // A play card whose slot has no upper slots (never covered), and one that
    // is still covered by an occupied slot.
    CardCtr* OpenCard() {
        // The slot pointer is tested before its upper slots are read through it. The choice rests
        // on the board's shape and ignores the card's face, so callers that need a face-up card
        // set isFront themselves. The result is null when there is no such slot.
        for (CardCtr* card : Game().listPlayCards)
            if (card->slotData && card->slotData->upperSlots.empty()) return card;
        return nullptr;
    }
    CardCtr* CoveredCard() {
        // Unlike OpenCard, this asks about the board as it stands now, so the answer can change
        // once covering cards have been played.
        for (CardCtr* card : Game().listPlayCards)
            if (Game().IsBlockedByOtherCards(card)) return card;
        return nullptr;
    }
    // Needs a waste pile that is not empty. The reference is to the card on top at the time of the
    // call, so call it again after a draw or a play.
    CardCtr& WasteTop() { return *Game().listWasteCards.front(); }
};

TEST_F(CardPlayTest, PlayRuleOnTheBoard) {
    // Both cards are picked before any record is rewritten. The covered one really lies under
    // another card, so the cover cases differ from the open ones by board position and not by a
    // flag.
    CardCtr* open = OpenCard();
    CardCtr* covered = CoveredCard();
    ASSERT_TRUE(open && covered);
    struct Case {
        const char* name;
        int waste;
        CardType wasteType;
        int card;
        CardType cardType;
        bool faceUp;
        bool isCovered;
        bool match;
    };
    // Ranks match when they are neighbours on a ring of 13, so 13 and 1 match while 12 and 1 do
    // not. In the wild cases the numbers (1 on 5, 9 on 1) are no neighbours, so only the type can
    // make the match. The last three use 4 on 3, which would match if the card were face up and
    // uncovered.
    const Case cases[] = {
        {"two on three", 3, CardType::Heart, 2, CardType::Spade, true, false, true},
        {"three on two", 2, CardType::Clover, 3, CardType::Diamond, true, false, true},
        {"ace on king", 13, CardType::Spade, 1, CardType::Heart, true, false, true},
        {"king on ace", 1, CardType::Diamond, 13, CardType::Spade, true, false, true},
        {"queen on ace", 1, CardType::Spade, 12, CardType::Spade, true, false, false},
        {"same rank", 7, CardType::Heart, 7, CardType::Clover, true, false, false},
        {"two apart", 5, CardType::Heart, 7, CardType::Heart, true, false, false},
        {"suits never matter", 9, CardType::Clover, 10, CardType::Clover, true, false, true},
        {"wild on five", 5, CardType::Heart, 1, CardType::Wild, true, false, true},
        {"any card on a wild waste", 1, CardType::Wild, 9, CardType::Diamond, true, false, true},
        {"face down never matches", 3, CardType::Heart, 4, CardType::Spade, false, false, false},
        {"covered never matches", 3, CardType::Heart, 4, CardType::Spade, true, true, false},
        {"covered wild never matches", 3, CardType::Heart, 4, CardType::Wild, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardCtr& card = c.isCovered ? *covered : *open;
        // Each round writes all five values the case names, so nothing from the round before can
        // decide the result.
        WasteTop().data->number = c.waste;
        WasteTop().data->type = c.wasteType;
        card.data->number = c.card;
        card.data->type = c.cardType;
        card.data->isFront = c.faceUp;
        EXPECT_EQ(Game().IsMatchWithWaste(&card), c.match);
    }
}

TEST_F(CardPlayTest, DealLaysOutPilesWithTheirDrawOrders) {
    const auto& stock = Game().listStockCards;
    const auto& waste = Game().listWasteCards;
    // 28 play cards, 23 stock cards and 1 waste card make up the full 52. The sizes are asserted
    // because front() and the indexing below rely on them.
    ASSERT_EQ(Game().listPlayCards.size(), 28u);
    ASSERT_EQ(stock.size(), 23u);
    ASSERT_EQ(waste.size(), 1u);
    EXPECT_EQ(Playing().moveCount, 0);
    EXPECT_FALSE(Playing().cardMoved);
    // The document's last hand card was the stock's top and became the first waste card.
    EXPECT_EQ(waste.front()->data->id, Game().stageRawData.HandCard.back().CardID);
    EXPECT_EQ(waste.front()->sortingOrder(), 2000);

    for (CardCtr* card : Game().listPlayCards) {
        SCOPED_TRACE(card->gameObject().name());
        // A play card takes its draw order from its slot, whereas stock and waste orders are
        // worked out from the place in the pile.
        EXPECT_EQ(card->sortingOrder(), card->slotData->order);
        EXPECT_EQ(card->data->currentSlotID, card->slotData->slotID);
    }
    for (size_t i = 0; i < stock.size(); ++i) {
        SCOPED_TRACE("stock " + std::to_string(i));
        // The top of the stock has the highest order: with 23 cards, index 0 gets 1000 + 22 = 1022
        // and the last card gets 1000.
        EXPECT_EQ(stock[i]->sortingOrder(), 1000 + static_cast<int>(stock.size() - 1 - i));
        // The whole stock shares one slot id; a card's place in the pile comes from its list
        // index.
        EXPECT_EQ(stock[i]->data->currentSlotID, 1000);
        EXPECT_NEAR(stock[i]->transform().localPosition().x, InGameMgr::StockFanX(static_cast<int>(i)), 1e-4);
        EXPECT_EQ(Playing().stockCards[i], stock[i]->data);  // the snapshot holds the very records
    }
}

TEST_F(CardPlayTest, StockFanPositions) {
    struct Case {
        int index;
        float x;
    };
    // Each index shifts the card 0.18 to the left, so index 10 sits at -1.8. The shift stops
    // growing at index 19 (-3.42), and indexes 20 and 24 share that place where 20 would otherwise
    // be at -3.6.
    const Case cases[] = {{0, 0.0f}, {1, -0.18f}, {10, -1.8f}, {19, -3.42f}, {20, -3.42f}, {24, -3.42f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(InGameMgr::StockFanX(c.index), c.x, 1e-5);
    }
}

TEST_F(CardPlayTest, DrawsStackTheWasteAt2000PlusN) {
    for (int draw = 1; draw <= 4; ++draw) {
        SCOPED_TRACE(draw);
        // The top is fetched again on each round because the draw before it removed the old front.
        CardCtr* top = Game().listStockCards.front();
        TapCard(*top);
        ASSERT_EQ(Game().listWasteCards.front(), top);
        EXPECT_EQ(Playing().moveCount, draw);
        // A draw begins a new run at the front of the history, and that run starts with the drawn
        // card's own number.
        EXPECT_EQ(Playing().cardRunHistory.front(), std::vector<int32_t>{top->data->number});
    }
    // Gives the moved cards time to settle before the fan positions are compared.
    Frames(20);
    const auto& waste = Game().listWasteCards;
    const auto& stock = Game().listStockCards;
    for (size_t i = 0; i < waste.size(); ++i) {
        // After four draws the waste holds five cards: the newest has order 2004 and the first
        // one, dealt at the start, still has 2000.
        EXPECT_EQ(waste[i]->sortingOrder(), 2000 + static_cast<int>(waste.size() - 1 - i));
        EXPECT_EQ(Playing().wasteCards[i], waste[i]->data);
    }
    for (size_t i = 0; i < stock.size(); ++i)
        EXPECT_NEAR(stock[i]->transform().localPosition().x, InGameMgr::StockFanX(static_cast<int>(i)), 1e-4);
    EXPECT_EQ(Playing().stockCards.size(), stock.size());
}

TEST_F(CardPlayTest, RunScoresAndUncoveringFollowTheSolverPath) {
    // Plays the deal's first moves: each played card earns min(run x 10, 50),
    // the run restarting at every draw, and the score is their sum.
    const std::vector<AiCardActionInfo> path = SolverPath();
    ASSERT_FALSE(path.empty());
    int run = 0;
    int expected = 0;
    for (size_t i = 0; i < path.size() && i < 20; ++i) {
        // A draw ends the run and earns nothing, so the expected score stays as it is for that
        // move.
        if (path[i].type == static_cast<int>(ActionType::STOCK_TOUCH)) {
            run = 0;
        } else {
            ++run;
            // The third card of a run adds 30. The sixth would add 60 but is held at 50.
            expected += std::min(run * 10, 50);
        }
        // Stops at the first move that fails, since the later moves of the path assume the board
        // this one leaves behind.
        ASSERT_TRUE(PlayMove(path[i]));
        EXPECT_EQ(Playing().score, expected) << "move " << i;
    }
    // Every face-down card left is covered; every uncovered one is face up.
    for (CardCtr* card : Game().listPlayCards)
        EXPECT_EQ(card->data->isFront, !Game().IsBlockedByOtherCards(card) || card->data->startFront)
            << card->gameObject().name();
}

TEST_F(CardPlayTest, TapBelowTheStockTopDrawsNothingButStartsTheClock) {
    CardCtr* lower = Game().listStockCards[5];
    // The part of the fifth card left of the fourth one.
    platform::Vector3 world = lower->transform().position();
    // The card's edge is half a width from its centre, so 0.4 of a width stays inside it. Moving
    // left leads away from the cards above, which the fan places further to the right.
    world.x -= CardCtr::kWidth * 0.4f;
    const platform::Vector3 screen = platform::Camera::main()->WorldToScreenPoint(world);
    const size_t stockBefore = Game().listStockCards.size();
    TapScreen({screen.x, screen.y});
    EXPECT_EQ(Game().listStockCards.size(), stockBefore);
    EXPECT_EQ(Playing().moveCount, 0);
    // The flag and the clock react to the touch itself and not to a completed move, so they are
    // set although moveCount is still 0.
    EXPECT_TRUE(Playing().cardMoved);
    EXPECT_TRUE(Game().IsGameTimerRunning());
}

TEST_F(CardPlayTest, TapOnTheWasteOnlyMarksTheGameMoved) {
    const size_t wasteBefore = Game().listWasteCards.size();
    // The waste top has nowhere to go, so the tap changes no pile and counts no move, yet it still
    // sets the moved flag and starts the clock.
    TapCard(WasteTop());
    EXPECT_EQ(Game().listWasteCards.size(), wasteBefore);
    EXPECT_EQ(Playing().moveCount, 0);
    EXPECT_TRUE(Playing().cardMoved);
    EXPECT_TRUE(Game().IsGameTimerRunning());
}

TEST_F(CardPlayTest, DrawingShakesEverySkippedPlay) {
    CardCtr* open = OpenCard();
    ASSERT_TRUE(open);
    open->data->isFront = true;
    // The remainder makes the step wrap: 12 gives 13, and 13 gives 1. With the card face up and
    // uncovered it could be played, which is what makes the draw below a skipped play.
    open->data->number = WasteTop().data->number % 13 + 1;  // one above the waste
    TapCard(*Game().listStockCards.front(), 0);
    EXPECT_TRUE(open->isPlayingMissClick);
}

TEST_F(CardPlayTest, CardsOnlyAnswerInPlaying) {
    // In PLAYING this tap would draw a card. Here even cardMoved must stay false, though during
    // play a tap that moves nothing sets it.
    Game().SetNowGameState(State::MAKING);
    TapCard(*Game().listStockCards.front());
    EXPECT_EQ(Game().listWasteCards.size(), 1u);
    EXPECT_FALSE(Playing().cardMoved);
}

TEST_F(CardPlayTest, EmptyStockAndAnUnplayableCardOpenTheExtraCardOffer) {
    while (!Game().listStockCards.empty()) TapCard(*Game().listStockCards.front(), 2);
    Frames(10);
    CardCtr* open = OpenCard();
    ASSERT_TRUE(open);
    open->data->isFront = true;
    // Lands six ranks further round the ring of 13: waste 3 gives 9, waste 10 gives 3. Six steps
    // one way are seven the other, so the two are never neighbours.
    open->data->number = (WasteTop().data->number + 5) % 13 + 1;  // no neighbour of the waste
    // Both types are set to plain suits because a wild card on either side would match whatever
    // the numbers say.
    open->data->type = CardType::Spade;
    WasteTop().data->type = CardType::Heart;
    ASSERT_FALSE(Game().IsMatchWithWaste(open));
    TapCard(*open);
    EXPECT_TRUE(standIns.extraCardPanel->activeSelf());

    // While extra cards are arriving no second offer opens.
    standIns.extraCardPanel->SetActive(false);
    // The panel was switched off just before, so if it is active after the next tap, that tap must
    // have opened it.
    Game().addExtraCardInProgress = true;
    TapCard(*open);
    EXPECT_FALSE(standIns.extraCardPanel->activeSelf());
}

TEST_F(CardPlayTest, OverlappingCardsTheHigherOrderWins) {
    // Two overlapping stock cards under the tap: the top of the stock wins
    // and is drawn, the one below stays.
    CardCtr* top = Game().listStockCards[0];
    CardCtr* below = Game().listStockCards[1];
    platform::Vector3 world = top->transform().position();
    // 0.45 of a width is just short of the top card's left edge. The card below is fanned further
    // left, so the same point lies nearer to its centre and both colliders are hit.
    world.x -= CardCtr::kWidth * 0.45f;  // inside both
    // Makes sure the lower card can be hit at all; without a collider the top card would win with
    // no contest.
    ASSERT_TRUE(below->boxCollider);
    const platform::Vector3 screen = platform::Camera::main()->WorldToScreenPoint(world);
    TapScreen({screen.x, screen.y});
    EXPECT_EQ(Game().listWasteCards.front(), top);
    EXPECT_EQ(Game().listStockCards.front(), below);
}

}  // namespace

namespace {

// Uncovered, face-up play cards, in pile order.
std::vector<CardCtr*> OpenCards(InGameMgr& game) {
    // The result is a copy made from the current board. Cards played later stay in it, and cards
    // uncovered later are not added.
    std::vector<CardCtr*> open;
    for (CardCtr* card : game.listPlayCards)
        if (card->data->isFront && !game.IsBlockedByOtherCards(card)) open.push_back(card);
    return open;
}

}  // namespace

TEST_F(CardPlayTest, ARunScoresTenMoreACardUpToFifty) {
    // Seven uncovered cards made to follow the waste card one above the
    // other: a run of seven after the deal's first draw.
    std::vector<CardCtr*> open = OpenCards(Game());
    ASSERT_GE(open.size(), 7u);
    int number = WasteTop().data->number;
    for (int i = 0; i < 7; ++i) {
        // Climbs one rank a card and wraps after 13, so from a waste of 11 the cards become 12,
        // 13, 1, 2, 3, 4 and 5. The seven were uncovered from the start, so none depends on
        // another being played first.
        number = number % 13 + 1;
        open[static_cast<size_t>(i)]->data->number = number;
        open[static_cast<size_t>(i)]->data->type = CardType::Spade;
    }
    std::vector<int> earned;
    for (int i = 0; i < 7; ++i) {
        const int before = Playing().score;
        TapCard(*open[static_cast<size_t>(i)]);
        // Stops at a card that was not played, because the cards after it would no longer follow
        // the waste and the earnings would mislead.
        ASSERT_EQ(Game().listWasteCards.front(), open[static_cast<size_t>(i)]) << "card " << i << " was not played";
        earned.push_back(Playing().score - before);
    }
    // Uncapped, the sixth and seventh cards would earn 60 and 70.
    EXPECT_EQ(earned, (std::vector<int>{10, 20, 30, 40, 50, 50, 50}));
}

TEST_F(CardPlayTest, AmongEqualDrawOrdersTheFirstHitWins) {
    // Two playable cards on one spot with one draw order: the card the hit
    // test meets first (creation order at one depth) is played, the other stays.
    std::vector<CardCtr*> open = OpenCards(Game());
    ASSERT_GE(open.size(), 2u);
    CardCtr* first = open[0];
    CardCtr* second = open[1];
    const int next = WasteTop().data->number % 13 + 1;
    // Either card could be played with this number, so the choice between them cannot come from
    // the play rule.
    first->data->number = second->data->number = next;
    second->transform().SetPosition(first->transform().position());
    // With position and draw order both equal, only the order of the hits is left to decide.
    second->SetSortingOrder(first->sortingOrder());
    // Asks the physics query for its own hit order at the shared spot, so the test does not assume
    // which of the two cards comes first.
    const auto hits = platform::Physics2D::OverlapPointAll(
        {first->transform().position().x, first->transform().position().y}, platform::LayerMask::GetMask({"Card"}));
    CardCtr* met = nullptr;
    for (platform::BoxCollider2D* hit : hits) {
        CardCtr* card = hit->gameObject().GetComponent<CardCtr>();
        // Other cards may also lie under this point, so hits that are neither of the two are
        // passed over.
        if (card == first || card == second) {
            met = card;
            break;
        }
    }
    ASSERT_TRUE(met);
    CardCtr* other = met == first ? second : first;
    // Both cards share this spot, so tapping the first one's position may well play the second.
    TapCard(*first);
    EXPECT_EQ(Game().listWasteCards.front(), met);
    EXPECT_NE(std::find(Game().listPlayCards.begin(), Game().listPlayCards.end(), other), Game().listPlayCards.end());
}

TEST_F(CardPlayTest, AWildCardDrawnFromTheStockKeepsTheCombo) {
    // A deal started with five-card combo targets.
    AppDataMgr::ConfigData::ComboInfo five;
    five.count = 5;
    five.rate = 1;
    Data().NowConfigData.listComboInfo = {five};
    // The only entry has rate 1 out of a total of 1, so any draw picks the five-card target. This
    // has to be in place before the deal starts, as the deal draws its first target then.
    Data().NowConfigData.TotalComboRate = 1;
    StartWinningDeal(2, 1);
    // The front entry is the target in progress. A new target goes in before it, so the size grows
    // by one with each broken combo.
    auto& history = Playing().comboHistory;
    ASSERT_FALSE(history.empty()) << "the deal has no combo target";
    // One card into the combo, then a wild card and then a plain card drawn.
    std::vector<CardCtr*> open = OpenCards(Game());
    ASSERT_FALSE(open.empty());
    open[0]->data->number = WasteTop().data->number % 13 + 1;
    TapCard(*open[0]);
    ASSERT_EQ(history.front().listCombo.size(), 1u);
    const size_t targets = history.size();
    ASSERT_GE(Game().listStockCards.size(), 2u);
    Game().listStockCards[0]->data->type = CardType::Wild;
    TapCard(*Game().listStockCards.front());
    // The wild draw adds no new target, and the card already collected stays in the current one.
    EXPECT_EQ(history.size(), targets);
    EXPECT_EQ(history.front().listCombo.size(), 1u);
    // The next card must be a plain one, or the tap below would repeat the wild case instead of
    // breaking the combo.
    ASSERT_NE(Game().listStockCards.front()->data->type, CardType::Wild);
    TapCard(*Game().listStockCards.front());
    EXPECT_EQ(history.size(), targets + 1);
    EXPECT_TRUE(history.front().listCombo.empty());
}
