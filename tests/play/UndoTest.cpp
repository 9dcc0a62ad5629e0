// Undo on a real dealt board, pressed as a player does (the Space key): a draw
// goes back onto the stock, a play back to its slot with its score, covered
// cards turn face down again, and the allowance runs out into the ad offer.

#include "app/ui/CommonUi.h"
#include "tests/play/GameSceneFixture.h"

using namespace play_test;
using AppDefine::CardType;

namespace {

// The tests act as a player, by taps and the Space key, then compare two sides that must agree:
// Game(), the scene with its card objects, and Playing(), the data of the running game.
class UndoTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Boot();
        // A fatal failure inside Boot() only returns from Boot(), so without this check a deal
        // would be started on a scene that is not up.
        if (HasFatalFailure()) return;
        StartWinningDeal(1, 1);
    }
    void TearDown() override {
        // The ad test registers a local object; clearing it here also covers a test that an
        // assertion ended early.
        AppServices::Set(nullptr);
        GameSceneFixture::TearDown();
    }

    // One frame takes the key press, the rest let the card land. A small settleFrames lets a test
    // look at the card mid-flight.
    void PressUndo(int settleFrames = 30) {
        platform::Input::InjectKeyPress(platform::KeyCode::Space);
        Frames(1 + settleFrames);
    }
    CardCtr& WasteTop() { return *Game().listWasteCards.front(); }

    // The open cards (no slot above them), in deal order.
    std::vector<CardCtr*> OpenCards() {
        std::vector<CardCtr*> open;
        for (CardCtr* card : Game().listPlayCards)
            if (card->slotData && card->slotData->upperSlots.empty()) open.push_back(card);
        return open;
    }
    // Makes `card` one rank above the waste's top, so a tap plays it.
    void MakePlayable(CardCtr& card) {
        card.data->isFront = true;
        card.UpdateFace();
        card.data->type = CardType::Spade;
        // The rank wraps: 12 gives 13, and 13 gives 1.
        card.data->number = WasteTop().data->number % 13 + 1;
        ASSERT_TRUE(Game().IsMatchWithWaste(&card));
    }
    void Draw() { TapCard(*Game().listStockCards.front(), 30); }
};

TEST_F(UndoTest, ADrawGoesBackOntoTheStockFaceDown) {
    const size_t stock = Game().listStockCards.size();
    const size_t runs = Playing().cardRunHistory.size();
    CardCtr* drawn = Game().listStockCards.front();
    Draw();
    ASSERT_EQ(&WasteTop(), drawn);
    // Taken after the draw, because the undo itself counts as one more move.
    const int moves = Playing().moveCount;

    PressUndo();
    EXPECT_EQ(Game().listStockCards.front(), drawn);
    EXPECT_EQ(Game().listStockCards.size(), stock);
    EXPECT_EQ(Playing().stockCards.front(), drawn->data);
    EXPECT_EQ(Game().listWasteCards.size(), 1u);
    EXPECT_FALSE(drawn->data->isFront);
    EXPECT_EQ(drawn->data->currentSlotID, InGameMgr::kStockSlotID);
    // The front card lies on top and gets the highest order: in a stock of 5, the base plus 4.
    EXPECT_EQ(drawn->sortingOrder(), InGameMgr::kStockOrderBase + static_cast<int>(stock) - 1);
    EXPECT_NEAR(drawn->transform().localPosition().x, 0.0f, 1e-4);
    EXPECT_EQ(Playing().cardRunHistory.size(), runs) << "the draw's run is removed";
    EXPECT_EQ(Playing().remainUndo, 2);
    EXPECT_EQ(Playing().countUseUndo, 1);
    EXPECT_EQ(Playing().moveCount, moves + 1);

    // The turned card of the deal never goes back.
    PressUndo();
    EXPECT_EQ(Game().listWasteCards.size(), 1u);
    EXPECT_EQ(Playing().remainUndo, 2);
    EXPECT_FALSE(Game().IsUndoAble());
}

