// The stage clear: the check after every move, the bonuses booked in the
// frame of the clear, the star and the cleared level or day, statistics and
// the win-streak rule, the presentation that counts the same bonuses into the
// displayed score, and the hand-over to the result screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/AppUtil.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/define/SaveDataName.h"
#include "platform/core/DateTime.h"
#include "platform/core/Settings.h"
#include "platform/ui/RectTransform.h"
#include "services/Vexa_AppHelper.h"
#include "tests/play/ControllerFixture.h"

using namespace play_test;
using AppDefine::CardType;
using AppDefine::GameMode;
using State = InGameMgr::GameState;
namespace Keys = AppDefine::PlayerPrefsKey;

// Sets up a finished or nearly finished board by hand, triggers the clear and checks it in two
// stages. Board fills the controller and the saved playing data alike; CheckGameState or
// OnStageClear then books the clear at once, so Playing() has the final score while NowScore still
// lags. Running frames until ResultOpen plays the presentation that closes the gap. Fakes stand in
// for the result screen, score texts, HUD and services and record what they are given. Table tests
// whose cases need a new controller call Restart between them.
class StageClearTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        platform::GameObject& resultObject = platform::CreateGameObject("Result");
        result = &resultObject.AddComponent<FakeResult>();
        // The result screen starts closed, because ResultOpen takes its active flag as the sign
        // that the controller has opened it.
        resultObject.SetActive(false);
        game->UI_GameResult = result;
        menu = &platform::CreateGameObject("GamesMenu");
        menu->SetActive(false);
        game->Obj_PanGamesPopupUi = menu;

        platform::GameObject& canvas = platform::CreateGameObject<platform::RectTransform>("Canvas");
        game->pivotPoolEarnScore = &platform::CreateGameObject("EarnScorePool", &canvas.transform()).transform();
        // The controller calls this factory for its floating score texts. The texts share the
        // fixture's one list, so the bonuses can be read in the order shown, whichever text showed
        // them.
        game->earnScoreTemplate = [this](platform::Transform& parent) -> IEarnScore* {
            auto& text = platform::CreateGameObject("EarnScore", &parent).AddComponent<FakeEarnScore>();
            text.shownScores = &shownScores;
            return &text;
        };
    }

    // A classic game on the board with `stock` cards left and no play card.
    void Board(GameMode mode, int stock, int playingTime, int score) {
        // Mode, time and score exist twice, in the controller for display and in the playing data
        // for booking and saving. Both must agree before the clear, or the bonuses would start
        // from different sums. The play pile is left untouched, and its being empty is what
        // CheckGameState takes for a clear.
        game->NowGameMode = mode;
        Playing().NowGameMode = mode;
        Playing().playingTime = playingTime;
        Playing().score = score;
        game->NowScore.SetNumber(score);
        game->NowTime = playingTime;
        // One run of four cards, which the best-run statistic is measured by.
        Playing().cardRunHistory = {{9, 8, 7, 6}};
        CardCtr& first = MakeCard(CardType::Spade, 9, true);
        AddToWaste(first);
        AddToWaste(MakeCard(CardType::Heart, 6, true));
        // The ranks repeat from 1 to 13, so any stock size gives valid cards.
        for (int i = 0; i < stock; ++i) AddToStock(MakeCard(CardType::Clover, 1 + i % 13, false));
        game->SetNowGameState(State::PLAYING);
    }

    bool ResultOpen() const { return result->gameObject().activeSelf(); }

    // A fresh controller and data folder for the next case of a table.
    void Restart() {
        // Runs the fixture's own teardown and setup in the middle of a test. The old snapshot is
        // deleted in between, so a later check that the file exists speaks for the new case alone.
        // The recorded texts and service calls are emptied for the same reason: they would
        // otherwise add up over the table.
        TearDown();
        std::filesystem::remove(dir.path() / "DATA_PLAYING.bytes");
        shownScores.clear();
        services.itemInOut.clear();
        services.adjustTokens.clear();
        services.userPropertyRefreshes = 0;
        SetUp();
    }

    // These point at objects that SetUp creates, so a pointer copied before Restart must not be
    // used after it.
    FakeResult* result = nullptr;
    platform::GameObject* menu = nullptr;
    std::vector<int> shownScores;
};

