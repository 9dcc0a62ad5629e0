// The opponent board on a small hand-made deal: ids relative to the deal,
// the moves it replays, the moves it refuses, undo, and the stock fan.

#include "play/GameBoard.h"

#include "platform/input/LayerMask.h"
#include "tests/play/ControllerFixture.h"

using namespace play_test;

namespace {

// `over` lists the slots that lie on top of this one; while a card lies in one of them, the card
// here is covered.
AppDefine::SlotResult Slot(int id, int order, int x, std::vector<int32_t> over) {
    AppDefine::SlotResult slot;
    slot.SlotID = id;
    slot.Order = order;
    slot.Pos_X = x;
    slot.Scale_X = slot.Scale_Y = slot.Scale_Z = 100;
    slot.OpenSlot = std::move(over);
    return slot;
}

// Every card is a spade, so these deals differ in rank alone. Stock cards are given slot 0.
AppDefine::CardResult Card(int id, int rank, bool front, int slot) {
    AppDefine::CardResult card;
    card.CardID = id;
    card.CardKind = Lumo::CARD_KIND::SPADE;
    card.CardNo = rank;
    card.CardFront = front;
    card.SlotID = slot;
    return card;
}

// The controller from the base fixture serves the board as its card source: Build passes its
// SpawnCard and DespawnCard on.
class GameBoardTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        platform::GameObject& root = platform::CreateGameObject("OpponentBoard");
        board = &root.AddComponent<GameBoard>();
        board->pivotPlayCard = &platform::CreateGameObject("PlayCards", &root.transform()).transform();
        board->pivotStockPile = &platform::CreateGameObject("Stock", &root.transform()).transform();
        board->pivotWaste = &platform::CreateGameObject("Waste", &root.transform()).transform();
        board->pivotSpawnOrigin = &platform::CreateGameObject("Spawn", &root.transform()).transform();
        // Lets the board wake and start with its pivots already in place.
        engine->RunFrames(1);
    }

    // Slot 10 (a face-up 5) lies over slot 11 (a face-down 3); slot 12 holds a
    // face-up 9. Ids start at 101; the stock's top card (the opening waste) is a 4.
    AppDefine::InitResult Deal(int stockCards) {
        AppDefine::InitResult deal;
        deal.Slot = {Slot(10, 3, 0, {}), Slot(11, 1, 0, {10}), Slot(12, 2, 200, {})};
        deal.PlayCard = {Card(101, 5, true, 10), Card(102, 3, false, 11), Card(103, 9, true, 12)};
        // The last card pushed is the stock's top. With five stock cards the ids run from 104 to
        // 108: 108, the 4, opens the waste, and 107 becomes the stock's front.
        for (int i = 0; i < stockCards - 1; ++i) deal.HandCard.push_back(Card(104 + i, 1 + i % 12, false, 0));
        deal.HandCard.push_back(Card(104 + stockCards - 1, 4, false, 0));
        return deal;
    }
    // The waste's first card comes off the stock, so the stock is dealt and given half a second to
    // land before DealWaste.
    void Build(int stockCards) {
        board->Initialize(
            Deal(stockCards), [this] { return game->SpawnCard(); }, [this](CardCtr* c) { game->DespawnCard(c); });
        board->DealPlayCards();
        board->DealStockPile();
        engine->RunFrames(30);
        board->DealWaste();
        engine->RunFrames(30);
    }
    // Looks through the cards still in play, so a card that has been played gives null. Ids are
    // relative: document id 101 is 1 here.
    CardCtr* PlayCard(int id) {
        for (CardCtr* card : board->info.playCards)
            if (card->data->id == id) return card;
        return nullptr;
    }

    GameBoard* board = nullptr;
};

