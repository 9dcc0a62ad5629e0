// Which AI difficulties meet each battle seed list, and the rule that keeps a
// battle seed only when the AI's path clears it for 19 of 20 AI seeds at each
// of them.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/logic/BattleSeedRule.h"

using Lumo::Logic::AiClears;
using Lumo::Logic::BattlePairing;
using Lumo::Logic::KeepsBattleSeed;
using Lumo::Logic::MeasureAiClears;
using Lumo::Logic::RuleAiSeeds;
using Json = nlohmann::json;
using Lists = std::array<std::vector<int32_t>, BattlePairing::LISTS>;

namespace {

// The built-in configuration's grades and deal difficulties.
Json Battle() {
    // The min and max of a stageDifficult row are both included, and each difficulty in between
    // names a seed list. PvP grade 2, for example, deals from lists 2 and 3, and Survival stage 2
    // from lists 2, 3 and 4.
    return Json::parse(R"({
        "Common": {"gradeBP": [{"grade": 1, "maxPoint": 299}, {"grade": 2, "maxPoint": 799},
                               {"grade": 3, "maxPoint": 1599}, {"grade": 4, "maxPoint": 99999}]},
        "pvp": {"stageDifficult": [{"grade": 1, "min": 1, "max": 2}, {"grade": 2, "min": 2, "max": 3},
                                   {"grade": 3, "min": 3, "max": 4}, {"grade": 4, "min": 4, "max": 6}]},
        "survival": {"stageDifficult": [{"seq": 1, "min": 1, "max": 2}, {"seq": 2, "min": 2, "max": 4},
                                        {"seq": 3, "min": 4, "max": 6}]}
    })");
}

}  // namespace