TEST_F(StageClearTest, StockCardsAndPlayTimePayByTheirTables) {
    // The index counts the stock cards from zero: the first one left pays 60, each further one 10
    // more, up to 100 from the fifth on.
    const int stock[] = {60, 70, 80, 90, 100, 100, 100, 100};
    int seven = 0;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(InGameMgr::StockCardBonus(i), stock[i]);
        if (i < 7) seven += InGameMgr::StockCardBonus(i);
    }
    // 60 + 70 + 80 + 90 + 3 x 100. Beyond seven cards each adds a flat 100, so nine cards pay 800.
    EXPECT_EQ(seven, 600);
    // A game of 0 to 30 s counts as 30 s.
    struct Case {
        int seconds, bonus;
    };
    // The bonus is 500000 divided by the seconds, rounded down: 500000 / 31 gives 16129, and from
    // 500001 s on nothing is left. The floor of 30 s caps it at 16666 and keeps a zero time from
    // dividing.
    for (const Case c : {Case{0, 16666}, Case{1, 16666}, Case{29, 16666}, Case{30, 16666}, Case{31, 16129},
                         Case{100, 5000}, Case{500000, 1}, Case{500001, 0}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(InGameMgr::TimeBonus(c.seconds), c.bonus);
    }
}

TEST_F(StageClearTest, TheClearBooksEveryBonusInItsFrameAndTheDisplayCatchesUp) {
    struct Case {
        int stock, seconds, bonus;
        int storedSeconds;  // playingTime after the clear
    };
    // Each bonus is 50, plus the stock cards, plus the time: for 3 cards and 17 s that is 50 + (60
    // + 70 + 80) + 16666. The floor of 30 s applies to the pay, but the stored time is only
    // replaced when it is 0, so 17 stays 17 while 0 becomes 30.
    const Case cases[] = {
        {0, 100, 50 + 5000, 100},
        {7, 0, 50 + 600 + 16666, 30},
        {3, 17, 50 + 210 + 16666, 17},
        {9, 31, 50 + 800 + 16129, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock);
        Restart();
        Board(GameMode::WinningDeal, c.stock, c.seconds, 120);
        game->CheckGameState();
        EXPECT_EQ(game->NowGameState(), State::CLEAR);
        EXPECT_EQ(Playing().score, 120 + c.bonus);
        EXPECT_EQ(Playing().playingTime, c.storedSeconds);
        EXPECT_TRUE(Playing().isClearProcessed);
        // The snapshot is on disk before a single frame of the presentation has run, so the booked
        // clear doesn't depend on the player watching it to the end.
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "DATA_PLAYING.bytes"));
        // The screen has its data already but opens only after the presentation.
        EXPECT_TRUE(result->filled);
        EXPECT_FALSE(ResultOpen());
        EXPECT_LT(game->NowScore.Number(), Playing().score);

        ASSERT_TRUE(RunUntil([&] { return ResultOpen(); }));
        EXPECT_EQ(game->NowScore.Number(), Playing().score);
        // The displayed time is counted down to 0 as its bonus is paid out; playingTime keeps the
        // real value for the records.
        EXPECT_EQ(game->NowTime, 0);
        EXPECT_EQ(hud->topBarFades, 1);
        // One text for the 50 and one for each stock card. The time bonus gets no text of its own.
        EXPECT_EQ(static_cast<int>(shownScores.size()), 1 + c.stock);
        // The cards stay in their lists after going back to the pool; only their parent changes.
        for (CardCtr* card : game->listStockCards) EXPECT_EQ(card->transform().parent(), game->pivotPoolCard);
        for (CardCtr* card : game->listWasteCards) EXPECT_EQ(card->transform().parent(), game->pivotPoolCard);
        // A cleared board writes this line to the error log on the normal path too, so its
        // presence is expected here.
        EXPECT_TRUE(log.HasError("Count ==0 NowGameMode : WinningDeal")) << log.All();
    }
}

TEST_F(StageClearTest, BonusSoundsClimbFromTheWasteAndStayAtSeven) {
    Board(GameMode::WinningDeal, 9, 60, 0);
    game->OnStageClear();
    ASSERT_TRUE(RunUntil([&] { return ResultOpen(); }));
    std::vector<std::string> matches;
    // rfind with position 0 is a prefix test: it keeps the match sounds and drops whatever else
    // was played.
    for (const auto& call : audio.Calls())
        if (call.kind == platform::audio::AudioCall::Kind::Play && call.clip.rfind("match_", 0) == 0)
            matches.push_back(call.clip);
    // Ten sounds: the waste takes the first, the nine stock cards go on from the second. The sixth
    // stock card reaches match_07, and the last three repeat it.
    const std::vector<std::string> want = {"match_01", "match_02", "match_03", "match_04", "match_05",
                                           "match_06", "match_07", "match_07", "match_07", "match_07"};
    EXPECT_EQ(matches, want);
    // The pay tops out one card before the sound does: the fifth stock card already brings 100.
    EXPECT_EQ(shownScores, (std::vector<int>{50, 60, 70, 80, 90, 100, 100, 100, 100, 100}));
}

