// The JSON record reader and writer over the one field declaration.

#include <gtest/gtest.h>

#include "app/config/BattleConfig.h"
#include "app/define/GamePlayingData.h"
#include "app/define/RankUploadData.h"
#include "app/records/Json.h"
#include "engine/CardActionInfo.h"
#include "tests/app/RecordEquality.h"
#include "tests/app/SampleRecords.h"

using namespace AppDefine;
using Config::Battle::BattleConfig;

TEST(RecordJson, WritesEveryFieldInDeclarationOrderAndReadsItBack) {
    const auto playing = testing_support::FullPlaying();
    const auto j = records::ToJson(playing);
    // The two lists are compared as sequences, so the order counts as well as the names. A JSON
    // type that sorts its keys would fail here even with every field present.
    std::vector<std::string> keys, declared;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    records::ForEachField<GamePlayingData>([&](const auto& field) { declared.emplace_back(field.name); });
    EXPECT_EQ(keys, declared);
    // Enums are written as their numbers: LevelChallenge appears as 1, and the first card's Spade
    // as 0.
    EXPECT_EQ(j["NowGameMode"], 1);
    EXPECT_EQ(j["playCards"][0]["type"], 0);

    // The target starts from its defaults, so a field that was lost on the way shows up as a
    // difference, and FirstDifference returns its path.
    GamePlayingData back;
    ASSERT_TRUE(records::FromJson(j, back));
    EXPECT_EQ(testing_support::FirstDifference(back, playing), "");
}

TEST(RecordJson, AbsentKeysKeepDefaultsAndWrongKindsFail) {
    struct Case { const char* name; const char* text; bool ok; };
    // A number fits an int field when it has no fraction and is in range: 3.0 passes, 3.5 does
    // not, and 2147483648 is one past the largest 32-bit value. Text is not converted to a number,
    // nor a number to a flag. A null list is accepted, while a wrong kind inside a list element
    // fails the whole read.
    const Case cases[] = {
        {"empty object", "{}", true},
        {"unknown key", R"({"nope": [1, 2]})", true},
        {"whole real in an int", R"({"score": 3.0})", true},
        {"fraction in an int", R"({"score": 3.5})", false},
        {"text in an int", R"({"score": "3"})", false},
        {"int out of range", R"({"score": 2147483648})", false},
        {"number in a flag", R"({"cardMoved": 1})", false},
        {"array where a record list's element belongs", R"({"slots": [[1]]})", false},
        {"null list", R"({"slots": null})", true},
        {"not JSON", "{", false},
        {"not an object", "[]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto playing = records::ReadJsonText<GamePlayingData>(c.text, &error);
        EXPECT_EQ(playing.has_value(), c.ok) << error;
        // The excluded case is the one accepted text that sets score. The other accepted texts
        // must leave the record's initial values in place.
        if (playing && std::string(c.name) != "whole real in an int") {
            EXPECT_EQ(playing->PlayKey, "N/A");
            EXPECT_EQ(playing->score, 0);
        }
    }
    EXPECT_EQ(records::ReadJsonText<GamePlayingData>(R"({"score": 3.0})")->score, 3);
}

TEST(RecordJson, BattleConfigDefaultsAndAFullTree) {
    // Only one section is given. The missing Common and survival sections keep the values they
    // were constructed with, which for activate is true.
    const auto noCommon = records::ReadJsonText<BattleConfig>(R"({"pvp": {"unlock": 5}})");
    ASSERT_TRUE(noCommon.has_value());
    EXPECT_TRUE(noCommon->Common.activate);
    EXPECT_TRUE(noCommon->Common.gradeBP.empty());
    EXPECT_TRUE(noCommon->survival.dot.empty());
    EXPECT_EQ(noCommon->pvp.unlock, 5);

    // The lower-case section counts as an unknown key, so the read succeeds and its false never
    // reaches Common.activate.
    const auto lowerCaseCommon = records::ReadJsonText<BattleConfig>(R"({"common": {"activate": false}})");
    ASSERT_TRUE(lowerCaseCommon.has_value());
    EXPECT_TRUE(lowerCaseCommon->Common.activate) << "keys are case-sensitive";

    // Every section and list is filled here, with negative numbers and fractions among the values,
    // so nested records and lists of records are read at each depth.
    const auto full = records::ReadJsonText<BattleConfig>(R"({
        "Common": {"activate": false, "rankResetDayOfWeek": -1,
                   "rewardHonorPoints": [{"rank": 1, "point": 300}, {"rank": 3, "point": 200}],
                   "aiDifficult": [{"diff": 1, "min": 1.5, "max": 3.25}],
                   "gradeBP": [{"grade": 1, "maxPoint": 999}, {"grade": 2, "maxPoint": 1999}]},
        "pvp": {"unlock": 4, "undo": 50, "stageDifficult": [{"grade": 2, "min": 2, "max": 4}],
                "rewardBP": [{"grade": 1, "win": 30, "lose": -10, "draw": 5, "flee": -30, "winRV": true}]},
        "survival": {"unlock": 6, "undo": 10, "stageDifficult": [{"seq": 3, "min": 5, "max": 6}],
                     "dot": [{"sec": 30, "dmg": 0.5}], "rewardBP": [{"rank": 1, "point": 50}]}})");
    ASSERT_TRUE(full.has_value());
    EXPECT_FALSE(full->Common.activate);
    EXPECT_EQ(full->Common.rankResetDayOfWeek, -1);
    ASSERT_EQ(full->Common.rewardHonorPoints.size(), 2u);
    EXPECT_EQ(full->Common.rewardHonorPoints[1].point, 200);
    EXPECT_FLOAT_EQ(full->Common.aiDifficult[0].max, 3.25f);
    EXPECT_EQ(full->Common.gradeBP[1].maxPoint, 1999);
    EXPECT_EQ(full->pvp.rewardBP[0].lose, -10);
    EXPECT_TRUE(full->pvp.rewardBP[0].winRV);
    // The row above leaves out fleeRV, which shows that defaults also hold for single fields
    // inside a list element.
    EXPECT_FALSE(full->pvp.rewardBP[0].fleeRV);
    EXPECT_EQ(full->survival.stageDifficult[0].seq, 3);
    EXPECT_FLOAT_EQ(full->survival.dot[0].dmg, 0.5f);
    EXPECT_EQ(full->survival.rewardBP[0].point, 50);

    // One wrong kind inside a nested section rejects the whole configuration; no partly filled
    // object is returned.
    EXPECT_FALSE(records::ReadJsonText<BattleConfig>(R"({"Common": {"activate": "yes"}})").has_value());
}

