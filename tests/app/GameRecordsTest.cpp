// The shared game records: starting values, the deal-document parses and the
// card-run measures.

#include <gtest/gtest.h>

#include "app/define/CardData.h"
#include "app/define/GamePlayingData.h"
#include "app/define/InitResult.h"
#include "app/define/SlotData.h"
#include "app/define/StatisticsData.h"
#include "app/define/UserGameData.h"
#include "app/records/Json.h"

using namespace AppDefine;

// Checks the records the game shares, from the state a new one starts in to the values worked out
// from a finished card run. Server-style results are filled by hand or read from JSON text, then
// turned into cards and slots by the Parse functions, and the tests compare the outcome field by
// field. The run measures and the combo list are tested on GamePlayingData alone, with the
// histories set directly. Each test builds its own records, so their order does not matter.
TEST(GameRecords, NewRecordsHoldTheirStartingValues) {
    const StatisticsData stats;
    // Starting a shortest time at the largest 32-bit number means no later 32-bit time can be
    // greater than it.
    EXPECT_EQ(stats.Sec_ShortestWinningTime.Number(), 2147483647);
    EXPECT_EQ(stats.Cnt_Battle_BestRank.Number(), 9999);
    EXPECT_EQ(stats.Cnt_TotalWon.Number(), 0);
    // A holder that was never written has offset 0, so an offset of 1000 or more shows that the
    // zero was really stored through SetNumber.
    EXPECT_EQ(records::ToJson(stats)["Cnt_TotalWon"]["rnd_crypt"].get<int>() >= 1000, true)
        << "every counter is written, so none sits unmasked";

    const GamePlayingData playing;
    EXPECT_EQ(playing.NowGameMode, GameMode::None);
    EXPECT_EQ(playing.PlayKey, "N/A");
    EXPECT_EQ(playing.NowDailyChallengeDate.Ticks(), 0);

    const UserGameData user;
    EXPECT_EQ(user.Selected_CardBackSkin, 1);
    EXPECT_EQ(user.WinningDealLevel.Number(), 0);

    const DailyChallengeData daily;
    EXPECT_EQ(daily.Challenge_Date, platform::DateTime::Today());
}