TEST_F(StageClearTest, TheTimeBonusWaitsForTheAllClearBanner) {
    platform::GameObject& banner = platform::CreateGameObject("AllClear");
    banner.SetActive(false);
    game->Obj_PanAllClear = &banner;
    Board(GameMode::WinningDeal, 2, 80, 0);
    game->OnStageClear();
    // Long enough for the bonuses of two stock cards to finish and the banner to open.
    Seconds(2.0f);
    EXPECT_TRUE(banner.activeSelf());
    EXPECT_EQ(game->NowTime, 80);  // the time has not started to run down
    EXPECT_FALSE(ResultOpen());
    // The sequence waits for the banner to become inactive, so the test closes it where the banner
    // would close itself in the game.
    banner.SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return ResultOpen(); }));
    EXPECT_EQ(game->NowTime, 0);
    EXPECT_EQ(game->NowScore.Number(), Playing().score);
}

TEST_F(StageClearTest, ASecondCheckDuringTheClearChangesNothing) {
    Board(GameMode::WinningDeal, 1, 40, 0);
    game->CheckGameState();
    const int score = Playing().score;
    const platform::TaskHandle sequence = game->handleStageClear;
    game->CheckGameState();  // a late card flight
    // The play pile is still empty, so only the state tells the second check that the clear is
    // done. Here the first booking gives 50 + 60 + 12500 = 12610; a second one would double it.
    EXPECT_EQ(Playing().score, score);
    // Equal handles mean the running sequence was left alone, not stopped and started again.
    EXPECT_TRUE(game->handleStageClear == sequence);
}

