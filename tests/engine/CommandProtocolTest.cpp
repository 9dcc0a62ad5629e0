// The command protocol on a dealt stage: draws, slot plays, uncovering and
// stacks, stock and wild additions, the AI move, combos and undo.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/base/SubtractiveGenerator.h"
#include "engine/logic/LogicManager.h"

using engine_test::Assets;
using engine_test::Deal;
using engine_test::Json;
using engine_test::OneLayout;
using engine_test::Short;
using engine_test::StageLists;
using Lumo::GAME_MODE;
using Lumo::Logic::LogicManager;

namespace {

// Asset name under which these tests supply the stage list for the SIMUL mode.
const std::string kSimul = "Data/StageDataList";

// Slot 10: 5 of spades, playable. 11: 9 of hearts, playable. 12: king of clubs
// under slot 10. 14 and 15 both want the 7 of spades, so 15 stays empty.
// Stock: a 4 drawn first, then a 6.
const std::string kRuleLayout = OneLayout(R"([
    {"m_id": 10, "m_back": false, "m_touch_enable": true, "m_ConditionCard": {"m_spade_check": true, "m_card_no_min": 5, "m_card_no_max": 5}},
    {"m_id": 11, "m_back": false, "m_touch_enable": true, "m_ConditionCard": {"m_heart_check": true, "m_card_no_min": 9, "m_card_no_max": 9}},
    {"m_id": 12, "m_open_slot": [10], "m_ConditionCard": {"m_clover_check": true, "m_card_no_min": 13, "m_card_no_max": 13}},
    {"m_id": 14, "m_back": false, "m_touch_enable": true, "m_ConditionCard": {"m_spade_check": true, "m_card_no_min": 7, "m_card_no_max": 7}},
    {"m_id": 15, "m_back": false, "m_touch_enable": true, "m_ConditionCard": {"m_spade_check": true, "m_card_no_min": 7, "m_card_no_max": 7}}])",
                                          R"("m_hand_count": 2, "m_listHand": [{"kind": 1, "no": 4}, {"kind": 1, "no": 6}])");

// Slot 1 tops a stack with children 2 and 3 and lies under slot 4.
const std::string kStackLayout = OneLayout(R"([
    {"m_id": 1, "m_open_slot": [4], "m_child_slot": [2, 3]},
    {"m_id": 2, "m_child": true}, {"m_id": 3, "m_child": true},
    {"m_id": 4, "m_back": false, "m_touch_enable": true}])",
                                           R"("m_hand_count": 5)");

// Gives each test short calls that send one request and return its answer. The manager is a
// process-wide singleton, so a test has to deal its own stage before it looks at piles or slots.
class CommandProtocol : public ::testing::Test {
protected:
    // The callback writes to a local through a reference, so this works only for requests that
    // answer before they return. A request that never answers leaves a null JSON value, which
    // fails the comparisons in the tests.
    Json Ask(const std::function<void(const LogicManager::OnResponse&)>& request) {
        Json answer;
        request([&](const Json& value) { answer = value; });
        return answer;
    }
    Json Draw() { return Ask([&](auto cb) { manager.RequestHandOpen(cb); }); }
    Json Touch(int slot) { return Ask([&](auto cb) { manager.RequestSlotTouch(slot, cb); }); }
    Json Undo() { return Ask([&](auto cb) { manager.RequestUndo(cb); }); }
    Lumo::Logic::BaseStage& stage() { return *manager.Stage(); }
    // Returns null for a slot whose card is gone. The slot id itself must exist in the layout,
    // because the result of the slot search is dereferenced unchecked.
    const Lumo::Data::DataCard* SlotCard(int id) { return stage().m_slots.FindSlot(id)->Card(); }

    LogicManager& manager = LogicManager::Instance();
};

}  // namespace