// The card actions of the battle streams and the AI paths go through the
// record serialiser: keys in the declared order, and back unchanged.
TEST(RecordJson, CardActionsRoundTrip) {
    const CardActionInfo played{2, 12, 4107};
    // Comparing the exact text pins down the key order and the compact form without spaces.
    EXPECT_EQ(records::ToJsonText(played), R"({"type":2,"cardNum":12,"cardID":4107})");
    const auto back = records::ReadJsonText<CardActionInfo>(records::ToJsonText(played));
    ASSERT_TRUE(back.has_value());
    // Tying the members into tuples of references compares all three fields in one expectation.
    EXPECT_EQ(std::tie(back->type, back->cardNum, back->cardID), std::tie(played.type, played.cardNum, played.cardID));

    AiCardActionInfo ai;
    ai.type = 1;
    ai.idleSec = 1.25f;
    const auto j = records::ToJson(ai);
    // Fields that were never set are still written, here cardNum and cardID as 0. The value 1.25
    // is exact in binary, so the float and the double literal compare equal.
    EXPECT_EQ(j, (records::Json{{"idleSec", 1.25}, {"type", 1}, {"cardNum", 0}, {"cardID", 0}}));
    const auto aiBack = records::ReadJsonText<AiCardActionInfo>(j.dump());
    ASSERT_TRUE(aiBack.has_value());
    EXPECT_EQ(aiBack->type, 1);
    EXPECT_FLOAT_EQ(aiBack->idleSec, 1.25f);
    // A stream entry with a wrong kind is refused, not half read.
    EXPECT_FALSE(records::ReadJsonText<CardActionInfo>(R"({"type":"2"})").has_value());
}

namespace {
// A small pair of records that tests the inheritance macros apart from the game's own types.
struct BaseRecord {
    int32_t a = 0;
    int32_t b = 0;
    LUMO_RECORD(BaseRecord, "Test.BaseRecord", a, b)
};
// The derived declaration lists only its own member and names its base, from which the remaining
// fields are taken.
struct DerivedRecord : BaseRecord {
    int64_t own = 0;
    LUMO_RECORD_DERIVED(DerivedRecord, BaseRecord, "Test.DerivedRecord", own)
};
}  // namespace

// A derived record names only its own members; the base's follow from the
// base's declaration, so the battle upload cannot drift from the classic one.
TEST(RecordJson, DerivedRecordsTakeTheBaseListFromTheBase) {
    // The tag carries a type without needing an object of it; the lambda reads the type back
    // through decltype and collects the declared names.
    auto names = [](auto tag) {
        std::vector<std::string> out;
        records::ForEachField<typename decltype(tag)::type>([&](const auto& field) { out.emplace_back(field.name); });
        return out;
    };
    EXPECT_EQ(names(std::type_identity<DerivedRecord>{}), (std::vector<std::string>{"own", "a", "b"}));
    // The expected list is built from the base's current declaration with tick in front. A field
    // added to RankUploadData therefore changes both sides, and the test needs no edit.
    std::vector<std::string> upload{"tick"};
    for (const auto& name : names(std::type_identity<RankUploadData>{})) upload.push_back(name);
    EXPECT_EQ(names(std::type_identity<BattleRankUploadData>{}), upload);

    DerivedRecord d;
    // One inherited and one own member are set, so both halves of the field list have to survive
    // the trip through text.
    d.a = 3;
    d.own = 9;
    const auto back = records::ReadJsonText<DerivedRecord>(records::ToJsonText(d));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->a, 3);
    EXPECT_EQ(back->own, 9);
}