TEST_F(StageClearTest, ClearsEarnStarsAndBookTheLevelOrTheDay) {
    const platform::DateTime today = platform::DateTime::Now().Date();
    const platform::DateTime otherDay = today.AddDays(-3);
    struct Case {
        const char* name;
        GameMode mode;
        int level, lastClear;
        platform::DateTime day;
        bool dayBooked;
        bool star;
        int lastClearAfter;
        int dailyRecords;
    };
    // A star is paid for something new: a level above the last cleared one, or a day without a
    // record. A winning deal and the tutorial pay one without such a test, and a battle pays none.
    // Only a level challenge moves LastClearLevel, which is why the tutorial leaves it at 7.
    const Case cases[] = {
        {"tutorial keeps the cleared levels", GameMode::Tutorial, 1, 7, {}, false, true, 7, 0},
        {"level cleared before", GameMode::LevelChallenge, 5, 5, {}, false, false, 5, 0},
        {"new level", GameMode::LevelChallenge, 6, 5, {}, false, true, 6, 0},
        {"winning deal", GameMode::WinningDeal, 3, 5, {}, false, true, 5, 0},
        {"new day", GameMode::DailyChallenge, 1, 5, otherDay, false, true, 5, 1},
        {"day booked before", GameMode::DailyChallenge, 1, 5, otherDay, true, false, 5, 1},
        {"battle", GameMode::Battle_PVP, 1, 5, {}, false, false, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data().Data_User = AppDefine::UserGameData{};
        Data().Data_User.LastClearLevel.SetNumber(c.lastClear);
        Data().Data_User.Tier_Exp.SetNumber(10);
        if (c.dayBooked) {
            AppDefine::DailyChallengeData record;
            // The stored time of day differs from the midnight in the playing data, so the day
            // counts as booked only if the two are compared by date.
            record.Challenge_Date = c.day.AddHours(5);  // the same calendar day
            Data().Data_User.Data_DailyChallenge.push_back(record);
        }
        Playing() = AppDefine::GamePlayingData{};
        // DoClearProcess takes the mode and the day from the playing data but the level from the
        // controller, so each is set where it is read.
        Playing().NowGameMode = c.mode;
        Playing().NowDailyChallengeDate = c.day;
        game->NowLevel.SetNumber(c.level);
        services.itemInOut.clear();

        // The return value says whether a star was earned, which must agree with Tier_Exp going
        // from 10 to 11.
        EXPECT_EQ(game->DoClearProcess(), c.star);
        EXPECT_EQ(Data().Data_User.LastClearLevel.Number(), c.lastClearAfter);
        EXPECT_EQ(Data().Data_User.Tier_Exp.Number(), c.star ? 11 : 10);
        // A repeated day leaves its one record in place and adds no second.
        EXPECT_EQ(static_cast<int>(Data().Data_User.Data_DailyChallenge.size()), c.dailyRecords);
        EXPECT_TRUE(Playing().isClearProcessed);
        // The third field of the logged item entry names the item. A crown is logged only for a
        // daily clear that earns its star.
        const bool crown = !services.itemInOut.empty() && services.itemInOut[0][2] == "crown";
        EXPECT_EQ(crown, c.mode == GameMode::DailyChallenge && c.star);
    }
}

TEST_F(StageClearTest, ADayClearedOnItsOwnDateIsMarkedSo) {
    for (int daysBack : {0, 1}) {
        SCOPED_TRACE(daysBack);
        // Emptied for each pass, since DoClearProcess returns true only for a day that has no
        // record yet.
        Data().Data_User.Data_DailyChallenge.clear();
        Playing().NowGameMode = GameMode::DailyChallenge;
        Playing().NowDailyChallengeDate = platform::DateTime::Now().Date().AddDays(-daysBack);
        ASSERT_TRUE(game->DoClearProcess());
        ASSERT_EQ(Data().Data_User.Data_DailyChallenge.size(), 1u);
        EXPECT_EQ(Data().Data_User.Data_DailyChallenge[0].IsClearOnTargetDay, daysBack == 0);
    }
}

TEST_F(StageClearTest, TheResultScreenGetsTheStateBeforeTheClearAndTheNewBests) {
    // The game below: 60 s, 3 stock cards left, a run of 4, and a score of
    // 50 + 60 + 70 + 80 + 500000 / 60 = 8593.
    enum class Stored { Worse, Equal, Better };
    struct Case {
        const char* name;
        GameMode mode;
        Stored stored;  // the stored bests against the game
        bool best;      // the game is a new best in each
    };
    const Case cases[] = {
        {"winning deal with new bests", GameMode::WinningDeal, Stored::Worse, true},
        {"winning deal below the bests", GameMode::WinningDeal, Stored::Better, false},
        {"winning deal equal to the bests", GameMode::WinningDeal, Stored::Equal, false},
        {"the tutorial never has new bests", GameMode::Tutorial, Stored::Worse, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The arguments are ordered by how good the stored best is, not by size: for the time a
        // larger number is worse (90, 60, 20), for the other three a smaller one.
        auto pick = [&](int worse, int equal, int better) {
            return c.stored == Stored::Worse ? worse : c.stored == Stored::Equal ? equal : better;
        };
        AppDefine::StatisticsData& stats = Data().Data_User.Statistics;
        stats.Sec_ShortestWinningTime.SetNumber(pick(90, 60, 20));
        stats.Cnt_MostCardsLeft.SetNumber(pick(1, 3, 9));
        stats.Cnt_HighestCardRun.SetNumber(pick(2, 4, 5));
        // The best score is compared with the player's own ranking entry, not with a field of the
        // statistics.
        Data().Data_Ranking.Winning.Score.MyRank =
            std::make_shared<AppDefine::RankingItemData>(3, "me", "me", 1, pick(1000, 8593, 900000));
        Data().Data_User.Tier_Exp.SetNumber(4);
        Board(c.mode, 3, 60, 0);
        // Read before the clear, because the star booked in it may change the tier.
        const int tierBefore = Data().NowUserTier();
        game->OnStageClear();
        // The equal case means something only if the stored 8593 really is this game's score; a
        // change to a bonus table stops the test here instead of letting it pass for the wrong
        // reason.
        if (c.stored == Stored::Equal) {
            ASSERT_EQ(Playing().score, 8593);
        }
        EXPECT_EQ(result->tier, tierBefore);
        // Still 4, although the star has raised the booked value: the screen needs the old state
        // to animate from.
        EXPECT_EQ(result->exp, 4);
        EXPECT_TRUE(result->star);
        // The tutorial row has bests that the game beats, so it is the mode alone that suppresses
        // them.
        const bool want = c.best && c.mode != GameMode::Tutorial;
        EXPECT_EQ(result->bestScore, want);
        EXPECT_EQ(result->bestTime, want);
        EXPECT_EQ(result->bestLeft, want);
        EXPECT_EQ(result->bestRun, want);
    }
}

// The player's own bests stay on the device: each clear is compared with the
// best before it, and only a strictly higher score is new. Also when 20
// better rows push the own row off the board.
TEST_F(StageClearTest, TheOwnBestIsKeptAndOnlyAStrictlyBetterScoreIsNew) {
    struct Clear {
        int score, seconds;
        bool newScore;
    };
    // These are the scores before the bonuses. The third clear starts at 17000 like the first, but
    // its 90 s pay 5555 where 80 s paid 6250, so it ends lower and is no new best. The fourth
    // starts one point higher and is also faster. The second has the best time of all but a low
    // score, so the two bests come from different clears.
    const Clear clears[] = {{17000, 80, true}, {5000, 60, false}, {17000, 90, false}, {17001, 70, true}};
    for (const bool fullBoard : {false, true}) {
        SCOPED_TRACE(fullBoard ? "20 better rows" : "own row on the board");
        Restart();
        Data().Data_User = AppDefine::UserGameData{};
        Data().Data_Ranking = AppDefine::RankingData{};
        if (fullBoard) {
            AppDefine::RankCategoryData& level = Data().Data_Ranking.Level;
            for (int k = 0; k < 20; ++k) {
                const std::string uid = "other" + std::to_string(k);
                // Rows the player can't beat: a higher score, a time of 1 s, where less is better,
                // and a longer streak.
                level.Score.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(0, uid, uid, 1, 900000));
                level.Time.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(0, uid, uid, 1, 1));
                level.Streak.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(0, uid, uid, 1, 9999));
            }
        }
        int bestScore = 0, bestTime = 0;
        for (size_t i = 0; i < std::size(clears); ++i) {
            SCOPED_TRACE(i);
            const Clear& c = clears[i];
            // No Restart between the clears: Board sets the state back to PLAYING on the same
            // controller, so the bests and the streak carry over from one clear to the next.
            Board(GameMode::LevelChallenge, 3, c.seconds, c.score);
            game->OnStageClear();
            EXPECT_EQ(result->bestScore, c.newScore);
            bestScore = std::max(bestScore, Playing().score);
            // Zero stands for no time yet; without the special case min would keep it for good.
            bestTime = bestTime == 0 ? Playing().playingTime : std::min(bestTime, Playing().playingTime);

            const auto saved = AppUtil::LoadBinaryData<AppDefine::RankingData>(AppDefine::SaveDataName::Ranking);
            ASSERT_TRUE(saved.has_value());
            // The copy in memory and the one just read back from disk must agree, so both go
            // through the same checks. The cast only gives the list one common pointer type.
            for (const AppDefine::RankingData* ranks : {static_cast<const AppDefine::RankingData*>(&Data().Data_Ranking), &*saved}) {
                const AppDefine::RankCategoryData& level = ranks->Level;
                ASSERT_TRUE(level.Score.MyRank && level.Time.MyRank && level.Streak.MyRank);
                EXPECT_EQ(level.Score.MyRank->value, bestScore);
                EXPECT_EQ(level.Time.MyRank->value, bestTime);
                // Each of the clears is a win, so the streak is the number of clears so far.
                EXPECT_EQ(level.Streak.MyRank->value, static_cast<int>(i) + 1);
                // Behind 20 better rows the own entry ranks below 20, yet it still exists apart
                // from the board.
                EXPECT_GT(level.Score.MyRank->rank, fullBoard ? 20 : 0);
            }
        }
        // One own row per board, however many clears; none below a full board.
        int own = 0;
        // A row may be a null pointer, so it is tested before its uid is read.
        for (const auto& row : Data().Data_Ranking.Level.Score.Ranking) own += row && row->uid == services.ev_uuid();
        EXPECT_EQ(own, fullBoard ? 0 : 1);
        EXPECT_LE(Data().Data_Ranking.Level.Score.Ranking.size(), 20u);
    }
}