TEST_F(CommandProtocol, FirstDrawIsNeverUndoneAndLaterDrawsAre) {
    StageLists lists(Assets{{kSimul, kRuleLayout}});
    Deal(GAME_MODE::SIMUL, 1, 1, 17);
    const Json first = Draw();
    EXPECT_EQ(first["ret"], 0);
    // The first draw of a deal has its own command number, 3; later draws use 4. It turns up the
    // starting waste card and is not logged, hence the count of 0 below.
    EXPECT_EQ(first["Command"], 3);
    EXPECT_EQ(first["Card"]["CardNo"], 4);
    EXPECT_EQ(first["Card"]["CardFront"], true);
    EXPECT_EQ(first["HandCount"], 1);
    EXPECT_EQ(first["ComboCount"], 0);
    EXPECT_EQ(first["UndoCount"], 0);
    EXPECT_EQ(manager.Count(), 0);

    const Json second = Draw();
    EXPECT_EQ(second["Command"], 4);
    EXPECT_EQ(second["UndoCount"], 0) << "counted before the answer is logged";
    EXPECT_EQ(manager.Count(), 1);
    // The whole object is compared, so a refused draw must carry no card or stock count. UndoCount
    // is 1 here because the second draw is now in the log.
    EXPECT_EQ(Draw(), (Json{{"ret", 1}, {"Command", 4}, {"UndoCount", 1}})) << "empty stock";

    const Json undo = Undo();
    EXPECT_EQ(undo["ret"], 0);
    EXPECT_EQ(undo["Command"], 8);
    EXPECT_EQ(undo["UndoCount"], 0);
    // The undone answer comes back as JSON text inside a string, so it has to be parsed before its
    // card can be compared.
    EXPECT_EQ(Json::parse(undo["Json"].get<std::string>())["Card"], second["Card"]);
    // Asserted rather than expected, because the next lines dereference the last stock card.
    ASSERT_EQ(stage().m_HandCard.Count(), 1);
    EXPECT_EQ(stage().m_HandCard.Last()->m_card_no, 6);
    EXPECT_FALSE(stage().m_HandCard.Last()->m_isCardFront) << "back on top, face down";
    EXPECT_EQ(stage().m_TrashCard.Last()->m_card_no, 4);
    EXPECT_EQ(manager.Count(), 0);
}

// The cases run in order on one deal and share its state. The first needs an empty waste, the
// second draws the 4, and the remaining ones rely on that 4 still lying there.
TEST_F(CommandProtocol, SlotTouchRefusalsChangeNothing) {
    StageLists lists(Assets{{kSimul, kRuleLayout}});
    Deal(GAME_MODE::SIMUL, 1, 1, 17);
    struct Case { const char* name; int slot; int ret; bool drawFirst; };
    const Case cases[] = {
        {"an empty waste matches nothing", 10, 3, false},
        {"unknown slot", 99, 1, true},
        {"empty slot", 15, 2, false},
        {"covered card", 12, 3, false},
        {"no match with the waste's 4", 11, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.drawFirst) Draw();
        EXPECT_EQ(Touch(c.slot), (Json{{"ret", c.ret}, {"Command", 7}, {"SlotID", c.slot}, {"UndoCount", 0}}));
    }
    // Neither the refusals nor the first draw are logged, so the log stays empty.
    EXPECT_EQ(manager.Count(), 0);
    EXPECT_EQ(stage().m_TrashCard.Count(), 1);
    EXPECT_NE(SlotCard(10), nullptr);
}

