// The JSON record reader and writer over the one field declaration.

#include <gtest/gtest.h>

#include "app/config/BattleConfig.h"
#include "app/define/GamePlayingData.h"
#include "app/records/Json.h"
#include "tests/app/RecordEquality.h"
#include "tests/app/SampleRecords.h"

using namespace AppDefine;
using Config::Battle::BattleConfig;

TEST(RecordJson, WritesEveryFieldInDeclarationOrderAndReadsItBack) {
    const auto playing = testing_support::FullPlaying();
    const auto j = records::ToJson(playing);
    std::vector<std::string> keys, declared;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    records::ForEachField<GamePlayingData>([&](const auto& field) { declared.emplace_back(field.name); });
    EXPECT_EQ(keys, declared);
    EXPECT_EQ(j["NowGameMode"], 1);
    EXPECT_EQ(j["playCards"][0]["type"], 0);

    GamePlayingData back;
    ASSERT_TRUE(records::FromJson(j, back));
    EXPECT_EQ(testing_support::FirstDifference(back, playing), "");
}

TEST(RecordJson, AbsentKeysKeepDefaultsAndWrongKindsFail) {
    struct Case { const char* name; const char* text; bool ok; };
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
        if (playing && std::string(c.name) != "whole real in an int") {
            EXPECT_EQ(playing->PlayKey, "N/A");
            EXPECT_EQ(playing->score, 0);
        }
    }
    EXPECT_EQ(records::ReadJsonText<GamePlayingData>(R"({"score": 3.0})")->score, 3);
}

TEST(RecordJson, BattleConfigDefaultsAndAFullTree) {
    const auto noCommon = records::ReadJsonText<BattleConfig>(R"({"pvp": {"unlock": 5}})");
    ASSERT_TRUE(noCommon.has_value());
    EXPECT_TRUE(noCommon->Common.activate);
    EXPECT_TRUE(noCommon->Common.gradeBP.empty());
    EXPECT_TRUE(noCommon->survival.dot.empty());
    EXPECT_EQ(noCommon->pvp.unlock, 5);

    const auto lowerCaseCommon = records::ReadJsonText<BattleConfig>(R"({"common": {"activate": false}})");
    ASSERT_TRUE(lowerCaseCommon.has_value());
    EXPECT_TRUE(lowerCaseCommon->Common.activate) << "keys are case-sensitive";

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
    EXPECT_FALSE(full->pvp.rewardBP[0].fleeRV);
    EXPECT_EQ(full->survival.stageDifficult[0].seq, 3);
    EXPECT_FLOAT_EQ(full->survival.dot[0].dmg, 0.5f);
    EXPECT_EQ(full->survival.rewardBP[0].point, 50);

    EXPECT_FALSE(records::ReadJsonText<BattleConfig>(R"({"Common": {"activate": "yes"}})").has_value());
}
