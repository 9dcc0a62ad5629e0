// A classic game survives the app: paused and killed halfway, the next start
// shows the same board; and the snapshots that can't be resumed (a battle, a
// card whose slot is missing) leave the scene idle at the game menu instead
// of stuck in INIT.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "app/AppUtil.h"
#include "app/define/SaveDataName.h"
#include "platform/storage/FileIO.h"
#include "tests/play/GameSceneFixture.h"

using namespace play_test;
using AppDefine::GameMode;
using State = InGameMgr::GameState;

namespace {

// What a person sees of the board: the three piles by card id, top first for
// stock and waste, with the score, time and move count.
struct BoardPicture {
    std::vector<int> play, stock, waste, faceUp, activeSlots;
    int score = 0, time = 0, moves = 0, level = 0, seed = 0;
    std::string playKey;

    static BoardPicture Of(const InGameMgr& game, const AppDefine::GamePlayingData& playing) {
        BoardPicture p;
        for (CardCtr* c : game.listPlayCards) {
            p.play.push_back(c->data->id);
            if (c->data->isFront) p.faceUp.push_back(c->data->id);
        }
        for (CardCtr* c : game.listStockCards) p.stock.push_back(c->data->id);
        for (CardCtr* c : game.listWasteCards) p.waste.push_back(c->data->id);
        p.activeSlots = game.listActivateSlots;
        std::sort(p.activeSlots.begin(), p.activeSlots.end());
        p.score = playing.score;
        p.time = playing.playingTime;
        p.moves = playing.moveCount;
        p.level = playing.NowLevel;
        p.seed = playing.SeedNum;
        p.playKey = playing.PlayKey;
        return p;
    }
    nlohmann::json ToJson() const {
        return {{"play", play},   {"stock", stock}, {"waste", waste}, {"faceUp", faceUp}, {"slots", activeSlots},
                {"score", score}, {"time", time},   {"moves", moves}, {"level", level},   {"seed", seed},
                {"key", playKey}};
    }
};

class ResumeTest : public GameSceneFixture {
protected:
    // Plays the first `moves` of the solver's path.
    void PlayHalf(const std::vector<AiCardActionInfo>& path, size_t moves) {
        for (size_t i = 0; i < moves && i < path.size(); ++i) ASSERT_TRUE(PlayMove(path[i])) << "move " << i;
        Frames(20);
    }
    // The app goes to the background and comes back in a new process.
    void RestartInSameFolder() {
        Shutdown();
        PrepareFolder(dir.path());
        Boot();
    }
};

TEST_F(ResumeTest, KilledAfterAPauseTheNextStartResumesTheSameBoard) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::filesystem::path expectation = dir.path() / "expected_board.json";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first run: play half the deal, give the clock a few seconds,
        // pause, write down what the board shows, then wait to be killed.
        close(ready[0]);
        Boot();
        std::vector<AiCardActionInfo> path = StartClearableWinningDeal(1);
        if (HasFailure() || path.empty()) _exit(2);
        PlayHalf(path, path.size() / 2);
        Frames(200);
        engine->SendApplicationPause(true);
        std::ofstream(expectation) << BoardPicture::Of(Game(), Playing()).ToJson().dump();
        (void)!write(ready[1], "r", 1);
        for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    const bool told = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(told) << "the first run ended before its pause";

    std::ifstream in(expectation);
    const nlohmann::json expected = nlohmann::json::parse(in);
    PrepareFolder(dir.path());
    Boot();
    ASSERT_EQ(Game().NowGameState(), State::PLAYING);
    EXPECT_EQ(BoardPicture::Of(Game(), Playing()).ToJson(), expected);
    EXPECT_EQ(Game().NowScore.Number(), expected["score"].get<int>());
    EXPECT_EQ(Game().NowTime, expected["time"].get<int>());
    EXPECT_GT(expected["time"].get<int>(), 0);

