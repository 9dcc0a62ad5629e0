// The AI opponents' solver: candidate order, the node cap and its flag, think
// times, the stock left, searching a copy, empty covering slots, and its
// paths replayed through the engine on real battle deals.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "EngineTestSupport.h"
#include "SolverTestSupport.h"
#include "engine/ClearAI.h"
#include "engine/SolutionFinder.h"

using engine_test::LogCapture;
using solver_test::DealDocument;
using solver_test::Json;
using solver_test::TinyCard;
using solver_test::TinySlot;

namespace {

const AiThinkTimes kThinkTimes{{{2, 10.0f, 11.0f}, {3, 20.0f, 21.0f}}};

std::vector<TinyCard> Stock(std::initializer_list<int> ranksFromTop) {
    std::vector<TinyCard> out;
    for (int rank : ranksFromTop) out.push_back({rank});
    return out;
}

int Count(const std::vector<AiCardActionInfo>& path, ActionType type) {
    return static_cast<int>(std::count_if(path.begin(), path.end(),
                                          [&](const AiCardActionInfo& a) { return a.type == static_cast<int>(type); }));
}

// Twelve open cards of ranks 4 and 5 in turn and a 9 that no card can reach:
// every order of the 4s and 5s is tried and none clears the board.
Json HugeUnclearableDeal() {
    std::vector<TinySlot> slots;
    for (int i = 1; i <= 12; ++i) slots.push_back({i, i % 2 ? 4 : 5});
    slots.push_back({13, 9});
    return DealDocument(slots, Stock({5, 4, 5, 4, 5}));
}

struct EdgeCase {
    const char* name;
    Json deal;
    int difficulty;
    int aiSeed;
    std::function<void(const SolutionFinder&, const std::vector<AiCardActionInfo>&, const LogCapture&)> check;
};

using Check = std::function<void(const SolutionFinder&, const std::vector<AiCardActionInfo>&, const LogCapture&)>;

Check TwoMovesThinkingBetween(float low, float high) {
    return [=](const SolutionFinder&, const std::vector<AiCardActionInfo>& path, const LogCapture&) {
        ASSERT_EQ(path.size(), 2u);
        for (const auto& move : path) {
            EXPECT_GE(move.idleSec, low);
            EXPECT_LE(move.idleSec, high);
        }
    };
}

}  // namespace

TEST(SolutionFinder, EdgeCases) {
    const EdgeCase cases[] = {
        {"plays alone clear the board: only plays, in play order, one think time each",
         DealDocument({{1, 6}, {2, 4}, {3, 5}}, Stock({3, 9})), 2, 7,
         [](const SolutionFinder& finder, const std::vector<AiCardActionInfo>& path, const LogCapture&) {
             ASSERT_EQ(path.size(), 3u);
             EXPECT_TRUE(finder.PathClearsBoard());
             const int ranks[] = {4, 5, 6};
             for (size_t i = 0; i < path.size(); ++i) {
                 EXPECT_EQ(path[i].type, static_cast<int>(ActionType::PLAY_CARD_TOUCH));
                 EXPECT_EQ(path[i].cardNum, ranks[i]);
                 EXPECT_GE(path[i].idleSec, 10.0f);
                 EXPECT_LE(path[i].idleSec, 11.0f);
             }
         }},
        {"a play is always tried before the draw",
         DealDocument({{1, 5}}, Stock({4, 6})), 2, 3,
         [](const SolutionFinder&, const std::vector<AiCardActionInfo>& path, const LogCapture&) {
             ASSERT_EQ(path.size(), 1u);  // drawing the 6 first would also clear, in two moves
             EXPECT_EQ(path[0].type, static_cast<int>(ActionType::PLAY_CARD_TOUCH));
         }},
        {"a deal past the node cap logs the threshold once and keeps the path it holds",
         HugeUnclearableDeal(), 2, 11,
         [](const SolutionFinder& finder, const std::vector<AiCardActionInfo>& path, const LogCapture& log) {
             EXPECT_EQ(finder.LastOutcome(), SolutionFinder::Outcome::NODE_LIMIT);
             EXPECT_FALSE(finder.PathClearsBoard());
             EXPECT_EQ(finder.NodesEntered(), SolutionFinder::NODE_LIMIT + 1);
             EXPECT_FALSE(path.empty());
             int thresholds = 0;
             for (const auto& message : log.messages()) thresholds += message == "THRESHOLD 15000" ? 1 : 0;
             EXPECT_EQ(thresholds, 1);
             // The stock left is the stock at the end of the path returned.
             EXPECT_EQ(finder.GetRemainStockCount(), 5 - 1 - Count(path, ActionType::STOCK_TOUCH));
         }},
        {"five draws from 23 stock cards leave 18",
         DealDocument({{1, 13}}, Stock({7, 9, 9, 9, 9, 12, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7})), 2, 5,
         [](const SolutionFinder& finder, const std::vector<AiCardActionInfo>& path, const LogCapture&) {
             ASSERT_EQ(path.size(), 6u);
             EXPECT_EQ(Count(path, ActionType::STOCK_TOUCH), 5);
             EXPECT_EQ(finder.GetRemainStockCount(), 18);
         }},
        {"a difficulty without a think-time row thinks as the first row says",
         DealDocument({{1, 2}, {2, 3}}, Stock({1})), 5, 9, TwoMovesThinkingBetween(10.0f, 11.0f)},
        {"a difficulty with its own row thinks in that row's range",
         DealDocument({{1, 2}, {2, 3}}, Stock({1})), 3, 9, TwoMovesThinkingBetween(20.0f, 21.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SolutionFinder finder(c.deal, kThinkTimes);
        const auto path = finder.FindSolution(c.difficulty, c.aiSeed);
        c.check(finder, path, log);
    }
}

TEST(SolutionFinder, PlayOrderComesFromTheAiSeedAndRepeatsWithIt) {
    // 4 and 6 on a 5: either can go first; the 5 under them lets the other follow.
    const Json deal = DealDocument({{1, 4}, {2, 6}}, Stock({5, 5}));
    std::set<int> firstCards;
    for (int aiSeed = 1; aiSeed <= 32; ++aiSeed) {
        SolutionFinder first(Json(deal), kThinkTimes);
        SolutionFinder second(Json(deal), kThinkTimes);
        const auto a = first.FindSolution(2, aiSeed);
        const auto b = second.FindSolution(2, aiSeed);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].type, b[i].type);
            EXPECT_EQ(a[i].cardID, b[i].cardID);
            EXPECT_EQ(a[i].idleSec, b[i].idleSec);
        }
        ASSERT_FALSE(a.empty());
        firstCards.insert(a.front().cardNum);
    }
    EXPECT_EQ(firstCards, (std::set<int>{4, 6}));
}