TEST_F(CommandProtocol, PlayingUncoversAndUndoPutsEverythingBack) {
    StageLists lists(Assets{{kSimul, kRuleLayout}});
    Deal(GAME_MODE::SIMUL, 1, 1, 17);
    Draw();
    // The id is read before the play, since the slot holds no card afterwards.
    const int playedId = SlotCard(10)->m_card_seq_id;
    const Json played = Touch(10);
    EXPECT_EQ(played["ret"], 0);
    EXPECT_EQ(played["Card"]["CardID"], playedId);
    // Slot 12 was covered by slot 10 alone, so playing the 5 on the 4 frees it at once, and the
    // answer shows it face up and playable.
    ASSERT_EQ(played["OpenSlot"].size(), 1u);
    EXPECT_EQ(played["OpenSlot"][0]["SlotID"], 12);
    EXPECT_EQ(played["OpenSlot"][0]["Card"]["Touch"], true);
    EXPECT_EQ(played["OpenSlot"][0]["Card"]["CardFront"], true);
    EXPECT_FALSE(played.contains("MultiCard"));
    // Cards remain on slots 11, 12 and 14, so the game is not over and the key is left out
    // altogether.
    EXPECT_FALSE(played.contains("GameClear"));
    EXPECT_EQ(SlotCard(10), nullptr);
    EXPECT_EQ(manager.Count(), 1);

    Undo();
    ASSERT_NE(SlotCard(10), nullptr);
    EXPECT_EQ(SlotCard(10)->m_card_seq_id, playedId);
    // Undo must also take back the side effects of the play: the uncovered king becomes
    // untouchable and face down again, not just the 5 returned to its slot.
    EXPECT_FALSE(SlotCard(12)->m_touch_enable);
    EXPECT_FALSE(SlotCard(12)->m_isCardFront) << "back to its dealt face";
    EXPECT_EQ(stage().m_TrashCard.Last()->m_card_no, 4);
}

TEST_F(CommandProtocol, PlayingTheLastBoardCardClearsTheGame) {
    // The condition names rank 5 without a suit, so the slot gets a five of some suit. The stock's
    // only card is a 6, one rank away, which makes the single board card playable after one draw.
    const std::string one = OneLayout(
        R"([{"m_id": 1, "m_back": false, "m_touch_enable": true, "m_ConditionCard": {"m_card_no_min": 5, "m_card_no_max": 5}}])",
        R"("m_hand_count": 1, "m_listHand": [{"kind": 1, "no": 6}])");
    StageLists lists(Assets{{kSimul, one}});
    Deal(GAME_MODE::SIMUL, 1, 1, 2);
    Draw();
    const Json played = Touch(1);
    EXPECT_EQ(played["GameClear"], (Json{{"Success", 1}, {"Coin", 100}}));
    EXPECT_EQ(played["OpenSlot"], Json::array()) << "always present";
}

TEST_F(CommandProtocol, AnUncoveredStackGoesIntoTheStockAndUndoRestoresIt) {
    StageLists lists(Assets{{kSimul, kStackLayout}});
    const int seed = 23;
    Deal(GAME_MODE::SIMUL, 1, 1, seed, true);  // all wild: every play matches
    // Indexed by slot id from 1 to 4; entry 0 stays unused.
    int ids[5];
    // The ids are recorded before anything moves so that both the insertion order and the later
    // undo can be checked against the dealt cards.
    for (int slot = 1; slot <= 4; ++slot) ids[slot] = SlotCard(slot)->m_card_seq_id;
    Draw();
    const Json played = Touch(4);
    ASSERT_EQ(played["ret"], 0);
    // Playing slot 4 uncovers slot 1, the top of a stack. Its own card and its two children are
    // reported together as one record of three cards.
    ASSERT_EQ(played["MultiCard"].size(), 1u);
    const Json& record = played["MultiCard"][0];
    EXPECT_EQ(record["SlotID"], 1);
    ASSERT_EQ(record["Child"].size(), 3u);

    // Each position is drawn from the deal generator before its insertion:
    // after the 52 shuffle draws, the stock holds 4, then 5, then 6 cards.
    Lumo::Base::SubtractiveGenerator generator(seed);
    for (int i = 0; i < 52; ++i) generator.NextValue();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The top card of the stack is inserted first, then children 2 and 3 in their listed
        // order.
        EXPECT_EQ(record["Child"][i]["CardID"], ids[1 + i]);
        EXPECT_EQ(record["Child"][i]["HandPos"], generator.NextValue() % (4 + i));
    }
    // The freed stack is reported under MultiCard only; its slot is not listed as opened, because
    // its card has left the board.
    EXPECT_EQ(played["OpenSlot"], Json::array());
    // Slot 4 was played and the stack moved into the stock, so no board card is left and the same
    // play ends the game.
    EXPECT_TRUE(played.contains("GameClear"));
    // Five stock cards minus one drawn leave 4, and the three stack cards make 7. Undo removes
    // those three again, which gives the 4 expected at the end.
    EXPECT_EQ(stage().m_HandCard.Count(), 7);

    Undo();
    for (int slot = 1; slot <= 4; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_NE(SlotCard(slot), nullptr);
        EXPECT_EQ(SlotCard(slot)->m_card_seq_id, ids[slot]);
    }
    EXPECT_FALSE(SlotCard(1)->m_touch_enable);
    EXPECT_EQ(stage().m_HandCard.Count(), 4);
}