TEST_F(StageClearTest, AWinCountsItsStatisticsAndTheTutorialCountsNone) {
    Board(GameMode::LevelChallenge, 4, 75, 0);
    // One undo is enough to keep the win out of Cnt_WinsWithoutUndo, and it sets the first-undo
    // flag checked below.
    Playing().countUseUndo = 1;
    game->OnStageClear();
    const AppDefine::StatisticsData& stats = Data().Data_User.Statistics;
    EXPECT_EQ(stats.Cnt_TotalWon.Number(), 1);
    EXPECT_EQ(stats.Cnt_TotalLevelChallengeClear.Number(), 1);
    EXPECT_EQ(stats.Sec_ShortestWinningTime.Number(), 75);
    EXPECT_EQ(stats.Cnt_MostCardsLeft.Number(), 4);
    EXPECT_EQ(stats.HighScore.Number(), Playing().score);
    EXPECT_EQ(stats.Cnt_WinsWithoutUndo.Number(), 0);
    EXPECT_EQ(stats.Cnt_CurrentLevelWinStreak.Number(), 1);
    // The win is booked in two sets of statistics, the local one and Cloud_Statistics.
    EXPECT_EQ(Data().Data_User.Cloud_Statistics.Cnt_TotalWon.Number(), 1);
    EXPECT_EQ(platform::Preferences::GetInt(Keys::EVT_FIRST_PLAY_UNDO), 1);
    EXPECT_EQ(platform::Preferences::GetInt(Keys::EVT_TUTORIAL_COMPLETE), 0);
    ASSERT_EQ(Data().Data_ListGameRecord.size(), 1u) << "the clear joins the best scores";
    EXPECT_EQ(Data().Data_ListGameRecord[0].score, Playing().score);

    Restart();
    Data().Data_User.LastClearLevel.SetNumber(12);
    Board(GameMode::Tutorial, 4, 75, 0);
    game->OnStageClear();
    // The same stock and time as in the first half, so the zeros come from the mode alone.
    EXPECT_EQ(Data().Data_User.Statistics.Cnt_TotalWon.Number(), 0);
    EXPECT_EQ(Data().Data_User.Cloud_Statistics.Sec_AccPlayTime.Number(), 0);
    EXPECT_EQ(Data().Data_User.LastClearLevel.Number(), 12);
    EXPECT_EQ(platform::Preferences::GetInt(Keys::EVT_TUTORIAL_COMPLETE), 1);
    EXPECT_TRUE(Data().Data_ListGameRecord.empty()) << "the tutorial is no best score";
}

