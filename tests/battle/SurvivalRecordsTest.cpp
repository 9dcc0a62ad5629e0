// The Survival records: their JSON form (keys in declaration order, a step
// without think time), the room's paths, the hit-point rules, and how far a
// received user node or AI state may move a participant.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/records/Json.h"
#include "battle/SurvivalGameBoard.h"
#include "battle/SurvivalInfo.h"

using namespace Battle::Survival;
using nlohmann::ordered_json;

namespace {

// Stands in for the application services so a test can flip developer mode through the public
// `dev` flag, which starts out false. It is installed by pointer with AppServices::Set, so the
// object has to outlive its installation.
class DevServices : public AppServices {
public:
    bool DevMode() const override { return dev; }
    bool dev = false;
};

// Returns the member names in the order they appear in the text. This works because ordered_json
// keeps insertion order; plain nlohmann::json would sort the names and hide a change in
// declaration order.
std::vector<std::string> Keys(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, unused] : object.items()) keys.push_back(key);
    return keys;
}

// A room of three stages: stage s has `plays` card plays then one draw.
RoomData Room(int plays = 4, int remainStock = 4, int ais = 2) {
    // The defaults matter to the hit-point test below, which counts on four plays and four stock
    // cards per stage. With `plays` = 4 a solution has five steps, indices 0 to 3 for the plays
    // and 4 for the draw.
    RoomData room;
    room.initialized = true;
    for (int s = 0; s < RoomData::STAGE_COUNT; ++s) {
        RoomData::StageData stage;
        stage.stage = 10 + s;
        stage.seed = 1000 + s;
        stage.difficult = 2;
        stage.remainStock = remainStock;
        for (int i = 0; i < plays; ++i) stage.solution.push_back({2, i + 1, 20 + i});
        stage.solution.push_back({1, 0, 0});
        room.stages.push_back(stage);
    }
    for (int a = 0; a < ais; ++a) {
        RoomData::AIData ai(a, 3);
        for (int s = 0; s < RoomData::STAGE_COUNT; ++s) {
            RoomData::AiStageActionData timing;
            timing.indexStage = s;
            // One think time per solution step, so the list has `plays` + 1 entries. IsValidShape
            // rejects a room where the two lengths differ, so a change to the solution above must
            // keep this in step.
            timing.listIdleSec.assign(room.stages[static_cast<size_t>(s)].solution.size(), 0.5f);
            ai.stageActions.push_back(timing);
        }
        room.aiDatas.push_back(ai);
    }
    return room;
}

// Builds the smallest useful room, one play and one AI, and compares key lists including their
// order, so adding, renaming or moving a serialized field fails here.
TEST(SurvivalRecords, JsonKeysFollowTheDeclarationAndAStepCarriesNoThinkTime) {
    RoomData room = Room(1, 2, 1);
    AiCardActionInfo solved;  // a solver step with a think time, kept as its card action
    solved.type = 2;
    solved.cardNum = 7;
    solved.cardID = 33;
    solved.idleSec = 1.25f;
    // Only the card action part is stored in the solution, so the 1.25 s think time is dropped
    // here and must not show up as a key in the JSON below.
    room.stages[0].solution[0] = solved;

    const ordered_json j = ordered_json::parse(room.ToJson());
    EXPECT_EQ(Keys(j), (std::vector<std::string>{"initialized", "stages", "aiDatas"}));
    EXPECT_EQ(Keys(j["stages"][0]),
              (std::vector<std::string>{"stage", "seed", "difficult", "remainStock", "solution"}));
    EXPECT_EQ(Keys(j["stages"][0]["solution"][0]), (std::vector<std::string>{"type", "cardNum", "cardID"}));
    EXPECT_EQ(j["stages"][0]["solution"][0]["cardID"], 33);
    EXPECT_EQ(Keys(j["aiDatas"][0]), (std::vector<std::string>{"indexAI", "difficult", "stageActions"}));
    EXPECT_EQ(Keys(j["aiDatas"][0]["stageActions"][0]), (std::vector<std::string>{"indexStage", "listIdleSec"}));

    auto back = RoomData::Parse(room.ToJson());
    ASSERT_TRUE(back);
    // Comparing the text of the reparsed room covers the nested stages, steps and timings at once,
    // without needing an equality operator on the records.
    EXPECT_EQ(back->ToJson(), room.ToJson());

    AIStates states;
    states.aiInfos.push_back(std::make_shared<AIInfo>(4));
    const ordered_json ai = ordered_json::parse(states.ToJson());
    // The AI's own fields come after the ones it shares with a user. isUser is not among the keys,
    // so the check after parsing shows that a read AI is still marked as no user.
    EXPECT_EQ(Keys(ai["aiInfos"][0]), (std::vector<std::string>{"uid", "hp", "rank", "name", "state", "indexStage",
                                                                  "indexAI", "indexAction"}));
    auto read = AIStates::Parse(states.ToJson());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->aiInfos.size(), 1u);
    EXPECT_EQ(read->aiInfos[0]->indexAI, 4);
    EXPECT_FALSE(read->aiInfos[0]->isUser);

    UserInfo user;
    user.uid = "p1";
    EXPECT_EQ(Keys(ordered_json::parse(records::ToJsonText(user))),
              (std::vector<std::string>{"uid", "hp", "rank", "name", "state", "indexStage"}));
}