TEST_F(CommandProtocol, UndoWithAnEmptyLogAnswersRetOneOnly) {
    StageLists lists(Assets{{kSimul, kRuleLayout}});
    // Undo does not report a missing stage: before a deal and right after one it gives the same
    // short answer, without Command or UndoCount.
    EXPECT_EQ(Undo(), (Json{{"ret", 1}})) << "before any deal";
    Deal(GAME_MODE::SIMUL, 1, 1, 17);
    EXPECT_EQ(Undo(), (Json{{"ret", 1}}));
}

TEST_F(CommandProtocol, UndoOfAWildCardRemovesExactlyThatCard) {
    StageLists lists(Assets{{kSimul, kRuleLayout}});
    Deal(GAME_MODE::SIMUL, 1, 1, 17);
    const Json drawn = Draw();
    const Json wild = Ask([&](auto cb) { manager.RequestWildAdd(cb); });
    EXPECT_EQ(wild["Command"], 6);
    // Card is an array here, even for a single card, while a draw answers with a plain object.
    ASSERT_EQ(wild["Card"].size(), 1u);
    EXPECT_EQ(wild["Card"][0]["CardKind"], 15);
    EXPECT_EQ(wild["Card"][0]["CardNo"], 0);
    EXPECT_EQ(wild["Card"][0]["CardFront"], false);
    // The wild card goes onto the waste, on top of the drawn 4.
    EXPECT_EQ(stage().m_TrashCard.Count(), 2);
    // The first draw was never logged, so the wild card is the newest entry and the drawn card
    // must survive this undo.
    Undo();
    ASSERT_EQ(stage().m_TrashCard.Count(), 1);
    EXPECT_EQ(stage().m_TrashCard.Last()->m_card_seq_id, drawn["Card"]["CardID"]);
}