// A list meets the AI difficulties of all battles that can deal from it, merged in ascending order
// without repeats. With the built-in configuration list 3 is dealt by PvP grade 2 (AI 1 to 3),
// grade 3 (AI 2 to 4) and Survival stage 2 (AI 1), which gives 1, 2, 3, 4.
TEST(BattlePairing, ListsMeetTheAiDifficultiesOfTheirDeals) {
    struct Case {
        const char* name;
        Json battle;
        Lists expected;
    };
    Json noGrade3Row = Battle();
    // erase(2) removes the third array element, the row of grade 3. Its AI difficulties 2 to 4
    // then move to list 1, which grows from 1, 2 to 1, 2, 3, 4.
    noGrade3Row["pvp"]["stageDifficult"].erase(2);
    Json noSurvivalStage3 = Battle();
    noSurvivalStage3["survival"]["stageDifficult"].erase(2);
    Json beyondSix = Battle();
    // Grade 4 now spans 4 to 8; the deals at 7 and 8 count towards list 6, so no list beyond the
    // sixth is needed.
    beyondSix["pvp"]["stageDifficult"][3]["max"] = 8;
    // Pins the three Survival stages to difficulty 2, so their AI difficulty 1 cannot reach lists
    // 4 to 6 and what remains there comes from PvP alone.
    beyondSix["survival"] = Json::object();
    beyondSix["survival"]["stageDifficult"] = {{{"seq", 1}, {"min", 2}, {"max", 2}},
                                               {{"seq", 2}, {"min", 2}, {"max", 2}},
                                               {{"seq", 3}, {"min", 2}, {"max", 2}}};
    const Case cases[] = {
        // PvP grade g plays at g - 1, g or g + 1 (1..5); Survival always at 1.
        {"the built-in configuration", Battle(), {{{1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {1, 3, 4, 5}, {1, 3, 4, 5}}}},
        {"a grade without a PvP row deals difficulty 1", noGrade3Row,
         {{{1, 2, 3, 4}, {1, 2, 3}, {1, 2, 3}, {1, 3, 4, 5}, {1, 3, 4, 5}, {1, 3, 4, 5}}}},
        {"a Survival stage without a row deals difficulty 6", noSurvivalStage3,
         {{{1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {3, 4, 5}, {1, 3, 4, 5}}}},
        {"difficulties beyond 6 deal from list 6", beyondSix,
         {{{1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {2, 3, 4, 5}, {3, 4, 5}, {3, 4, 5}}}},
        // Survival's stages fall back to difficulty 6 even then.
        {"no battle configuration", Json(), {{{}, {}, {}, {}, {}, {1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BattlePairing pairing = BattlePairing::FromConfig(c.battle);
        for (int32_t list = 1; list <= BattlePairing::LISTS; ++list) {
            // Lists are numbered from 1 while the expected array starts at 0, hence the shift by
            // one.
            EXPECT_EQ(pairing.Of(list), c.expected[static_cast<size_t>(list - 1)]) << "list " << list;
        }
    }
    // All() is the union over the six lists, the set of difficulties worth measuring when the list
    // is not known beforehand.
    EXPECT_EQ(BattlePairing::FromConfig(Battle()).All(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST(BattleSeedRule, KeepsASeedOnlyWhenEveryPairedDifficultyClears19Of20) {
    struct Case {
        const char* name;
        std::vector<int32_t> paired;
        std::set<std::pair<int32_t, int32_t>> misses;  // (difficulty, AI seed) whose path stops short
        bool kept;
    };
    // The limit applies to each paired difficulty separately. Three misses spread over three
    // difficulties leave 19 of 20 at each and pass, while two at the same one leave 18 and fail.
    // An empty pairing has nothing to fail, so the seed is kept.
    const Case cases[] = {
        {"every path clears", {1, 2}, {}, true},
        {"one miss at each difficulty", {1, 2, 3}, {{1, 20}, {2, 1}, {3, 7}}, true},
        {"two misses at one difficulty", {1, 2, 3}, {{2, 4}, {2, 5}}, false},
        {"misses at every AI seed of one difficulty", {3, 4, 5}, {{4, 1}, {4, 2}, {4, 3}, {4, 19}, {4, 20}}, false},
        {"misses at a difficulty the list does not meet", {1, 2}, {{3, 1}, {3, 2}, {3, 3}}, true},
        {"a list no battle deals from", {}, {{1, 1}, {1, 2}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the real path search with a lookup: a pair listed in `misses` stops short and
        // the rest clear, so the outcome depends on the table alone.
        const auto search = [&](int32_t difficulty, int32_t aiSeed) { return !c.misses.count({difficulty, aiSeed}); };
        const std::vector<int32_t> measuredDifficulties = {1, 2, 3, 4, 5};
        // Measures all five difficulties to the end, so the result may hold failures at
        // difficulties outside `paired`, which the verdict has to ignore.
        const auto all = MeasureAiClears(measuredDifficulties, RuleAiSeeds(), search, false);
        EXPECT_EQ(KeepsBattleSeed(all, c.paired), c.kept) << "measured at every difficulty";
        // The shortened measure must lead to the same verdict as the full one, since stopping
        // early is meant to save searches and not to change which seeds are kept.
        const auto early = MeasureAiClears(c.paired, RuleAiSeeds(), search, true);
        EXPECT_EQ(KeepsBattleSeed(early, c.paired), c.kept) << "measured at the paired difficulties, stopping early";
    }
}

TEST(BattleSeedRule, AnEarlyStopSkipsTheSearchesThatCannotSaveTheSeed) {
    int calls = 0;
    const auto search = [&](int32_t difficulty, int32_t aiSeed) {
        ++calls;
        // Difficulty 2 misses at AI seeds 3 and 7, so the limit of one miss is broken at the
        // seventh search.
        return !(difficulty == 2 && (aiSeed == 3 || aiSeed == 7));
    };
    const std::vector<int32_t> paired = {1, 2, 3};
    const auto early = MeasureAiClears(paired, RuleAiSeeds(), search, true);
    ASSERT_EQ(early.size(), 2u);  // difficulty 3 is not tried
    EXPECT_EQ(early[0].tried, 20);
    EXPECT_EQ(early[0].cleared, 20);
    EXPECT_EQ(early[1].tried, 7);  // the second miss ends it
    EXPECT_EQ(early[1].cleared, 5);
    // 20 searches at difficulty 1 plus 7 at difficulty 2. Both the remaining 13 seeds of
    // difficulty 2 and the whole of difficulty 3 are skipped.
    EXPECT_EQ(calls, 27);
    // An incomplete measure is enough for a refusal: difficulty 2 already has two misses, so the
    // absent entry for difficulty 3 cannot matter.
    EXPECT_FALSE(KeepsBattleSeed(early, paired));

    calls = 0;
    const auto all = MeasureAiClears(paired, RuleAiSeeds(), search, false);
    // Without the early stop the misses do not shorten anything: 3 difficulties times 20 seeds.
    EXPECT_EQ(calls, 60);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].cleared, 18);
    EXPECT_EQ(all[2].cleared, 20);
    // A measure over other AI seeds is no verdict of the rule.
    const std::vector<int32_t> heldOut = {101, 102, 103};
    // None of these three seeds is a miss, so the searches all clear. The verdict is still false
    // because the measure was not taken over the rule's own AI seeds.
    EXPECT_FALSE(KeepsBattleSeed(MeasureAiClears(paired, heldOut, search, false), paired));
}