TEST_F(UndoTest, APlayReturnsToItsSlotAndCoversWhatItHadUncovered) {
    // The played card is the only cover of three cards: two dealt face down
    // and one dealt face up.
    std::vector<CardCtr*> open = OpenCards();
    ASSERT_FALSE(open.empty());
    CardCtr& played = *open.front();
    MakePlayable(played);
    std::vector<CardCtr*> under;
    for (CardCtr* card : Game().listPlayCards)
        if (card != &played && !(card->slotData->upperSlots.empty()) && under.size() < 3) under.push_back(card);
    ASSERT_EQ(under.size(), 3u);
    // Rewires the board so that the played card's slot is the only cover of these three.
    // startFront records how a card was dealt and decides whether the undo turns it down again:
    // indexes 0 and 1 turn, 2 does not.
    for (size_t i = 0; i < under.size(); ++i) {
        under[i]->slotData->upperSlots = {played.data->currentSlotID};
        under[i]->data->startFront = under[i]->data->isFront = (i == 2);
    }
    const int32_t slot = played.data->currentSlotID;
    const platform::Vector3 slotPos = played.transform().localPosition();
    const int score = Playing().score;

    TapCard(played, 30);
    ASSERT_EQ(&WasteTop(), &played);
    EXPECT_TRUE(under[0]->data->isFront && under[1]->data->isFront);
    EXPECT_EQ(Playing().score, score + 10);

    PressUndo();
    EXPECT_EQ(Game().listPlayCards.back(), &played) << "an undone card goes to the end";
    EXPECT_EQ(Playing().playCards.back(), played.data);
    EXPECT_EQ(played.data->currentSlotID, slot);
    EXPECT_NE(std::find(Game().listActivateSlots.begin(), Game().listActivateSlots.end(), slot),
              Game().listActivateSlots.end());
    EXPECT_NEAR(played.transform().localPosition().x, slotPos.x, 1e-4);
    EXPECT_NEAR(played.transform().localPosition().y, slotPos.y, 1e-4);
    EXPECT_EQ(played.sortingOrder(), played.slotData->order);
    EXPECT_FALSE(under[0]->data->isFront);
    EXPECT_FALSE(under[1]->data->isFront);
    EXPECT_TRUE(under[2]->data->isFront) << "a card dealt face up stays face up";
    EXPECT_EQ(Playing().score, score);
    EXPECT_EQ(Game().NowScore.Number(), score);
}

TEST_F(UndoTest, UndoingADrawRestoresTheComboOnlyForOrdinaryCards) {
    struct Case {
        const char* name;
        bool wild;
    };
    for (const Case c : {Case{"ordinary", false}, Case{"wild", true}}) {
        SCOPED_TRACE(c.name);
        StartWinningDeal(1, 1);
        CardCtr& top = *Game().listStockCards.front();
        if (c.wild) top.data->type = CardType::Wild, top.data->number = 1;
        Game().SetNewComboTarget(3);
        const auto before = Playing().comboHistory;
        Draw();
        // An ordinary draw adds a combo entry that its undo must take off again; a wild one adds
        // none, so an undo that removed one anyway would leave the history an entry short.
        EXPECT_EQ(Playing().comboHistory.size(), before.size() + (c.wild ? 0 : 1));
        PressUndo();
        ASSERT_EQ(Playing().comboHistory.size(), before.size());
        EXPECT_EQ(Playing().comboHistory.front().targetCount, before.front().targetCount);
        EXPECT_FALSE(log.HasError("UndoComboBy")) << log.All();
    }
}

TEST_F(UndoTest, ACardStillFlyingTurnsBackFromWhereItIs) {
    CardCtr& played = *OpenCards().front();
    MakePlayable(played);
    const platform::Vector3 slotPos = played.transform().position();
    TapCard(played, 6);  // part of the way to the waste
    const platform::Vector3 midway = played.transform().position();
    // Makes sure the card has really left its slot, or the comparison below would prove nothing.
    ASSERT_GT(std::abs(midway.x - slotPos.x) + std::abs(midway.y - slotPos.y), 0.05f);
    PressUndo(1);
    const platform::Vector3 next = played.transform().position();
    // Distances are summed over x and y. A card that first jumped to the waste would be farther
    // from its slot than at the midway point and fail.
    EXPECT_LT(std::abs(next.x - slotPos.x) + std::abs(next.y - slotPos.y),
              std::abs(midway.x - slotPos.x) + std::abs(midway.y - slotPos.y) + 1e-3)
        << "it heads back from where it was";
    Frames(40);
    EXPECT_NEAR(played.transform().position().x, slotPos.x, 1e-4);
    EXPECT_NEAR(played.transform().position().y, slotPos.y, 1e-4);
    EXPECT_EQ(Game().listPlayCards.back(), &played);
}

