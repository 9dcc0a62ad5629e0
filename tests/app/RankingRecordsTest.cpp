// Leaderboard re-sorting: a stable sort by value, ranks from 1, the own row
// copied into MyRank, the first 20 rows kept.

#include <gtest/gtest.h>

#include "app/define/BattleRankingData.h"
#include "app/define/RankingData.h"

using namespace AppDefine;
using Dir = AppDataMgrTypes::SortingDirection;
using Group = AppDataMgrTypes::Rank_GroupID;

namespace {
// Rows are stored in the order given, so a test can place equal values next to each other and see
// whether their order survives. The uid also fills the third constructor argument.
RankGroupData Board(std::initializer_list<std::pair<std::string, int>> rows) {
    RankGroupData board(Group::score);
    for (const auto& [uid, value] : rows) board.Ranking.push_back(std::make_shared<RankingItemData>(0, uid, uid, 1, value));
    return board;
}
std::vector<std::string> Uids(const RankGroupData& board) {
    std::vector<std::string> uids;
    for (const auto& row : board.Ranking) uids.push_back(row->uid);
    return uids;
}
}  // namespace

TEST(RankingRecords, SortsStablyInBothDirections) {
    // The rows a and b tie at 100 and must stay in that order both ways. Descending gives c 120,
    // a, b, d 95; ascending gives d, a, b, c. Sorting once and reversing the result would yield d,
    // b, a, c and fail.
    struct Case { const char* name; Dir direction; std::vector<std::string> order; };
    const Case cases[] = {
        {"descending", Dir::DESC, {"c", "a", "b", "d"}},
        {"ascending", Dir::ASC, {"d", "a", "b", "c"}},
        {"an unknown direction sorts descending", static_cast<Dir>(7), {"c", "a", "b", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = Board({{"a", 100}, {"b", 100}, {"c", 120}, {"d", 95}});
        board.ReSorting(c.direction, "", "");
        EXPECT_EQ(Uids(board), c.order);
        // Ranks follow position, not value: the tied rows a and b get separate consecutive ranks,
        // 2 and 3 in both directions.
        for (std::size_t k = 0; k < board.Ranking.size(); ++k) EXPECT_EQ(board.Ranking[k]->rank, static_cast<int>(k + 1));
    }
}

TEST(RankingRecords, OwnRowIsFoundByTheRightIdAndKeptPastTheCut) {
    RankGroupData board(Group::score);
    for (int i = 0; i < 25; ++i)
        board.Ranking.push_back(std::make_shared<RankingItemData>(0, "u" + std::to_string(i), "n", 1, 1000 - i));
    // Row 22 has the value 1000 - 22 = 978, so it sorts to index 22 and gets rank 23, three places
    // past the 20 rows kept.
    board.Ranking[22]->uid = "me";
    board.ReSorting(Dir::DESC, "me", "device");
    EXPECT_EQ(board.Ranking.size(), 20u);
    EXPECT_EQ(board.Ranking.back()->rank, 20);
    // These numbers belong to a row that is no longer in Ranking, so the own row has to be looked
    // up before the list is cut.
    EXPECT_EQ(board.MyRank->rank, 23);
    EXPECT_EQ(board.MyRank->value, 1000 - 22);

    struct Case { const char* name; std::string userId; std::string deviceId; int rank; };
    const Case cases[] = {
        {"no player id: the device id counts", "", "dev", 2},
        {"a player id: only it counts", "me", "dev", 1},
        {"no own row", "nobody", "dev", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto small = Board({{"me", 50}, {"dev", 40}});
        // The 5 matches neither row's value, so finding it afterwards shows that MyRank's value
        // was left alone.
        small.MyRank->value = 5;
        small.ReSorting(Dir::DESC, c.userId, c.deviceId);
        EXPECT_EQ(small.MyRank->rank, c.rank);
        // Rank 0 means no own row was found: the rank is reset but the earlier value stays.
        EXPECT_EQ(small.MyRank->value, c.rank == 0 ? 5 : (c.rank == 1 ? 50 : 40));
    }

    RankGroupData empty(Group::time);
    // Values other than 0 are set first, so the checks can tell a reset rank from an untouched
    // one.
    empty.MyRank->rank = 4;
    empty.MyRank->value = 9;
    empty.ReSorting(Dir::ASC, "me", "dev");
    EXPECT_TRUE(empty.Ranking.empty());
    EXPECT_EQ(empty.MyRank->rank, 0);
    EXPECT_EQ(empty.MyRank->value, 9);
}

TEST(RankingRecords, MyRankThatIsARowStaysTheRow) {
    auto board = Board({{"x", 10}, {"me", 30}, {"y", 20}});
    // MyRank and the second row are now one object, as in a board whose own row is shared with the
    // list.
    board.MyRank = board.Ranking[1];
    board.ReSorting(Dir::DESC, "me", "");
    // Comparing shared pointers compares addresses, so replacing MyRank with an equal copy would
    // fail here.
    EXPECT_EQ(board.MyRank, board.Ranking[0]);
    EXPECT_EQ(board.MyRank->rank, 1);
}

TEST(RankingRecords, ConstructorsMakeEveryBoard) {
    const RankingData classic;
    EXPECT_EQ(classic.Daily.categoryID, AppDataMgrTypes::Rank_CategoryID::daily_challenge);
    EXPECT_EQ(classic.Winning.Time.groupID, Group::time);
    EXPECT_EQ(classic.Level.Streak.groupID, Group::streak_win);
    EXPECT_TRUE(classic.Level.Score.isUpdated);
    // The constructor has to allocate MyRank, because the tests above write through it without a
    // null check.
    ASSERT_NE(classic.Level.Score.MyRank, nullptr);

    const BattleRankingData battle;
    EXPECT_EQ(battle.Battle.categoryID, AppDataMgrTypes::Rank_CategoryID::battle);
    EXPECT_EQ(battle.Battle.PrevWeekly.groupID, Group::battle_weekly);
    EXPECT_EQ(battle.Battle.Honor.groupID, Group::battle_honor);
    EXPECT_TRUE(battle.Battle.dtWeekStart.empty());

    EXPECT_EQ(AppDataMgrTypes::CategoryName(AppDataMgrTypes::Rank_CategoryID::winning_deal), "winning_deal");
    EXPECT_EQ(AppDataMgrTypes::DirectionName(Dir::ASC), "ASC");
}