TEST_F(StageClearTest, TheBestScoresKeepTheHighestTwentyHighestFirst) {
    AppDataMgr& data = Data();
    data.Data_ListGameRecord.clear();
    const int scores[] = {300, 900, 100, 900, 500};
    for (int i = 0; i < 5; ++i) data.AddGameRecord(scores[i], platform::DateTime(2024, 3, 1 + i));
    ASSERT_EQ(data.Data_ListGameRecord.size(), 5u);
    EXPECT_EQ(data.Data_ListGameRecord[0].score, 900);
    // The two scores of 900 were added on days 2 and 4; a new record goes in below its equals.
    EXPECT_EQ(data.Data_ListGameRecord[0].date.Day(), 2) << "of equal scores the earlier stays above";
    EXPECT_EQ(data.Data_ListGameRecord[1].date.Day(), 4);
    EXPECT_EQ(data.Data_ListGameRecord[4].score, 100);
    for (int i = 0; i < 30; ++i) data.AddGameRecord(1000 + i, platform::DateTime(2024, 4, 1));
    ASSERT_EQ(data.Data_ListGameRecord.size(), AppDataMgr::kGameRecordsKept);
    // The thirty new scores run from 1000 to 1029. The best twenty are 1010 to 1029, and the five
    // old ones have dropped out.
    EXPECT_EQ(data.Data_ListGameRecord.front().score, 1029);
    EXPECT_EQ(data.Data_ListGameRecord.back().score, 1010);
}

TEST_F(StageClearTest, EveryNthWinMovesTheDifficulty) {
    auto& config = Data().NowConfigData;
    config.DiffLockWonCount = 0;
    // Every 2 wins in a row raise the difficulty by 1.
    config.Dic_DiffInfo[AppDataMgrConfigTypes::DifficultyChangeType::STREAK] = {
        AppDataMgrConfigTypes::DifficultyChangeType::STREAK, 2, 1};
    Data().Data_User.GameDifficulty.SetNumber(3);
    Playing().NowGameMode = GameMode::WinningDeal;
    game->UpdateStatisticsForWin();
    EXPECT_EQ(platform::Preferences::GetInt(Keys::DIFF_WIN_STREAK), 1);
    EXPECT_EQ(Data().Data_User.GameDifficulty.Number(), 3);
    game->UpdateStatisticsForWin();
    // The second win completes the pair: the counter returns to 0 and the difficulty goes from 3
    // to 4, so the next step needs two more wins.
    EXPECT_EQ(platform::Preferences::GetInt(Keys::DIFF_WIN_STREAK), 0);
    EXPECT_EQ(Data().Data_User.GameDifficulty.Number(), 4);
}

TEST_F(StageClearTest, LevelMilestonesSendTheirAttributionToken) {
    for (int level : {19, 20}) {
        SCOPED_TRACE(level);
        Restart();
        // Only level 20 has a token; 19 shows that a level without one sends nothing.
        services.milestoneTokens[20] = "ab12cd";
        Board(GameMode::LevelChallenge, 0, 50, 0);
        Playing().NowLevel = level;
        game->NowLevel.SetNumber(level);
        game->OnStageClear();
        EXPECT_EQ(services.adjustTokens, level == 20 ? std::vector<std::string>{"ab12cd"} : std::vector<std::string>{});
        // The user properties are refreshed once per clear, with or without a milestone.
        EXPECT_EQ(services.userPropertyRefreshes, 1);
    }
}