// Parse gives an empty result for text that holds no object or has a field of the wrong kind. An
// object that merely lacks fields or carries unknown ones is still read, so callers must look at
// `initialized` before using the room.
TEST(SurvivalRecords, RoomNodesThatAreMissingOrUnfinishedReadAsNotWritten) {
    EXPECT_FALSE(RoomData::Parse(""));
    EXPECT_FALSE(RoomData::Parse("null"));
    EXPECT_FALSE(RoomData::Parse("[1,2]"));
    EXPECT_FALSE(RoomData::Parse(R"({"initialized":"yes"})"));  // wrong kind
    auto unfinished = RoomData::Parse(R"({"initialized":false,"extra":1})");
    ASSERT_TRUE(unfinished);
    EXPECT_FALSE(unfinished->initialized);

    EXPECT_FALSE(RoomState::Parse(""));
    auto state = RoomState::Parse(R"({"state":"play","owner":"a","userCount":2,"aiCount":6,"userUIDs":["a","b"]})");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->userUIDs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(state->aiCount, 6);
}

TEST(SurvivalRecords, PathsStartWithTheDeveloperPrefixOnlyInDeveloperMode) {
    DevServices services;
    // The paths ask the installed services for the mode on each call, which is why changing `dev`
    // further down takes effect without installing them again.
    AppServices::Set(&services);
    EXPECT_EQ(Paths::RoomState("m1"), "survival/m1/roomState");
    EXPECT_EQ(Paths::RoomData("m1"), "survival/m1/roomData");
    EXPECT_EQ(Paths::AIStates("m1"), "survival/m1/ai");
    EXPECT_EQ(Paths::User("m1", "u9"), "survival/m1/user/u9");
    services.dev = true;
    EXPECT_EQ(Paths::Root(), "Dev/survival");
    EXPECT_EQ(Paths::RoomData("m1"), "Dev/survival/m1/roomData");
    EXPECT_EQ(AIInfo(0).uid.substr(0, 3), "AI_");
    services.dev = false;
    const AIInfo ai(3);
    // Outside developer mode the uid is "USER_" plus four more characters, 5 + 4 = 9, and the name
    // repeats it. In developer mode the prefix is "AI_" instead.
    EXPECT_EQ(ai.uid.size(), 9u);
    EXPECT_EQ(ai.uid.substr(0, 5), "USER_");
    EXPECT_EQ(ai.name, ai.uid);
    // `services` lives on this test's stack, so the global pointer has to be cleared before it
    // goes out of scope, or later code would reach a destroyed object.
    AppServices::Set(nullptr);
}

