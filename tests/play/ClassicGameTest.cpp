// Whole classic games, played by tapping where the cards are on screen.

#include <fstream>

#include "app/AppUtil.h"
#include "app/define/SaveDataName.h"
#include "tests/play/GameSceneFixture.h"
#ifdef LUMO_SERVER_BIN
#include "backend/LeaderboardClient.h"
#include "backend/ServerProcess.h"
#endif

using namespace play_test;
using AppDefine::GameMode;
using State = InGameMgr::GameState;
namespace Save = AppDefine::SaveDataName;

namespace {

// Plays whole winning deals by replaying a solver path as taps and then compares what the game has
// booked with sums worked out here. The path comes from the start of the deal and has to be
// followed move by move until the state turns to CLEAR. At that point the save files are loaded
// from disk, so the checks cover what was stored and not just what is in memory. A second deal
// checks that card views are reused, and builds with a server binary also post the booked score
// and time to a running server.
class ClassicGameTest : public GameSceneFixture {};

TEST_F(ClassicGameTest, SolverPathThroughTapsClearsTheBoardAndBooksTheClear) {
    Boot();
    // The star is checked as a difference, so the value has to be read before the deal can add to
    // it.
    const int expBefore = Data().Data_User.Tier_Exp.Number();
    std::vector<AiCardActionInfo> path = StartClearableWinningDeal(1);
    ASSERT_FALSE(path.empty());
    // A copy, to be compared with the key stored in the save file after the clear.
    const std::string playKey = Playing().PlayKey;

    int runScore = 0;
    int run = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i].type == static_cast<int>(ActionType::STOCK_TOUCH)) {
            run = 0;
        } else {
            run += 1;
            // Keeps its own sum of the run scores: a run of three adds 10 + 20 + 30, and from the
            // fifth card on each one adds 50.
            runScore += std::min(run * 10, 50);
        }
        ASSERT_TRUE(PlayMove(path[i])) << "move " << i << " of " << path.size();
    }
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::CLEAR; }, 120));
    // Counted right at the clear, because the stock list is empty by the time the menu opens and
    // the bonus below depends on this number.
    const int stockLeft = static_cast<int>(Game().listStockCards.size());

    // The booked clear, saved in the frame of the clear before any presentation.
    auto saved = AppUtil::LoadBinaryData<AppDefine::GamePlayingData>(Save::GamePlaying);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isClearProcessed);
    EXPECT_EQ(saved->PlayKey, playKey);
    EXPECT_TRUE(saved->playCards.empty());
    int stockBonus = 0;
    // The first card left earns 60 and each further one 10 more, up to 100: three cards give 60 +
    // 70 + 80 = 210, and the sixth earns 100 like the fifth.
    for (int i = 0; i < stockLeft; ++i) stockBonus += std::min(60 + 10 * i, 100);
    // Integer division, with times under 30 counted as 30. A time of 100 gives 5000, and the bonus
    // cannot exceed 16666.
    const int timeBonus = 500000 / std::max(saved->playingTime, 30);
    EXPECT_EQ(saved->score, runScore + 50 + stockBonus + timeBonus);
    // Draws and plays both count as moves, so the count equals the length of the path.
    EXPECT_EQ(saved->moveCount, static_cast<int>(path.size()));

    auto user = AppUtil::LoadBinaryData<AppDefine::UserGameData>(Save::UserData);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Tier_Exp.Number(), expBefore + 1);  // a winning deal always earns its star
    EXPECT_EQ(user->Statistics.Cnt_TotalWon.Number(), 1);
    EXPECT_EQ(user->Statistics.Cnt_TotalWinningDealClear.Number(), 1);
    EXPECT_EQ(user->Statistics.Cnt_TotalLost.Number(), 0);

    // Without a result screen the game ends and the menu opens.
    ASSERT_TRUE(RunUntil([&] { return standIns.gamesMenu->activeSelf(); }, 1200));
    EXPECT_EQ(Playing().NowGameMode, GameMode::None);
    EXPECT_TRUE(Game().listWasteCards.empty() && Game().listStockCards.empty());
    // By the end of the game the displayed score has caught up with the score that was saved at
    // the clear.
    EXPECT_EQ(Game().NowScore.Number(), saved->score);
}

TEST_F(ClassicGameTest, NewDealAfterAClearMakesNoNewCardViews) {
    Boot();
    StartWinningDeal(1, 1);
    // Taken while a full deal is out, so it can be compared with the same moment of the second
    // deal.
    const int pooledAfterFirst = Game().pivotPoolCard->childCount();
    // Copies the pointers of all three piles, since a view may serve in a different pile in the
    // next deal and the lists themselves are refilled.
    std::vector<CardCtr*> views = Game().listPlayCards;
    views.insert(views.end(), Game().listStockCards.begin(), Game().listStockCards.end());
    views.insert(views.end(), Game().listWasteCards.begin(), Game().listWasteCards.end());
    StartWinningDeal(2, 2);
    for (CardCtr* card : Game().listPlayCards)
        EXPECT_NE(std::find(views.begin(), views.end(), card), views.end()) << "a new view was made";
    // An equal count means that the second deal took as many views out of the pool as had gone
    // back into it.
    EXPECT_EQ(Game().pivotPoolCard->childCount(), pooledAfterFirst);
}

#ifdef LUMO_SERVER_BIN
// The score and time of a real clear, as the game books them, are what lumo-server's
// classic boards take: their bounds refuse no game the rules can play.
TEST_F(ClassicGameTest, ASolverPathClearsScoreAndTimeAreTakenByTheServer) {
    Boot();
    const std::vector<AiCardActionInfo> path = StartClearableWinningDeal(1);
    ASSERT_FALSE(path.empty());
    for (size_t i = 0; i < path.size(); ++i)
        ASSERT_TRUE(PlayMove(path[i])) << "move " << i << " of " << path.size();
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::CLEAR; }, 120));
    auto saved = AppUtil::LoadBinaryData<AppDefine::GamePlayingData>(Save::GamePlaying);
    ASSERT_TRUE(saved && saved->isClearProcessed);

    const std::filesystem::path settings = dir.path() / "server-settings.json";
    // The temporary stream is closed at the end of this statement, so the settings are fully
    // written before the server starts and reads them.
    std::ofstream(settings) << leaderboard_test::SettingsJson();
    server_test::ServerProcess server((dir.path() / "server").string(), {"--settings", settings.string()});
    leaderboard_test::LeaderboardClient player(server.port());
    ASSERT_TRUE(player.SignIn("solver"));
    struct Upload { int group; int value; const char* direction; };
    // Scores go to a board where higher is better (DESC) and times to one where lower is better
    // (ASC), each with the value taken from the save file.
    for (const Upload& u : {Upload{8, saved->score, "DESC"}, Upload{9, saved->playingTime, "ASC"}}) {
        SCOPED_TRACE(u.group);
        const auto reply = player.Post(leaderboard_test::Prefix() + "lb/" + std::to_string(u.group) + "/solver",
                                       leaderboard_test::UploadForm(u.group, "solver", "winning_deal",
                                                                    std::to_string(u.value), u.direction));
        EXPECT_EQ(reply.status, 200) << reply.body << " for " << u.value;
    }
}
#endif

}  // namespace