TEST_F(CommandProtocol, AddHandPutsFourCardsAndAWildOnTopAndIsNotLogged) {
    StageLists lists(engine_test::FixtureAssets());
    // 28 + 24 = 52 uses up the deck, which forces the request to make a new one for its four
    // ordinary cards.
    Deal(GAME_MODE::WINNING, 1, 1, 3);  // 28 slots + 24 stock: the dummy is empty
    ASSERT_EQ(stage().m_DummyCard.Count(), 0);
    const Json added = Ask([&](auto cb) { manager.RequestAddHand(cb); });
    EXPECT_EQ(added["Command"], 5);
    ASSERT_EQ(added["Card"].size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(added["Card"][i]["Order"], i);
    // The wild card is the last of the five and ends up last in the stock, the end that draws take
    // from. It has rank 1, unlike the rank 0 wild card added to the waste.
    EXPECT_EQ(added["Card"][4]["CardKind"], 15);
    EXPECT_EQ(added["Card"][4]["CardNo"], 1);
    EXPECT_EQ(added["Card"][4]["CardFront"], true);
    // 24 stock cards plus four ordinary cards and one wild make 29.
    EXPECT_EQ(stage().m_HandCard.Count(), 29);
    EXPECT_EQ(stage().m_HandCard.Last()->m_card_kind, Lumo::CARD_KIND::WILD);
    // 52 new cards minus the four handed out leave 48; the wild card is not taken from this deck.
    EXPECT_EQ(stage().m_DummyCard.Count(), 48) << "a new deck was made for the four";
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(CommandProtocol, AiRunPlaysAMatchingCardElseDraws) {
    StageLists lists(Assets{{kSimul, kRuleLayout}});
    Deal(GAME_MODE::SIMUL, 1, 1, 17);
    const Json first = Ask([&](auto cb) { manager.RequestAIRun(cb); });
    EXPECT_EQ(first["Command"], 3) << "nothing matches an empty waste: draw";
    const Json second = Ask([&](auto cb) { manager.RequestAIRun(cb); });
    EXPECT_EQ(second["Command"], 7);
    EXPECT_EQ(second["SlotID"], 10) << "the 5 is the only match for the 4";

    // With no slots there is nothing to play, and this answer is a refusal under the slot command
    // 7 rather than a draw command.
    const std::string none = OneLayout("[]");
    StageLists empty(Assets{{kSimul, none}});
    Deal(GAME_MODE::SIMUL, 1, 1, 17);
    EXPECT_EQ(Ask([&](auto cb) { manager.RequestAIRun(cb); }), (Json{{"ret", 1}, {"Command", 7}, {"UndoCount", 0}}));
}

TEST_F(CommandProtocol, ComboStepAddsAWildToTheStockEveryFifthPlay) {
    StageLists lists(Assets{{kSimul, kStackLayout}});
    Deal(GAME_MODE::SIMUL, 1, 1, 5);
    // Calls the combo step directly on the stage, without playing cards, so neither the waste nor
    // the undo log takes part.
    for (int i = 0; i < 4; ++i) {
        Json step;
        stage().Commbo(step);
        EXPECT_EQ(step["ComboCount_Pre"], i);
        EXPECT_EQ(step["ComboCount"], i + 1);
        EXPECT_FALSE(step.contains("Combo"));
    }
    Json fifth;
    stage().Commbo(fifth);
    EXPECT_EQ(fifth["ComboCount"], 5);
    // The answer reports the 5 that was reached and, separately, the 0 the counter restarts from.
    // The earlier steps carry no Combo key.
    EXPECT_EQ(fifth["ComboCount_After"], 0);
    ASSERT_EQ(fifth["Combo"].size(), 1u);
    EXPECT_EQ(fifth["Combo"][0]["CardKind"], 15);
    // HandPos is an index into the stock after the insertion, so looking it up must give the new
    // wild card itself.
    const int position = fifth["Combo"][0]["HandPos"];
    EXPECT_EQ(stage().m_HandCard.Cards()[position]->m_card_seq_id, fifth["Combo"][0]["CardID"]);
    // Nothing was drawn, so the five dealt cards plus the wild make 6.
    EXPECT_EQ(stage().m_HandCard.Count(), 6);
}

TEST_F(CommandProtocol, PlayRequestsBeforeAnyDealAnswerNoStage) {
    StageLists lists(Assets{{kSimul, kRuleLayout}});
    const Json answer = Draw();
    EXPECT_EQ(answer["ret"], LogicManager::RET_NO_STAGE);
    // Without a stage the draw is reported as command 4, not as the first-draw command 3.
    EXPECT_EQ(answer["Command"], 4);
    EXPECT_EQ(Ask([&](auto cb) { manager.RequestInitPlayCard(cb); })["ret"], LogicManager::RET_NO_STAGE);
}

TEST_F(CommandProtocol, InitRequestsRepeatTheDocumentsPiles) {
    StageLists lists(engine_test::FixtureAssets());
    const Json document = Deal(GAME_MODE::WINNING, 1, 1, 3);
    const Json play = Ask([&](auto cb) { manager.RequestInitPlayCard(cb); });
    const Json hand = Ask([&](auto cb) { manager.RequestInitHandCard(cb); });
    // Comparing whole objects also shows that these answers carry no UndoCount; the pile is the
    // very one given in the deal document.
    EXPECT_EQ(play, (Json{{"ret", 0}, {"Command", 1}, {"PlayCard", document["PlayCard"]}}));
    EXPECT_EQ(hand, (Json{{"ret", 0}, {"Command", 2}, {"HandCard", document["HandCard"]}}));
}
