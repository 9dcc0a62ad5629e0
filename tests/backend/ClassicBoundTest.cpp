// The most a classic clear pays, from deal shapes and configuration sets as
// the built-in asset and the database hold them.

#include <gtest/gtest.h>

#include "backend/leaderboard/ClassicBound.h"

namespace {

using namespace backend::leaderboard;
using nlohmann::json;

json Combo(int count, int mixScore, int oneScore) {
    return {{"count", count}, {"rate", 10}, {"mixScore", mixScore}, {"oneScore", oneScore}};
}

TEST(ClassicBound, RunsCombosClearStockAndTimeOfTheBestDeal) {
    // Every case: the clear 50, the time bonus of 1 s 16666, and a stock of one card
    // (the opening card) plus a batch of five left: 60+70+80+90+100 = 400.
    const json threes = json::array({{{"Combo", {Combo(3, 300, 500)}}}});
    const json threesAndFours = json::array({{{"Combo", {Combo(3, 300, 500), Combo(4, 800, 500)}}}});
    struct Case {
        const char* name;
        std::vector<DealShape> deals;
        std::vector<json> sets;  // the built-in list, then the database's
        int64_t most;
    };
    const Case cases[] = {
        {"five cards, one combo of three", {{5, 1}}, {threes}, 150 + 500 + 50 + 400 + 16666},
        {"a database's sets keyed by group pay a larger combo", {{5, 1}},
         {threes, {{"1", {{"Combo", {Combo(5, 9000, 10)}}}}}}, 150 + 9000 + 50 + 400 + 16666},
        {"a target of no cards never completes", {{5, 1}}, {json::array({{{"Combo", {Combo(0, 99999, 1)}}}})},
         150 + 0 + 50 + 400 + 16666},
        {"two sizes fill seven cards", {{7, 1}}, {threesAndFours}, 250 + 1300 + 50 + 400 + 16666},
        {"the better of two deals", {{5, 1}, {7, 1}}, {threesAndFours}, 250 + 1300 + 50 + 400 + 16666},
        {"a longer stock pays 100 a card past the fourth", {{5, 3}}, {threes}, 150 + 500 + 50 + 600 + 16666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComboPay pay;
        for (const json& sets : c.sets) pay = Larger(pay, ComboPayOf(sets));
        EXPECT_EQ(MostClassicScore(c.deals, pay), c.most);
    }
}

}  // namespace