TEST(SurvivalHitPoints, PlaysHealToAHundredAndTheDeadNeverChange) {
    UserInfo user;
    EXPECT_FLOAT_EQ(user.hp, 50);
    // Ten heals of 3 take the starting 50 to 80. The next forty would add 120 and reach 200, but
    // stop at the maximum of 100.
    for (int i = 0; i < 10; ++i) user.ApplyHeal(3);
    EXPECT_FLOAT_EQ(user.hp, 80);
    for (int i = 0; i < 40; ++i) user.ApplyHeal(3);
    EXPECT_FLOAT_EQ(user.hp, 100);
    EXPECT_FLOAT_EQ(user.GetHpRate(), 1.0f);
    user.ApplyDamage(0);
    EXPECT_FLOAT_EQ(user.hp, 100);

    UserInfo low;
    low.SetHP(0.5f);
    // Damage larger than what is left ends at exactly 0 rather than -0.5. From then on neither
    // ApplyHeal nor SetHP changes the value, so death is final for this object.
    low.ApplyDamage(1);
    EXPECT_FLOAT_EQ(low.hp, 0);
    EXPECT_TRUE(low.isDead());
    EXPECT_FLOAT_EQ(low.GetHpRate(), 0);
    low.ApplyHeal(9);
    low.SetHP(40);
    EXPECT_FLOAT_EQ(low.hp, 0);

    UserInfo cleared;
    cleared.SetHP(20);
    cleared.ApplyHeal(4 + 5);  // a stage cleared with four stock cards left
    EXPECT_FLOAT_EQ(cleared.hp, 29);
}