TEST_F(UndoTest, ScoreAndRunAfterUndoThenReplay) {
    std::vector<CardCtr*> open = OpenCards();
    ASSERT_GE(open.size(), 2u);
    MakePlayable(*open[0]);
    TapCard(*open[0], 30);
    // This has to wait for the first play, because it sets the rank from the waste's top, which is
    // now open[0].
    MakePlayable(*open[1]);
    TapCard(*open[1], 30);
    const int score = Playing().score;
    EXPECT_EQ(open[1]->data->earnedScore, 20);

    PressUndo();
    // The second play of a run earns 20 after the first's 10, so the undo takes back 20 and leaves
    // a run of 1.
    EXPECT_EQ(Playing().score, score - 20);
    EXPECT_EQ(Playing().CardRun(), 1);
    // No MakePlayable() is needed: open[0] is the top again and open[1] still ranks one above it.
    TapCard(*open[1], 30);
    EXPECT_EQ(open[1]->data->earnedScore, 20) << "the replay continues the run";
    EXPECT_EQ(Playing().score, score);
}

TEST_F(UndoTest, TheFourthUndoOffersTheAdAndARewardGivesThreeMore) {
    for (const RewardedAdCase& c : kRewardedAdCases) {
        SCOPED_TRACE(c.name);
        const int undosAfter = c.pays ? 3 : 0;
        const bool messageBox = !c.ready;
        StartWinningDeal(1, 1);
        RewardedAds ads;
        ads.ready = c.ready;
        ads.pays = c.pays;
        AppServices::Set(&ads);
        // With the deal's turned card, four draws and three undos leave two waste cards, so one
        // could still go back: the next undo is stopped by the spent allowance, not by a lack of
        // cards.
        for (int i = 0; i < 4; ++i) Draw();
        for (int i = 0; i < 3; ++i) PressUndo();
        ASSERT_EQ(Playing().remainUndo, 0);
        const size_t waste = Game().listWasteCards.size();
        const int moves = Playing().moveCount;

        PressUndo();
        EXPECT_EQ(Game().listWasteCards.size(), waste) << "no card moves";
        EXPECT_EQ(Playing().moveCount, moves) << "no move is counted";
        // A paid reward refills the allowance to 3 but does not carry out the undo; that takes
        // another key press.
        EXPECT_EQ(Playing().remainUndo, undosAfter);
        EXPECT_EQ(ads.shown, c.ready ? 1 : 0);
        EXPECT_EQ(CommonUi::Instance()->isShowMgsPopup(), messageBox);
        if (messageBox) CommonUi::Instance()->HideMsgPopup();
        if (undosAfter == 3) {
            PressUndo();
            EXPECT_EQ(Game().listWasteCards.size(), waste - 1);
            EXPECT_EQ(Playing().remainUndo, 2);
        }
        // ads is destroyed at the end of this pass, so the registered pointer must go first.
        AppServices::Set(nullptr);
    }
}

TEST_F(UndoTest, WithNoUndoLeftAPendingExtraCardButtonStaysPending) {
    while (!Game().listStockCards.empty()) Draw();
    ASSERT_TRUE(Game().handleDelayedExtraCard.IsRunning());
    Playing().remainUndo = 0;
    // No settling frames: given more, the delay could run out by itself and the check would say
    // nothing about the undo.
    PressUndo(0);
    EXPECT_TRUE(Game().handleDelayedExtraCard.IsRunning());
    EXPECT_TRUE(Game().listStockCards.empty());
}

TEST_F(UndoTest, BrokenWasteCardsAreRefusedOrLoggedWithoutHarm) {
    Draw();
    Draw();
    // A waste card that belongs nowhere: refused, nothing spent.
    WasteTop().data->startSlotID = InGameMgr::kNoSlotID;
    const int moves = Playing().moveCount;
    PressUndo();
    EXPECT_EQ(Playing().remainUndo, 3);
    EXPECT_EQ(Playing().moveCount, moves);
    EXPECT_EQ(Game().listWasteCards.size(), 3u);
    EXPECT_TRUE(log.HasError("[Undo]"));

    // An empty run history: the card still goes back, the history is left alone.
    WasteTop().data->startSlotID = InGameMgr::kStockSlotID;
    // A draw normally leaves a run entry for the undo to remove; with none, it logs the lack and
    // still moves the card, taking the waste from 3 to 2.
    Playing().cardRunHistory.clear();
    PressUndo();
    EXPECT_EQ(Game().listWasteCards.size(), 2u);
    EXPECT_TRUE(Playing().cardRunHistory.empty());
    EXPECT_TRUE(log.HasError("no card run"));
}

}  // namespace