TEST(GameRecords, CardParseMapsSuitBitsAndKeepsOnlyItsFields) {
    struct Case { const char* name; Lumo::CARD_KIND kind; CardType type; };
    const Case cases[] = {
        {"spade", Lumo::CARD_KIND::SPADE, CardType::Spade},       {"diamond", Lumo::CARD_KIND::DIAMOND, CardType::Diamond},
        {"heart", Lumo::CARD_KIND::HEART, CardType::Heart},       {"clover", Lumo::CARD_KIND::CLOVER, CardType::Clover},
        {"wild", Lumo::CARD_KIND::WILD, CardType::UNKNOWN},       {"other bits", Lumo::CARD_KIND::USER_DEFINE_1, CardType::UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardResult raw;
        raw.CardID = 1012;
        raw.CardKind = c.kind;
        raw.CardNo = 12;
        raw.CardFront = true;
        raw.SlotID = 1000;
        raw.Touch = true;
        raw.HandPos = 4;
        // The second argument is the base taken off the card id: 1012 - 1000 gives id 12. CardNo
        // is passed on as it is.
        const CardData card = CardData::Parse(raw, 1000);
        EXPECT_EQ(card.type, c.type);
        EXPECT_EQ(card.id, 12);
        EXPECT_EQ(card.number, 12);
        EXPECT_TRUE(card.startFront);
        EXPECT_EQ(card.startSlotID, 1000);
        // The raw card is face up in slot 1000, yet the parsed card records that only as its
        // start. Its current slot is still -1 and its current side is face down.
        EXPECT_EQ(card.currentSlotID, -1);
        EXPECT_FALSE(card.isFront);
    }
}

TEST(GameRecords, SlotParseCopiesTheLayoutInHundredths) {
    SlotResult raw;
    raw.SlotID = 7;
    raw.Order = 3;
    raw.Pos_X = 150;
    raw.Pos_Y = -75;
    raw.Scale_X = raw.Scale_Y = 80;
    raw.Scale_Z = 100;
    raw.Rotate = -15;
    raw.OpenSlot = {1, 2};
    const SlotData slot = SlotData::Parse(raw);
    // Positions and scales are divided by 100, so 150 becomes 1.5 and -75 becomes -0.75. The
    // rotation below stays in its own unit, -15.
    EXPECT_EQ(slot.Position(), platform::Vector3(1.5f, -0.75f, 0));
    EXPECT_FLOAT_EQ(slot.Scale().x, 0.8f);
    EXPECT_FLOAT_EQ(slot.Scale().y, 0.8f);
    EXPECT_FLOAT_EQ(slot.Scale().z, 1.0f);
    EXPECT_EQ(slot.rotEuluerZ, -15);
    EXPECT_EQ(slot.order, 3);
    EXPECT_EQ(slot.upperSlots, (std::vector<int32_t>{1, 2}));
}

TEST(GameRecords, DealDocumentReadsIntoTheDealResult) {
    const auto deal = records::ReadJsonText<InitResult>(R"({
        "ret": 0, "Command": "init", "Stage": 4, "MapID": 9, "Seed": 777, "Win": 55,
        "Slot": [{"SlotID": 3, "Order": 1, "Pos_X": 150, "Pos_Y": -75, "Pos_Z": 0, "Scale_X": 100,
                  "Scale_Y": 100, "Scale_Z": 100, "Rotate": 0, "OpenSlot": [4, 5]}],
        "PlayCard": [{"CardID": 1003, "CardKind": 15, "CardNo": 0, "Touch": true, "CardFront": true, "SlotID": 3, "HandPos": 0}],
        "HandCard": []})");
    // The result is optional, so the test must stop here when the text does not read, before
    // anything is dereferenced.
    ASSERT_TRUE(deal.has_value());
    EXPECT_EQ(deal->Seed, 777);
    EXPECT_EQ(deal->Win, 55);
    ASSERT_EQ(deal->Slot.size(), 1u);
    EXPECT_EQ(deal->Slot[0].OpenSlot, (std::vector<int32_t>{4, 5}));
    ASSERT_EQ(deal->PlayCard.size(), 1u);
    // Enumerations arrive as plain numbers; 15 in the text reads as WILD.
    EXPECT_EQ(deal->PlayCard[0].CardKind, Lumo::CARD_KIND::WILD);
    EXPECT_TRUE(deal->HandCard.empty());
}

TEST(GameRecords, CardRunMeasures) {
    struct Case { const char* name; std::vector<std::vector<int32_t>> runs; int highest; int ordered; };
    // The highest run is the longest list less its opening card. The ordered run counts steps of
    // one in a single direction, with 13 and 1 as neighbours. In {3, 4, 9, 10} the steps 3-4 and
    // 9-10 count and 4-9 is passed over, giving 2. In {8, 7, 6, 5, 6} the three falling steps
    // count and the turn back to 6 does not extend them.
    const Case cases[] = {
        {"no runs", {}, 0, 0},
        {"only the opening card", {{4}}, 0, 0},
        {"rising", {{5, 6, 7}}, 2, 2},
        {"up then down", {{5, 6, 5}}, 2, 1},
        {"king wraps to ace", {{12, 13, 1, 2}}, 3, 3},
        {"ace wraps down to king", {{2, 1, 13, 12}}, 3, 3},
        {"a jump neither breaks nor counts", {{3, 4, 9, 10}}, 3, 2},
        {"best run anywhere", {{1, 3}, {8, 7, 6, 5, 6}, {9}}, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GamePlayingData playing;
        playing.cardRunHistory = c.runs;
        EXPECT_EQ(playing.HighestCardRun(), c.highest);
        EXPECT_EQ(playing.HighestOrderedCardRun(), c.ordered);
        // CardRun looks at the first list only: the last case gives 1 from {1, 3} although its
        // highest run is 4. The empty history is handled apart because front() needs an element.
        EXPECT_EQ(playing.CardRun(), c.runs.empty() ? 0 : static_cast<int>(c.runs.front().size()) - 1);
    }
}

TEST(GameRecords, NewComboTargetGoesFirst) {
    GamePlayingData playing;
    playing.AddNewComboTarget(ComboTargetData(3));
    playing.AddNewComboTarget(ComboTargetData(5));
    ASSERT_EQ(playing.comboHistory.size(), 2u);
    EXPECT_EQ(playing.comboHistory[0].targetCount, 5);
    EXPECT_EQ(playing.comboHistory[1].targetCount, 3);
}