    // The stock fan is laid out at once; the views hold the snapshot's records.
    for (size_t i = 0; i < Game().listStockCards.size(); ++i) {
        EXPECT_NEAR(Game().listStockCards[i]->transform().localPosition().x,
                    InGameMgr::StockFanX(static_cast<int>(i)), 1e-4);
        EXPECT_EQ(Game().listStockCards[i]->data, Playing().stockCards[i]);
    }
    // Waste cards played from the layout keep their slot, so undo can put them back.
    for (CardCtr* card : Game().listWasteCards) {
        if (card->data->startSlotID != 1000) {
            EXPECT_TRUE(card->slotData.has_value());
        }
    }

    // The clock starts again with the next tap, not before.
    EXPECT_FALSE(Game().IsGameTimerRunning());
    TapCard(*Game().listWasteCards.front());
    EXPECT_TRUE(Game().IsGameTimerRunning());
}

// The last card of a deal is played and the process is killed right after
// the n-th file the clear writes, for every n the clear has. The next start
// shows either the whole clear (its star and its win counted, the menu open,
// no game to resume) or none of it (the same board, the last card still to
// play, and playing it books the clear then).
TEST_F(ResumeTest, AClearKilledAfterAnyOfItsWritesIsWhollyBookedOrWhollyReplayable) {
    int booked = 0, replayed = 0;
    bool childFinished = false;
    for (int killAfter = 0; killAfter < 40 && !childFinished; ++killAfter) {
        SCOPED_TRACE(killAfter);
        const std::filesystem::path folder = dir.path() / ("run" + std::to_string(killAfter));
        const std::filesystem::path expectation = dir.path() / ("board" + std::to_string(killAfter) + ".json");
        std::filesystem::create_directories(folder);
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Play all but the last move, leave the app once and come back,
            // then play the last card.
            close(report[0]);
            PrepareFolder(folder);
            Boot();
            std::vector<AiCardActionInfo> path = StartClearableWinningDeal(1);
            if (path.empty()) _exit(2);  // (a failure of an earlier run is inherited: not asked)
            PlayHalf(path, path.size() - 1);
            engine->SendApplicationPause(true);
            engine->SendApplicationPause(false);
            std::ofstream(expectation) << BoardPicture::Of(Game(), Playing()).ToJson().dump();
            int writes = 0;
            platform::storage::SetWriteObserver([&](const std::filesystem::path&) {
                if (++writes == killAfter) kill(getpid(), SIGKILL);
            });
            if (killAfter == 0) kill(getpid(), SIGKILL);
            if (!PlayMove(path.back())) _exit(3);
            // The clear runs to its end, the menu: every write it makes has been made.
            if (!RunUntil([&] { return standIns.gamesMenu->activeSelf(); }, 1200)) _exit(4);
            Frames(60);
            (void)!write(report[1], &writes, sizeof writes);
            _exit(0);
        }
        close(report[1]);
        int writes = -1;
        childFinished = read(report[0], &writes, sizeof writes) == static_cast<ssize_t>(sizeof writes);
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (childFinished) {
            // Killed after no write of this run: the clear wrote fewer files than that.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_GE(writes, 2) << "the clear writes the user record and the snapshot";
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the first run ended early: " << status;

        std::ifstream in(expectation);
        const nlohmann::json before = nlohmann::json::parse(in);
        Shutdown();
        PrepareFolder(folder);
        Boot();
        ASSERT_FALSE(std::filesystem::exists(folder / "DATA_USER_CLEAR.bytes"));
        const AppDefine::StatisticsData& stats = Data().Data_User.Statistics;
        if (Game().NowGameState() == State::PLAYING) {
            // None of it: the board as it was left, and nothing of the clear counted.
            ++replayed;
            EXPECT_EQ(BoardPicture::Of(Game(), Playing()).ToJson(), before);
            EXPECT_EQ(Data().Data_User.Tier_Exp.Number(), 0);
            EXPECT_EQ(stats.Cnt_TotalWon.Number(), 0);
            EXPECT_EQ(stats.Cnt_TotalWinningDealClear.Number(), 0);
            ASSERT_EQ(Game().listPlayCards.size(), 1u);
            TapCard(*Game().listPlayCards.front());
            EXPECT_TRUE(RunUntil([&] { return standIns.gamesMenu->activeSelf(); }, 1200));
            EXPECT_EQ(Data().Data_User.Tier_Exp.Number(), 1);
            EXPECT_EQ(stats.Cnt_TotalWon.Number(), 1);
        } else {
            // All of it: the star and the win, and the menu instead of the deal.
            ++booked;
            EXPECT_EQ(Game().NowGameState(), State::IDLE);
            EXPECT_TRUE(standIns.gamesMenu->activeSelf());
            EXPECT_TRUE(Game().listPlayCards.empty());
            EXPECT_EQ(Data().Data_User.Tier_Exp.Number(), 1);
            EXPECT_EQ(stats.Cnt_TotalWon.Number(), 1);
            EXPECT_EQ(stats.Cnt_TotalWinningDealClear.Number(), 1);
        }
        Shutdown();
    }
    EXPECT_TRUE(childFinished) << "the clear never ran to its end";
    EXPECT_GT(booked, 0);
    EXPECT_GT(replayed, 0);
}