TEST(SolutionFinder, AnUnclearableDealGivesAnEmptyPathAndNoClearFlag) {
    // The 9 has no 8 or 10 anywhere.
    SolutionFinder finder(DealDocument({{1, 4}, {2, 9}}, Stock({5, 3})), kThinkTimes);
    EXPECT_TRUE(finder.FindSolution(2, 1).empty());
    EXPECT_EQ(finder.LastOutcome(), SolutionFinder::Outcome::NO_PATH);
    EXPECT_FALSE(finder.PathClearsBoard());
}

TEST(SolutionFinder, SearchesACopyAndLeavesTheDocumentAlone) {
    // Card 2 lies under card 3: the search turns it playable on its own copy only.
    const Json deal = DealDocument({{1, 4}, {2, 6, {3}}, {3, 5}}, Stock({3, 8}));
    const Json before = deal;
    SolutionFinder finder(deal, kThinkTimes);
    const auto first = finder.FindSolution(2, 4);
    EXPECT_EQ(deal, before);
    EXPECT_TRUE(finder.PathClearsBoard());
    // A second search starts from the dealt flags again, not from the first one's.
    const auto second = finder.FindSolution(2, 4);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].cardID, second[i].cardID);
    EXPECT_TRUE(finder.PathClearsBoard());
}

TEST(SolutionFinder, AnEmptyCoveringSlotCountsAsEmpty) {
    // Slot 1 received no card; the 5 under it turns playable after the first play.
    SolutionFinder finder(DealDocument({{1, 0, {}, 1, true}, {2, 5, {1}}, {3, 4}}, Stock({3})), kThinkTimes);
    const auto path = finder.FindSolution(2, 1);
    EXPECT_TRUE(finder.PathClearsBoard());
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[1].cardNum, 5);
}

TEST(SolutionFinder, RefusesADocumentThatIsNoDeal) {
    LogCapture log;
    SolutionFinder finder(Json{{"ret", 1}, {"Command", 0}}, kThinkTimes);
    EXPECT_TRUE(finder.FindSolution(1, 1).empty());
    EXPECT_EQ(finder.LastOutcome(), SolutionFinder::Outcome::INVALID_DEAL);
}

// The path, played through the engine's own commands on the same deal,
// clears the board exactly when the solver says so, and is legal either way.
TEST(SolutionFinder, PathsReplayThroughTheEngineOnBattleDeals) {
    engine_test::StageLists lists(engine_test::Folder{LUMO_DEFAULT_ASSETS_DIR});
    LogCapture log;  // searches stopped at the cap log the threshold
    int cleared = 0;
    for (int stage = 1; stage <= 4; ++stage) {
        for (int seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("battle stage " + std::to_string(stage) + ", seed " + std::to_string(seed));
            const Json deal = engine_test::Deal(Lumo::GAME_MODE::BATTLE, stage, 1, seed);
            ASSERT_EQ(deal.value("ret", -1), 0);
            SolutionFinder finder(deal, kThinkTimes);
            const auto path = finder.FindSolution(2, seed);
            // The same AI seed plans the same moves with the same pauses.
            const auto again = SolutionFinder(Json(deal), kThinkTimes).FindSolution(2, seed);
            ASSERT_EQ(again.size(), path.size());
            for (size_t i = 0; i < path.size(); ++i) {
                EXPECT_EQ(again[i].cardID, path[i].cardID);
                EXPECT_EQ(again[i].idleSec, path[i].idleSec);
            }
            const auto replay = solver_test::ReplayOnEngine(solver_test::Moves(path, deal));
            EXPECT_TRUE(replay.accepted);
            EXPECT_EQ(replay.cleared, finder.PathClearsBoard());
            cleared += finder.PathClearsBoard() ? 1 : 0;
        }
    }
    EXPECT_GT(cleared, 0);
}

TEST(ClearAI, SolvesADealtStageAndStopsOnAFailedDeal) {
    engine_test::StageLists lists(engine_test::Folder{LUMO_DEFAULT_ASSETS_DIR});
    LogCapture log;  // the harness logs the whole document
    ClearAI harness(kThinkTimes);
    harness.Play(Lumo::GAME_MODE::BATTLE, 1, 3, 0);
    EXPECT_FALSE(harness.Solution().empty());
    EXPECT_TRUE(log.Contains("[AI] JSON : "));

    harness.Play(Lumo::GAME_MODE::BATTLE, 1, -1, 0);  // a negative stage deals nothing
    EXPECT_TRUE(harness.Solution().empty());
    EXPECT_TRUE(log.Contains("[AI] 로직 구성을 위한 맵 정보 가져오기 실패"));
}