// With the real facade: the milestone token of the settings reaches the
// attribution service's log in the data folder; other levels send nothing.
TEST_F(StageClearTest, MilestoneClearReachesTheAttributionLog) {
    std::ofstream(dir.path() / "settings.json") << R"({"attribution": {"events": {"level_10": "lv10ab"}}})";
    // The file in the data folder is laid over the defaults, so it needs to hold just the one
    // entry the test cares about.
    platform::Settings::Instance().Load(std::filesystem::path(LUMO_DEFAULT_ASSETS_DIR) / "settings.default.json",
                                        dir.path() / "settings.json");
    Vexa_AppHelper::Instance();  // the facade answers the controller from now on
    for (int level : {9, 10}) {
        Board(GameMode::LevelChallenge, 0, 50, 0);
        Playing().NowLevel = level;
        game->NowLevel.SetNumber(level);
        game->OnStageClear();
        // The presentation has to end before the next level starts on the same controller. The
        // screen is then closed by hand, or ResultOpen would be true from the start for the second
        // level.
        RunUntil([&] { return ResultOpen(); });
        result->gameObject().SetActive(false);
    }
    std::vector<std::string> tokens;
    std::ifstream log(dir.path() / "attribution.jsonl");
    for (std::string line; std::getline(log, line);) {
        // With exceptions off, a line that doesn't parse gives a discarded value, which is no
        // object and is skipped below.
        const auto record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object() && record.value("service", "") == "token" && record.value("kind", "") == "event")
            tokens.push_back(record.value("name", ""));
    }
    EXPECT_EQ(tokens, std::vector<std::string>{"lv10ab"});
    // The settings are shared by the whole process, so they are dropped before another test can
    // read them.
    platform::Settings::Reset();
}

TEST_F(StageClearTest, MonthTrophiesComeAtTenTwentyAndTheLastDay) {
    // Going back by the day of the month less one gives the first: on the 17th that is 16 days
    // back.
    const platform::DateTime first = platform::DateTime::Now().Date().AddDays(-platform::DateTime::Now().Day() + 1);
    const int days = platform::DateTime::DaysInMonth(first.Year(), first.Month());
    platform::GameObject& trophyObject = platform::CreateGameObject("Trophy");
    FakeTrophy& trophy = trophyObject.AddComponent<FakeTrophy>();
    trophyObject.SetActive(false);
    game->Ui_GetTrophy = &trophy;
    struct Case {
        int records;
        std::string trophy;
    };
    // The last day is worked out from the current month, so gold needs 28 to 31 records depending
    // on when the test runs. Eleven records lie between two thresholds and bring nothing.
    for (const Case& c : {Case{10, "bronze"}, Case{20, "silver"}, Case{days, "gold"}, Case{11, ""}}) {
        SCOPED_TRACE(c.records);
        trophy.shown.clear();
        result->gameObject().SetActive(false);
        auto& records = Data().Data_User.Data_DailyChallenge;
        records.clear();
        for (int d = 0; d < c.records; ++d) {
            AppDefine::DailyChallengeData r;
            r.Challenge_Date = first.AddDays(d);
            records.push_back(r);
        }
        AppDefine::DailyChallengeData otherMonth;
        // The last day of the previous month makes the list one longer than the count in the case.
        // With 10 records it holds 11 entries, and bronze comes only if the other month is left
        // out.
        otherMonth.Challenge_Date = first.AddDays(-1);
        records.push_back(otherMonth);
        // The day just cleared is the newest record, and its month is the one the trophies are
        // counted for.
        Playing().NowDailyChallengeDate = first.AddDays(c.records - 1);
        game->OnDailyResultFinish();
        EXPECT_EQ(trophy.shown, c.trophy);
        if (c.trophy.empty()) {
            // Without a trophy there is nothing to wait for, so the result is open before any
            // frame has run.
            EXPECT_TRUE(ResultOpen());
            continue;
        }
        engine->RunFrames(5);
        EXPECT_FALSE(ResultOpen());  // the trophy popup first
        // Closing the trophy popup is what lets the waiting sequence go on to the result.
        trophyObject.SetActive(false);
        engine->RunFrames(2);
        EXPECT_TRUE(ResultOpen());
    }
}