TEST_F(ResumeTest, ResumedGamePlaysOnToTheClear) {
    Boot();
    std::vector<AiCardActionInfo> path = StartClearableWinningDeal(1);
    ASSERT_FALSE(path.empty());
    const size_t half = path.size() / 2;
    PlayHalf(path, half);
    engine->SendApplicationPause(true);
    RestartInSameFolder();
    ASSERT_EQ(Game().NowGameState(), State::PLAYING);
    for (size_t i = half; i < path.size(); ++i) ASSERT_TRUE(PlayMove(path[i])) << "move " << i;
    EXPECT_TRUE(RunUntil([&] { return Game().NowGameState() == State::CLEAR; }, 120));
    EXPECT_TRUE(Game().listPlayCards.empty());
}

// The preferences lost or damaged between two runs: the saves still show a
// player who has played, so the game in progress comes back as it was and
// the tutorial is not dealt over it. A new player still gets the tutorial.
TEST_F(ResumeTest, ADamagedPreferencesFileKeepsTheGameInProgress) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"does not parse", [](const std::filesystem::path& file) { std::ofstream(file) << "{\"TUTORIAL_PLAYED\": {\"t"; }},
        {"removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        {"tutorial entry unusable",
         [](const std::filesystem::path& file) {
             nlohmann::json doc = nlohmann::json::object();
             std::ifstream in(file);
             if (in) doc = nlohmann::json::parse(in);
             doc["TUTORIAL_PLAYED"] = {{"t", "s"}, {"v", "yes"}};
             std::ofstream(file) << doc.dump();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareFolder(dir.path());
        Boot();
        std::vector<AiCardActionInfo> path = StartClearableWinningDeal(1);
        ASSERT_FALSE(path.empty());
        PlayHalf(path, path.size() / 2);
        engine->SendApplicationPause(true);
        const nlohmann::json before = BoardPicture::Of(Game(), Playing()).ToJson();
        Shutdown();
        c.damage(dir.path() / platform::Preferences::kFileName);

        PrepareFolder(dir.path());
        Boot(false);
        ASSERT_EQ(Game().NowGameState(), State::PLAYING);
        EXPECT_EQ(Game().NowGameMode, GameMode::WinningDeal);
        EXPECT_EQ(BoardPicture::Of(Game(), Playing()).ToJson(), before);
        EXPECT_EQ(Data().Data_User.Statistics.Cnt_TotalLost.Number(), 0);
        // Known from now on: the next start doesn't ask the saves again.
        EXPECT_EQ(platform::Preferences::GetInt(AppDefine::PlayerPrefsKey::Tutorial_Played, 0), 1);
        Shutdown();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
    }
    // An empty folder is a new player, and the tutorial comes first.
    PrepareFolder(dir.path());
    Boot(false);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::PLAYING; }));
    EXPECT_EQ(Playing().NowGameMode, GameMode::Tutorial);
}