TEST_F(GameBoardTest, IdsCountFromTheDealsLowestCardAndAPlayFlipsWhatItUncovers) {
    Build(5);
    ASSERT_NE(PlayCard(1), nullptr);
    EXPECT_EQ(PlayCard(1)->data->number, 5);
    EXPECT_EQ(PlayCard(3)->data->number, 9);
    EXPECT_EQ(board->info.stockCards.front()->data->id, 7);  // document id 107

    // The 5 may go on the opening 4, as their ranks are neighbours.
    EXPECT_TRUE(board->OnTouchPlayCard(1));
    EXPECT_EQ(board->GetRemainPlayCardCount(), 2);
    EXPECT_EQ(board->info.wasteCards.front()->data->id, 1);
    // The waste's orders start at 2000 with the opening card, so the second card gets 2001.
    EXPECT_EQ(board->info.wasteCards.front()->data->currentOrder, 2001);
    EXPECT_TRUE(PlayCard(2)->data->isFront) << "the card under the played one turns face up";

    EXPECT_TRUE(board->OnUndo());
    engine->RunFrames(30);
    ASSERT_NE(PlayCard(1), nullptr);
    EXPECT_FALSE(PlayCard(2)->data->isFront) << "covered again, it turns face down";
    EXPECT_TRUE(PlayCard(1)->data->isFront) << "a card dealt face up stays face up";
    EXPECT_EQ(board->info.wasteCards.size(), 1u);
}

TEST_F(GameBoardTest, MovesTheRulesForbidAreRefusedAndChangeNothing) {
    Build(5);
    struct Case {
        const char* name;
        std::function<bool()> move;
    };
    // The cases share one board, which works because a refused move leaves it as it was. The 9 in
    // slot 12 is open but no neighbour of the 4; card 2 is covered by card 1.
    const Case cases[] = {
        {"a covered card", [this] { return board->OnTouchPlayCard(2); }},
        {"a card that does not match the waste", [this] { return board->OnTouchPlayCard(3); }},
        {"a card id not on the board", [this] { return board->OnTouchPlayCard(99); }},
        {"an undo of the opening waste card", [this] { return board->OnUndo(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.move());
        EXPECT_EQ(board->GetRemainPlayCardCount(), 3);
        EXPECT_EQ(board->info.wasteCards.size(), 1u);
        EXPECT_EQ(board->info.stockCards.size(), 4u);
        EXPECT_EQ(board->listActivateSlots.size(), 3u);
    }
}

TEST_F(GameBoardTest, AStockOf25FansTwentyAndStacksTheRestAtTheFansEnd) {
    Build(26);  // one goes to the waste at the deal
    ASSERT_EQ(board->info.stockCards.size(), 25u);
    // The twentieth card lies at 19 x -0.18 = -3.42, and cards 20 to 24 share its place.
    for (size_t i = 20; i < 25; ++i) EXPECT_FLOAT_EQ(board->info.stockCards[i]->transform().localPosition().x, -3.42f);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_NEAR(board->info.stockCards[i]->transform().localPosition().x, -0.18f * static_cast<float>(i), 1e-4f);

    // A draw and its undo: the card is back on top with the stock's order, the fan unchanged beneath it.
    ASSERT_TRUE(board->OnTouchStock());
    engine->RunFrames(30);
    CardCtr* drawn = board->info.wasteCards.front();
    ASSERT_TRUE(board->OnUndo());
    EXPECT_EQ(board->info.stockCards.front(), drawn);
    // Stock orders count up from 1000 at the bottom, so the top of 25 cards has 1000 + 24.
    EXPECT_EQ(drawn->data->currentOrder, 1000 + 24);
    EXPECT_EQ(drawn->data->currentSlotID, GameBoard::kStockSlotID);
}

TEST_F(GameBoardTest, ItsCardsAreOffTheCardLayerAndGoBackToThePoolOnIt) {
    Build(5);
    const int cardLayer = platform::LayerMask::NameToLayer("Card");
    for (CardCtr* card : board->info.playCards) EXPECT_NE(card->gameObject().layer(), cardLayer);
    // Kept before ClearBoard empties the list; the card itself lives on, because it goes back to
    // the pool.
    CardCtr* any = board->info.playCards.front();
    board->ClearBoard();
    EXPECT_EQ(board->GetRemainPlayCardCount(), 0);
    EXPECT_TRUE(board->info.stockCards.empty());
    EXPECT_EQ(any->gameObject().layer(), cardLayer);
    // The board gives cards back through the DespawnCard callback from Build, so the parent must
    // be the controller's pool pivot; addresses are compared to show that it is that very object.
    EXPECT_EQ(&any->transform().parent()->gameObject(), &game->pivotPoolCard->gameObject());
}

}  // namespace
