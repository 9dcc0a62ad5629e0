// The deal document, the undo log's life, GetStageByMapID and the faults a
// deal request answers at once instead of leaving the caller waiting.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/logic/LogicManager.h"

using engine_test::Assets;
using engine_test::Deal;
using engine_test::Json;
using engine_test::LogCapture;
using engine_test::OneLayout;
using engine_test::StageLists;
using Lumo::GAME_MODE;
using Lumo::Logic::LogicManager;

namespace {

const std::string kSimul = "Data/StageDataList";

// Collects one integer from each entry in document order, so comparisons also check the order.
// Every entry must hold the key, because a lookup on a constant JSON object does not add a missing
// one.
std::vector<int> Ids(const Json& list, const char* key = "SlotID") {
    std::vector<int> ids;
    for (const auto& entry : list) ids.push_back(entry[key]);
    return ids;
}

}  // namespace

TEST(DealDocument, ChildSlotsAreReportedInsideTheirParent) {
    // A carries child B; C is a plain slot.
    const std::string slots = R"([{"m_id": 1, "m_child_slot": [2]}, {"m_id": 2, "m_child": true}, {"m_id": 3}])";
    StageLists lists(Assets{{kSimul, OneLayout(slots)}});
    const auto document = Deal(GAME_MODE::SIMUL, 1, 1, 6);
    ASSERT_EQ(document["ret"], 0);
    // Slot 2 is a child, so it is absent from both top-level lists and shows up only through slot
    // 1.
    EXPECT_EQ(Ids(document["Slot"]), (std::vector<int>{1, 3}));
    // Child is a number in the slot list but an array of card objects in the card list below, so
    // readers of the document must not treat the two alike.
    EXPECT_EQ(document["Slot"][0]["Child"], 1);
    ASSERT_EQ(Ids(document["PlayCard"]), (std::vector<int>{1, 3}));
    const auto& parent = document["PlayCard"][0];
    ASSERT_EQ(parent["Child"].size(), 1u);
    EXPECT_TRUE(parent["Child"][0].contains("CardID"));
    EXPECT_NE(parent["Child"][0]["CardID"], parent["CardID"]);
    EXPECT_FALSE(document["PlayCard"][1].contains("Child"));
}