// ApplyReceived clamps the received value to 0..100 and returns true only when this call takes the
// participant from alive to dead. That is why the case that is already dead expects false, and why
// not-a-number, which no ordinary comparison would catch, counts as a death.
TEST(SurvivalHitPoints, AReceivedUserNodeIsClampedAndCannotRaiseTheDead) {
    struct Case {
        const char* name;
        float before, received, after;
        bool died;
    };
    const Case cases[] = {
        {"taken as is", 50, 42, 42, false},
        {"above the maximum", 50, 150, 100, false},
        {"below zero dies", 50, -5, 0, true},
        {"not a number dies", 50, std::numeric_limits<float>::quiet_NaN(), 0, true},
        {"the dead stay dead", 0, 80, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserInfo local;
        // Set directly rather than through SetHP, so the values under test reach ApplyReceived
        // unaltered, including the negative and not-a-number ones.
        local.hp = c.before;
        UserInfo node;
        node.hp = c.received;
        node.rank = 3;
        node.name = "<b>Kim</b>";
        EXPECT_EQ(local.ApplyReceived(node), c.died);
        EXPECT_FLOAT_EQ(local.hp, c.after);
        // Rank and name are taken over in each case, even for a participant who is already dead;
        // only the hit points are guarded. The markup in the name arrives unchanged, so
        // ApplyReceived does no escaping.
        EXPECT_EQ(local.rank, 3);
        EXPECT_EQ(local.name, "<b>Kim</b>");
    }
}

// The ceiling is what the replay could have earned from the starting 50. With step 1 of stage 0
// done, two plays give 50 + 2 * 3 = 56. One stage cleared gives 50 + 12 + 9 = 71, and three give
// 50 + 3 * 21 = 113, cut to 100. A higher claim is lowered to the ceiling, while a lower one is
// taken as it is.
TEST(SurvivalHitPoints, AnUploadedAiStateIsHeldToWhatItsReplayAllows) {
    const RoomData room = Room(4, 4, 2);  // per stage: four plays (+12), one draw, clear +9
    struct Case {
        const char* name;
        int stage, action;
        float received;
        bool taken;
        float after;
    };
    // Stage 3 is one past the last index and means all three are cleared, so it is accepted while
    // 4 is refused. Steps run from 0 to 4, so step 5 is refused too. There 60 lies under that
    // stage's 62 from the plays, so staying at 50 shows that the position was refused, not the
    // amount. Action -1 means no step of the stage is done yet.
    const Case cases[] = {
        {"within the heals", 0, 1, 55, true, 55},
        {"two plays done allow 56", 0, 1, 90, true, 56},
        {"a stage cleared allows 71", 1, -1, 90, true, 71},
        {"all cleared allows 100", 3, -1, 100, true, 100},
        {"a stage beyond the room", 4, 0, 60, false, 50},
        {"a step beyond the stage", 0, 5, 60, false, 50},
        {"dead by the owner", 1, 2, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AIInfo local(0);
        AIInfo received(0);
        received.indexStage = c.stage;
        received.indexAction = c.action;
        received.hp = c.received;
        local.ApplyReceived(received, room);
        EXPECT_FLOAT_EQ(local.hp, c.after);
        // A refused update leaves the stage at its initial 0 as well as the hit points at 50.
        EXPECT_EQ(local.indexStage, c.taken ? c.stage : 0);
    }

    AIInfo dead(1);
    dead.hp = 0;
    dead.state = "dead";
    AIInfo alive(1);
    alive.hp = 52;
    // A later message cannot revive an AI: hit points and state text both stay as they were, even
    // though 52 would be a believable value for a living one.
    EXPECT_FALSE(dead.ApplyReceived(alive, room));
    EXPECT_FLOAT_EQ(dead.hp, 0);
    EXPECT_EQ(dead.state, "dead");

    AIInfo other(1);
    AIInfo wrongIndex(2);
    // An update is applied only to the AI with the same index, so a message for AI 2 leaves AI 1
    // alone.
    EXPECT_FALSE(other.ApplyReceived(wrongIndex, room));
    EXPECT_EQ(other.indexAI, 1);
}

TEST(SurvivalRecords, RoomDataShapeIsCheckedBeforeAnyDeviceReliesOnIt) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. Each one
        // breaks a single rule, so a failure names the rule that is no longer checked.
        void (*spoil)(RoomData&);
        bool valid;
    };
    const Case cases[] = {
        {"as created", [](RoomData&) {}, true},
        {"two stages", [](RoomData& r) { r.stages.pop_back(); }, false},
        {"ten AIs",
         [](RoomData& r) {
             // Copies the last AI and gives the copy the next index, here 9, so that the count of
             // ten is the only thing wrong with the room.
             while (r.aiDatas.size() < 10) {
                 auto ai = r.aiDatas.back();
                 ai.indexAI = static_cast<int32_t>(r.aiDatas.size());
                 r.aiDatas.push_back(ai);
             }
         },
         false},
        {"a think time missing", [](RoomData& r) { r.aiDatas[1].stageActions[2].listIdleSec.pop_back(); }, false},
        {"a negative think time", [](RoomData& r) { r.aiDatas[0].stageActions[0].listIdleSec[0] = -1; }, false},
        {"a stage timing missing", [](RoomData& r) { r.aiDatas[0].stageActions.pop_back(); }, false},
        {"an undo step", [](RoomData& r) { r.stages[1].solution[0].type = 3; }, false},
        {"difficulty six", [](RoomData& r) { r.aiDatas[0].difficult = 6; }, false},
        {"indices out of order", [](RoomData& r) { r.aiDatas[1].indexAI = 0; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh room per case, so one case's damage does not carry into the next. Nine AIs is an
        // accepted count, and three plays plus the draw give four think times per stage.
        RoomData room = Room(3, 2, 9);
        c.spoil(room);
        EXPECT_EQ(room.IsValidShape(), c.valid);
    }
}

TEST(SurvivalGameBoardModel, PlayCardsMoveToTheWasteFrontAndBackOnce) {
    AppDefine::InitResult deal;
    for (int i = 0; i < 3; ++i) {
        AppDefine::CardResult card;
        card.CardID = 60 + i;
        card.CardNo = i + 1;
        deal.PlayCard.push_back(card);
    }
    SurvivalGameBoard board;
    board.Initialize(deal);
    EXPECT_EQ(board.beginPlayCardCount, 3);
    EXPECT_TRUE(board.OnTouchPlayCard(61));
    EXPECT_TRUE(board.OnTouchPlayCard(62));
    // Card 61 has already left the play cards, so a second touch finds nothing to move and returns
    // false.
    EXPECT_FALSE(board.OnTouchPlayCard(61));
    ASSERT_EQ(board.wasteCards.size(), 2u);
    // The card touched last sits at the front of the waste, so 62 comes before 61.
    EXPECT_EQ(board.wasteCards.front()->id, 62);
    // Kept in a local because the first AddCardToPlay takes it out of the waste, after which
    // front() is card 61.
    auto card = board.wasteCards.front();
    board.AddCardToPlay(card);
    // The repeat must change nothing: one card was left in play, so the count is 2 and not 3, and
    // 61 remains in the waste.
    board.AddCardToPlay(card);
    EXPECT_EQ(board.playCards.size(), 2u);
    EXPECT_EQ(board.wasteCards.size(), 1u);
    board.ClearBoard();
    EXPECT_TRUE(board.playCards.empty());
}

}  // namespace