TEST_F(StageClearTest, AStarredDailyClearOpensTheDailyPanelAndARepeatOpensTheResult) {
    platform::GameObject& panel = platform::CreateGameObject("DailyResult");
    panel.SetActive(false);
    game->Obj_PanDailyResult = &panel;
    for (bool booked : {false, true}) {
        SCOPED_TRACE(booked);
        panel.SetActive(false);
        result->gameObject().SetActive(false);
        // Takes the cards of the first pass off the board, so the second starts with empty piles
        // again.
        game->ClearGame();
        Data().Data_User.Data_DailyChallenge.clear();
        const platform::DateTime day = platform::DateTime::Now().Date();
        if (booked) {
            AppDefine::DailyChallengeData r;
            r.Challenge_Date = day;
            Data().Data_User.Data_DailyChallenge.push_back(r);
        }
        Board(GameMode::DailyChallenge, 0, 60, 0);
        Playing().NowDailyChallengeDate = day;
        game->OnStageClear();
        // Waits for either screen, so that a wrong one shows up in the checks below and not as a
        // timeout.
        ASSERT_TRUE(RunUntil([&] { return panel.activeSelf() || ResultOpen(); }));
        EXPECT_EQ(panel.activeSelf(), !booked);
        EXPECT_EQ(ResultOpen(), booked);
    }
}

TEST_F(StageClearTest, AnEmptyStockWithCardsLeftOffersExtraCardsOnceAfterASecond) {
    CardCtr& left = MakeCard(CardType::Spade, 4, true);
    // A card left in play with an empty stock: the board is not cleared, but nothing can be drawn
    // any more.
    game->listPlayCards.push_back(&left);
    game->NowGameMode = GameMode::WinningDeal;
    game->CheckGameState();
    ASSERT_TRUE(game->handleDelayedExtraCard.IsRunning());
    const platform::TaskHandle pending = game->handleDelayedExtraCard;
    game->CheckGameState();
    // The second check keeps the pending offer. Starting a new one each time would push the second
    // back with every move.
    EXPECT_TRUE(game->handleDelayedExtraCard == pending);
    Seconds(1.0f);
    EXPECT_FALSE(game->handleDelayedExtraCard.IsRunning());

    // With cards in the stock, or in a battle, nothing is offered.
    game->handleDelayedExtraCard.Reset();
    AddToStock(MakeCard(CardType::Heart, 2, false));
    game->CheckGameState();
    EXPECT_FALSE(game->handleDelayedExtraCard.IsRunning());
    // Emptied again, so that the battle mode is the only reason left for not offering.
    game->listStockCards.clear();
    game->NowGameMode = GameMode::Battle_Survival;
    game->CheckGameState();
    EXPECT_FALSE(game->handleDelayedExtraCard.IsRunning());
}

TEST_F(StageClearTest, ABattleBoardClearedGoesToTheBattleFlowNotTheClassicBooks) {
    Board(GameMode::Battle_PVP, 3, 40, 500);
    game->CheckGameState();
    EXPECT_NE(game->NowGameState(), State::CLEAR);
    // Not even the flat 50 is added, and the saved game isn't marked as cleared.
    EXPECT_EQ(Playing().score, 500);
    EXPECT_FALSE(Playing().isClearProcessed);
    // The line is logged before the modes part ways, so a battle leaves it too.
    EXPECT_TRUE(log.HasError("Count ==0 NowGameMode : Battle_PVP")) << log.All();
}

TEST_F(StageClearTest, LeavingTheResultEndsTheGameAndOpensTheMenu) {
    Board(GameMode::WinningDeal, 2, 60, 0);
    Playing().PlayKey = "key-1";
    game->OnStageClear();
    ASSERT_TRUE(RunUntil([&] { return ResultOpen(); }));
    game->OnResultPopupCloseByUser();
    // Leaving gives up the key of the finished game; N/A is the value without one.
    EXPECT_EQ(Playing().PlayKey, "N/A");
    EXPECT_EQ(Playing().NowGameMode, GameMode::None);
    EXPECT_TRUE(game->listStockCards.empty());
    EXPECT_TRUE(game->listWasteCards.empty());
    EXPECT_EQ(hud->topRefreshes, 1);
    EXPECT_TRUE(menu->activeSelf());
}

TEST_F(StageClearTest, WithoutAResultScreenTheClearStillEndsInTheMenu) {
    // With no screen there is no close by the player to end the game, so the sequence has to do it
    // and open the menu itself.
    game->UI_GameResult = nullptr;
    Board(GameMode::WinningDeal, 1, 60, 0);
    game->OnStageClear();
    // Read right after the booking, because ending the game resets playing data before the wait
    // below is over.
    const int finalScore = Playing().score;
    ASSERT_TRUE(RunUntil([&] { return menu->activeSelf(); }));
    EXPECT_EQ(Playing().NowGameMode, GameMode::None);
    // The display has reached the full sum, so the bonuses were still counted in although no
    // result followed.
    EXPECT_EQ(game->NowScore.Number(), finalScore);
}