TEST_F(ResumeTest, NoUndosLeftMakesTheUndoOfferKeyAgain) {
    Boot();
    StartWinningDeal(1, 1);
    TapCard(*Game().listStockCards.front());
    Playing().remainUndo = 0;
    engine->SendApplicationPause(true);
    RestartInSameFolder();
    ASSERT_EQ(Game().NowGameState(), State::PLAYING);
    EXPECT_EQ(Game().AdsKey_Undo.size(), std::string("yyyy-MM-dd HH:mm:ss").size());
}

TEST_F(ResumeTest, SnapshotsThatCantBeResumedStartIdleAtTheMenu) {
    struct Case {
        const char* name;
        std::function<void(AppDataMgr&)> spoil;
    };
    const Case cases[] = {
        {"pvp battle, battles off",
         [](AppDataMgr& d) {
             d.Data_Playing->NowGameMode = GameMode::Battle_PVP;
             d.battleConfig.Common.activate = false;
         }},
        {"survival battle, battles off",
         [](AppDataMgr& d) {
             d.Data_Playing->NowGameMode = GameMode::Battle_Survival;
             d.battleConfig.Common.activate = false;
         }},
        {"play card without its slot", [](AppDataMgr& d) { d.Data_Playing->slots.erase(d.Data_Playing->slots.begin() + 3); }},
        {"stock card from a missing slot",
         [](AppDataMgr& d) { d.Data_Playing->stockCards.front()->startSlotID = 4321; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A game in progress is saved at a pause ...
        Boot();
        StartWinningDeal(1, 1);
        TapCard(*Game().listStockCards.front());
        engine->SendApplicationPause(true);
        Shutdown();
        // ... and spoiled before the next start reads it.
        PrepareFolder(dir.path());
        Boot(true, 540, 960, [&](AppDataMgr& d) { c.spoil(d); });
        EXPECT_EQ(Game().NowGameState(), State::IDLE);
        EXPECT_EQ(Game().NowGameMode, GameMode::None);
        EXPECT_TRUE(standIns.gamesMenu->activeSelf());
        EXPECT_TRUE(Game().listPlayCards.empty() && Game().listStockCards.empty() && Game().listWasteCards.empty());
        // The broken snapshot is replaced on disk, so the next start doesn't meet it again.
        auto saved = AppUtil::LoadBinaryData<AppDefine::GamePlayingData>(AppDefine::SaveDataName::GamePlaying);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->NowGameMode, GameMode::None);
        Shutdown();
        PrepareFolder(dir.path());
    }
}

TEST_F(ResumeTest, PauseSavesOnlyAGameInProgress) {
    Boot();
    StartWinningDeal(1, 1);
    const std::filesystem::path file = dir.path() / "DATA_PLAYING.bytes";
    struct Case {
        const char* name;
        State state;
        GameMode mode;
        bool saved;
    };
    const Case cases[] = {
        {"playing", State::PLAYING, GameMode::WinningDeal, true},
        {"clear", State::CLEAR, GameMode::WinningDeal, false},
        {"result screen", State::UNKNOWN, GameMode::WinningDeal, false},
        {"no game", State::IDLE, GameMode::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        Game().SetNowGameState(c.state);
        Game().NowGameMode = c.mode;
        engine->SendApplicationPause(true);
        EXPECT_EQ(std::filesystem::exists(file), c.saved);
        EXPECT_FALSE(Game().IsGameTimerRunning());
        engine->SendApplicationPause(false);
    }
}

}  // namespace
