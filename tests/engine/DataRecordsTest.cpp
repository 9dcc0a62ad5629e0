/*
 * Checks the plain data records behind a stage: slot conditions, slot geometry, cards, and stage
 * entries with their seed lists. Most tests fill a record by hand and compare the JSON object or
 * number it yields, so a renamed key or changed rounding shows up here. Card ids come from a
 * shared sequence, which must be restarted before exact ids are expected. Seed picks are random,
 * so they are checked against a set of allowed values over repeated calls.
 */
#include <gtest/gtest.h>

#include <set>

#include "EngineTestSupport.h"
#include "engine/SequenceID.h"
#include "engine/data/DataCard.h"
#include "engine/data/DataSlot.h"
#include "engine/data/DataSlotInfo.h"
#include "engine/data/DataStageInfo.h"
#include "engine/data/DataStageList.h"
#include "platform/core/Random.h"

using namespace Lumo::Data;
using Lumo::CARD_KIND;

TEST(DataSlotCard, KindIsTheOrOfTheAcceptedSuits) {
    struct Case { const char* name; DataSlotCard condition; int32_t kind; };
    // A fresh condition has no checks set, which is the free slot case further down.
    DataSlotCard spadeHeart, wildOnly, all, none;
    spadeHeart.m_spade_check = spadeHeart.m_heart_check = true;
    wildOnly.m_wild_check = true;
    all.m_spade_check = all.m_diamond_check = all.m_heart_check = all.m_clover_check = true;
    // Each suit adds its own bit, so spade 1 and heart 4 give 5. The wild check adds no bit, and a
    // result of 0 means no restriction on the suit.
    const Case cases[] = {
        {"spades and hearts", spadeHeart, 5},
        {"only the wild check means any suit", wildOnly, 0},
        {"all four suits", all, 15},
        {"free slot", none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.condition.Kind(), c.kind);
    }
    EXPECT_EQ(none.Notes, "Random and 0 is Random");
}

TEST(DataSlotInfo, PositionsAndScalesAreHundredthsInSinglePrecision) {
    struct Case { float value; int32_t expected; };
    const Case cases[] = {
        {1.15f, 115},   // 114 in double precision
        {0.29f, 29}, {2.01f, 201}, {-1.15f, -115},  // likewise
        {1.25f, 125}, {-0.5f, -50}, {0.75f, 75}, {-1.99f, -199}, {0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DataSlotInfo::Hundredths(c.value), c.expected);
    }
}

TEST(DataSlotInfo, SlotObjectLeavesOutEmptyListsAndCountsChildren) {
    DataSlotInfo plain;
    plain.m_id = 3;
    plain.m_pos = {-0.5f, 1.15f, 0};
    plain.m_scale = {0.75f, 0.75f, 1};
    plain.m_rotate = 15;
    plain.m_sortingOrder = 9;
    const auto object = plain.DataHash();
    // Positions and scales become hundredths, so -0.5 is written as -50 and a scale of 1 as 100,
    // while rotation and order are written unchanged.
    EXPECT_EQ(object, (nlohmann::json{{"SlotID", 3}, {"Pos_X", -50}, {"Pos_Y", 115}, {"Pos_Z", 0},
                                      {"Scale_X", 75}, {"Scale_Y", 75}, {"Scale_Z", 100},
                                      {"Rotate", 15}, {"Order", 9}}));
    for (const char* key : {"Link", "Child", "OpenSlot"}) EXPECT_FALSE(object.contains(key)) << key;

    DataSlotInfo full = plain;
    full.m_open_slot = {5, 4};
    full.m_link_slot = {8};
    full.m_child_slot = {10, 11, 12};
    const auto withLists = full.DataHash();
    // The three lists have different shapes: covering slots are plain ids, links are objects with
    // a SlotID, and children are reduced to their number.
    EXPECT_EQ(withLists["OpenSlot"], (nlohmann::json{5, 4}));
    EXPECT_EQ(withLists["Link"], (nlohmann::json{{{"SlotID", 8}}}));
    EXPECT_EQ(withLists["Child"], 3);

    DataSlot copy = DataSlot::From(full);
    // The copied slot reports just its id and two flags; geometry and lists stay with the layout
    // record. Back true and Touch false are the defaults, since the test never sets them.
    EXPECT_EQ(copy.DataHash(), (nlohmann::json{{"SlotID", 3}, {"Back", true}, {"Touch", false}}));
}