TEST(DealDocument, KeysAndStockPositions) {
    StageLists lists(engine_test::FixtureAssets());
    const auto document = Deal(GAME_MODE::WINNING, 2, 4, 12345);
    for (const char* key : {"ret", "Command", "Slot", "Seed", "Win", "Stage", "MapID", "PlayCard", "HandCard"}) {
        EXPECT_TRUE(document.contains(key)) << key;
    }
    EXPECT_EQ(document["Command"], 0);
    EXPECT_EQ(document["Seed"], 12345);
    EXPECT_EQ(document["Win"], 48);
    EXPECT_EQ(document["Stage"], 2);
    EXPECT_EQ(document["MapID"], 2);
    // The 28 slots use 28 of the 52 cards, leaving 24 for the stock.
    ASSERT_EQ(document["HandCard"].size(), 24u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(document["HandCard"][i]["HandPos"], i);

    // The slot keys of a covered slot and of a bottom slot.
    const auto& top = document["Slot"][0];
    EXPECT_EQ(top["OpenSlot"], (Json{4, 5}));
    // Positions are sent as hundredths, so -150 stands for -1.5 in the layout.
    EXPECT_EQ(top["Pos_X"], -150);
    // Index 27 is the last of the 28 slots. Nothing covers it, so the key is left out and its card
    // is dealt face up, unlike the covered card at index 0.
    EXPECT_FALSE(document["Slot"][27].contains("OpenSlot"));
    EXPECT_EQ(document["PlayCard"][27]["CardFront"], true);
    EXPECT_EQ(document["PlayCard"][0]["CardFront"], false);

    // The entry with HandPos 23 is the first card drawn.
    Json drawn;
    LogicManager::Instance().RequestHandOpen([&](const Json& answer) { drawn = answer; });
    // Draws take from the end of the stock list, so the highest HandPos is the top card.
    EXPECT_EQ(drawn["Card"]["CardID"], document["HandCard"][23]["CardID"]);
}

TEST(DealDocument, ASecondDealEmptiesTheUndoLog) {
    StageLists lists(Assets{{kSimul, OneLayout(R"([{"m_id": 1}])", R"("m_hand_count": 10)")}});
    Deal(GAME_MODE::SIMUL, 1, 1, 6);
    auto& manager = LogicManager::Instance();
    // A request without a callback still does its work, as the count of 2 after the next two
    // requests shows.
    manager.RequestHandOpen(nullptr);  // first draw: never logged
    manager.RequestHandOpen(nullptr);
    manager.RequestWildAdd(nullptr);
    EXPECT_EQ(manager.Count(), 2);
    ASSERT_NE(manager.Last(), nullptr);
    // Copies the text before removing it, since the pointer refers to the log's own entry.
    const std::string newest = *manager.Last();
    // Removal goes by the entry's text and takes out one of the two entries.
    manager.Remove(newest);
    EXPECT_EQ(manager.Count(), 1);
    Deal(GAME_MODE::SIMUL, 1, 1, 6);
    EXPECT_EQ(manager.Count(), 0);
    // Last gives null for an empty log, so callers have to test it before dereferencing.
    EXPECT_EQ(manager.Last(), nullptr);
}

TEST(DealDocument, GetStageByMapIdAnswersPositionsOfThreeModesOnly) {
    StageLists lists(engine_test::FixtureAssets());
    auto& manager = LogicManager::Instance();
    struct Case { const char* name; int mapId; GAME_MODE mode; int position; };
    // Positions count from 1, so map 1001, the first level layout, gives 1 and map 1057 gives 3.
    // Both an unknown map and a mode that is not looked up give -1, so the caller cannot tell the
    // two apart.
    const Case cases[] = {
        {"third level layout", 1057, GAME_MODE::LEVEL, 3},
        {"first level layout", 1001, GAME_MODE::LEVEL, 1},
        {"unknown stage", 4444, GAME_MODE::LEVEL, -1},
        {"winning", 3, GAME_MODE::WINNING, 3},
        {"daily", 2, GAME_MODE::DAILY, 2},
        {"battle is not looked up", 1, GAME_MODE::BATTLE, -1},
        {"tutorial is not looked up", 1, GAME_MODE::TUTORIAL, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.GetStageByMapID(c.mapId, c.mode), c.position);
    }
    // Replaces the fixture with an empty set of assets, so the map found above can no longer be
    // looked up.
    StageLists none(Assets{});
    LogCapture log;
    EXPECT_EQ(manager.GetStageByMapID(1057, GAME_MODE::LEVEL), -1) << "missing asset";
}

// The codes tell the stage of failure: 1 when the list is missing or faulty, 2 when it has no
// layout, 3 for a negative stage number, and 4 when the layout loads but a child slot gets no
// card.
TEST(DealDocument, FaultsAnswerAtOnceWithANonZeroRetAndALoggedReason) {
    const std::string duplicate = OneLayout(R"([{"m_id": 1}, {"m_id": 1}])");
    // Slot 1 takes the only 7 of clubs, so child slot 3 of stack 2 gets no card.
    const std::string orphan = OneLayout(R"([
        {"m_id": 1, "m_ConditionCard": {"m_clover_check": true, "m_card_no_min": 7, "m_card_no_max": 7}},
        {"m_id": 2, "m_child_slot": [3]},
        {"m_id": 3, "m_child": true, "m_ConditionCard": {"m_clover_check": true, "m_card_no_min": 7, "m_card_no_max": 7}}])");
    struct Case { const char* name; std::map<std::string, std::string> assets; int stage; int ret; const char* logged; };
    const Case cases[] = {
        {"missing list", {}, 1, 1, "Data/StageDataList: the stage-list asset is missing"},
        {"empty list", {{kSimul, R"({"m_listStage": []})"}}, 1, 2, "holds no layout"},
        {"negative stage", {{kSimul, OneLayout("[]")}}, -3, 3, "stage number -3 is negative"},
        {"faulty list", {{kSimul, duplicate}}, 1, 1, "Data/StageDataList: entry 1 (stage 1), slot 1: duplicate slot id"},
        {"child slot without a card", {{kSimul, orphan}}, 1, 4, "child slot 3 holds none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StageLists lists(c.assets);
        LogCapture log;
        // Counts the callbacks, because a fault must answer exactly once: none would leave the
        // caller waiting, and two would handle one deal twice.
        int answers = 0;
        Json answer;
        std::string text;
        LogicManager::Instance().RequestInit(GAME_MODE::SIMUL, c.stage, 1, 5, [&](const Lumo::Logic::DealAnswer& document) {
            ++answers;
            // Text and object are copied out inside the callback, so the checks below do not
            // depend on how long the answer object lives.
            text = document.Text();
            answer = document.Json();
        });
        // The ready-made text must match the dumped object exactly, so a caller may use either
        // form.
        EXPECT_EQ(text, answer.dump());
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(answer["ret"], c.ret);
        EXPECT_EQ(answer["Command"], 0);
        // On failure the first captured message is printed, which shows the reason that was logged
        // instead.
        EXPECT_TRUE(log.Contains(c.logged)) << (log.messages().empty() ? "" : log.messages().front());
    }
}

TEST(DealDocument, RequetAnswersTheEmptyText) {
    Json answer;
    LogicManager::Instance().Requet(Json{{"anything", 1}}, [&](const Json& value) { answer = value; });
    // The answer is a JSON string of length zero, not null. As the local starts as null, this also
    // proves that the callback ran.
    EXPECT_EQ(answer, Json(""));
}
