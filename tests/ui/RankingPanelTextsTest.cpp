// The classic leaderboard panel's texts and how a list reply lands in a board.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/define/RankGroupData.h"
#include "ui/Ctr_RankingUi.h"

namespace {

using Group = Ctr_RankingUi::Rank_GroupID;
using Direction = Ctr_RankingUi::SortingDirection;
using Json = nlohmann::json;

// Scores are padded to two digits and grouped by thousands. Times stay in minutes and seconds
// without hours: 6005 is 100 * 60 + 5, so "100:05". Streaks are plain numbers.
TEST(RankingPanelTexts, ValuesRanksAndEmptyValues) {
    struct Value {
        Group tab;
        int value;
        const char* text;
    } values[] = {
        {Group::score, 5, "05"},         {Group::score, 1234567, "1,234,567"}, {Group::score, 999, "999"},
        {Group::score, 1000, "1,000"},   {Group::time, 75, "01:15"},           {Group::time, 3600, "60:00"},
        {Group::time, 59, "00:59"},      {Group::time, 6005, "100:05"},        {Group::streak_win, 7, "7"},
    };
    for (const Value& v : values) EXPECT_EQ(Ctr_RankingUi::ValueText(v.tab, v.value), v.text) << v.value;
    struct Rank {
        int rank;
        const char* text;
    } ranks[] = {{0, "--"}, {1, "1"}, {20, "20"}, {21, "20+"}, {999, "20+"}};
    for (const Rank& r : ranks) EXPECT_EQ(Ctr_RankingUi::OwnRankText(r.rank), r.text) << r.rank;
    // An own value of 0 means no record and becomes dashes; other values go through the tab's
    // normal format, so 5 gives "05".
    EXPECT_EQ(Ctr_RankingUi::OwnValueText(Group::time, 0), "--");
    EXPECT_EQ(Ctr_RankingUi::OwnValueText(Group::score, 0), "--");
    EXPECT_EQ(Ctr_RankingUi::OwnValueText(Group::score, 5), "05");
}

Json Row(const std::string& uid, int rank, int score) {
    return Json{{"uid", uid}, {"rank", rank}, {"score", score},
                {"payload", Json{{"nickname", uid}, {"tier", 1}}.dump()}};
}

// Both cases cache the value 5200, but a cached rank of 0 means it does not count. With rank 3 it
// beats the server's 5000 and the rival's 5100 and takes rank 1; with rank 0 the server's 5000 at
// rank 2 stands.
TEST(RankingPanelTexts, TheCachedOwnBestOutranksAnOlderServerValue) {
    struct Case {
        int cachedRank;
        int ownShown;
        int ownRank;
    } cases[] = {{3, 5200, 1}, {0, 5000, 2}};
    for (const Case& c : cases) {
        AppDefine::RankGroupData board(Group::score);
        board.MyRank->rank = c.cachedRank;
        board.MyRank->value = 5200;
        const Json value{{"ranks", Json::array({Row("rival", 1, 5100), Row("me", 2, 5000)})}};
        ASSERT_TRUE(Ctr_RankingUi::ApplyRanks(board, value, Direction::DESC, "me", "device"));
        EXPECT_EQ(board.MyRank->value, c.ownShown);
        EXPECT_EQ(board.MyRank->rank, c.ownRank);
        // Compares pointers, not contents: later changes through MyRank must show in the list too.
        // Ranks start at 1, hence the minus one.
        EXPECT_EQ(board.MyRank, board.Ranking[c.ownRank - 1]);  // the own row is the row itself
    }
    // An answer without rows leaves the board as it was.
    AppDefine::RankGroupData board(Group::time);
    board.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(1, "x", "x", 1, 40));
    // False has two meanings: here nothing was applied, while below the list is replaced and
    // merely lacks the player. A caller cannot take false as "board unchanged".
    EXPECT_FALSE(Ctr_RankingUi::ApplyRanks(board, Json{{"ranks", Json::array()}}, Direction::ASC, "me", "device"));
    EXPECT_EQ(board.Ranking.size(), 1u);
    // Rows without the player: their own row is not among them.
    EXPECT_FALSE(Ctr_RankingUi::ApplyRanks(board, Json{{"ranks", Json::array({Row("a", 1, 30)})}}, Direction::ASC,
                                           "me", "device"));
    // Still one row, but now "a" instead of "x": the reply replaces the old list rather than
    // adding to it.
    EXPECT_EQ(board.Ranking.size(), 1u);
    EXPECT_EQ(board.Ranking[0]->uid, "a");
}

}  // namespace