TEST(DataCard, InfoAndCardObjects) {
    struct Case { CARD_KIND kind; int no; const char* text; };
    // The escape takes exactly four hex digits, so the digits after them are the rank: the first
    // text is the spade sign followed by 1. Kinds outside the four suits give an empty text.
    const Case cases[] = {
        {CARD_KIND::SPADE, 1, "\u26601"}, {CARD_KIND::DIAMOND, 12, "\u266612"},
        {CARD_KIND::HEART, 7, "\u26657"}, {CARD_KIND::CLOVER, 13, "\u266313"},
        {CARD_KIND::WILD, 3, ""}, {CARD_KIND::USER_DEFINE_1, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DataCard::Info(c.kind, c.no), c.text);
    }

    Lumo::SequenceID::Instance().Init();
    const auto card = DataCard::Create(CARD_KIND::HEART, 7, 0, true, false);
    EXPECT_EQ(card->m_card_seq_id, 1);
    EXPECT_EQ(card->Info(), "\u26657");
    EXPECT_EQ(card->DataHash(),
              (nlohmann::json{{"CardID", 1}, {"CardKind", 4}, {"CardNo", 7}, {"CardFront", true}, {"Touch", false}}));
    // A positive id is kept as given and does not advance the sequence.
    EXPECT_EQ(DataCard::Create(CARD_KIND::SPADE, 2, 40, false, false)->m_card_seq_id, 40);

    // From a card object: missing values are 0 / false, a missing or non-positive id draws one.
    const auto read = DataCard::Create(nlohmann::json{{"CardID", 33}, {"CardKind", 8}, {"CardNo", "9"}, {"Touch", true}});
    EXPECT_EQ(read->m_card_seq_id, 33);
    EXPECT_EQ(read->m_card_kind, CARD_KIND::CLOVER);
    EXPECT_EQ(read->m_card_no, 9);
    EXPECT_TRUE(read->m_touch_enable);
    EXPECT_FALSE(read->m_isCardFront);
    const auto drawn = DataCard::Create(nlohmann::json{{"CardID", -4}});
    // Only the first card took a number from the sequence; 40 and 33 were given, so the next drawn
    // id is 2.
    EXPECT_EQ(drawn->m_card_seq_id, 2);
    EXPECT_EQ(drawn->m_card_no, 0);
    EXPECT_EQ(drawn->m_card_kind, static_cast<CARD_KIND>(0));
}

TEST(DataStageInfo, StageNameFallsBackToTheStageNumber) {
    DataStageInfo info;
    info.m_stage = 17;
    EXPECT_EQ(info.stage_name(), "Stage 17");
    info.set_stage_name("Twin Peaks");
    EXPECT_EQ(info.stage_name(), "Twin Peaks");
    info.set_stage_name("");
    // Reads the field directly: setting an empty name stores the fallback text in it instead of
    // leaving it empty.
    EXPECT_EQ(info.m_stage_name, "Stage 17");
}

TEST(DataStageInfo, SeedLookUps) {
    DataStageInfo info;
    info.m_seeds = {{5, 50}};
    info.m_seeds_2 = {{6, 60}};
    EXPECT_TRUE(info.Find(5));
    EXPECT_FALSE(info.Find(6)) << "only the general list";
    info.SeedClear();
    // Clearing has to empty the general list and the lists by difficulty alike.
    EXPECT_FALSE(info.Find(5));
    EXPECT_TRUE(info.m_seeds_2.empty());

    DataStageList list;
    list.m_listStage.resize(2);
    list.m_listStage[0].m_stage = 4;
    list.m_listStage[1].m_stage = 9;
    // The lookup goes by stage number, not position, and returns a pointer into the vector, which
    // stays valid only while the vector is not reallocated.
    EXPECT_EQ(list.GetStage(9), &list.m_listStage[1]);
    EXPECT_EQ(list.GetStage(5), nullptr);
}

TEST(DataStageInfo, RandomSeedByDifficultFallsBackAndNeverIndexesAnEmptyList) {
    DataStageInfo info;
    // Each entry starts with the seed, the value the picks must return; the second number never
    // appears in the allowed sets.
    info.m_seeds_1 = {{11, 90}};
    info.m_seeds_3 = {{31, 60}, {32, 61}};
    info.m_seeds_6 = {{61, 5}};
    platform::Random::Seed(7);
    struct Case { const char* name; int difficult; std::set<int> allowed; bool logsMissing; };
    const Case cases[] = {
        {"own list", 3, {31, 32}, false},
        {"0 takes the list of 6", 0, {61}, false},
        {"9 takes the list of 6", 9, {61}, false},
        {"an empty list falls back to the list of 1", 4, {11}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps a message logged by one case from counting for the
        // next.
        engine_test::LogCapture log;
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(c.allowed.count(info.GetRandomSeedByDifficult(c.difficult)));
        EXPECT_EQ(log.Contains("목표 난이도의 시드 없음 "), c.logsMissing);
    }

    // With the list of 1 empty as well there is nothing to fall back to, so the answer is 0 and
    // the log names the stage.
    DataStageInfo empty;
    empty.m_stage = 12;
    engine_test::LogCapture log;
    EXPECT_EQ(empty.GetRandomSeedByDifficult(2), 0);
    EXPECT_TRUE(log.Contains("Stage 12 has no seed"));
}
