// The PvP match state machine against the battle functions lumo-server runs:
// two matches in one process play a match to one result; each wait ends its
// state; the local winner; the AI fallback; rematches; late, repeated and
// missing answers; the shutdown step.

#include "PvpModeFixture.h"

#include "support/LogCapture.h"

namespace pvp_test {
namespace {

using Battle::PvP::BattleResult;
using Battle::PvP::PlayerSync;

// The commas of a bare braced list would split the arguments of a gtest macro. Inside the
// parentheses of this call they don't.
std::vector<State> Sequence(std::initializer_list<State> states) { return states; }

// The states as Side::Record collects them: once after Start and once a frame, a repeat of the
// last one skipped. A state entered and left within one frame would not appear, so this list also
// says that each of these lasts to the end of a frame. QUIT is not in it, since a match reaches it
// only when told to quit.
const std::vector<State> kWholeMatch = {State::JOIN_REQUEST, State::QUEUE_WAITING,       State::ROOM_ENTER,
                                        State::ROOM_WAIT_FOR_START, State::PLAY,         State::WAIT_RESULT,
                                        State::RESULT};

class PvpMatchTest : public PvpModeTest {
protected:
    // A and B enter the queue a few frames apart and play until both PLAY.
    void PairAndStart(Side& a, Side& b) {
        // The order matters: the player who enters the queue first becomes the owner of the room,
        // and tests rely on that being A.
        Start(a);
        Frames(10);
        Start(b);
        ASSERT_TRUE(RunUntil([&] { return a.state() == State::PLAY && b.state() == State::PLAY; }))
            << "A " << PvpMode::StateName(a.state()) << ", B " << PvpMode::StateName(b.state());
    }

    // Side `s` plays the greedy game of its room's deal, its ids absolute
    // from `lowest`, one action a frame; its snapshot follows.
    backend_test::Played PlayGreedily(Side& s, int32_t lowest) {
        // Stage, difficulty and seed fix the deal, so the greedy game played here is one that both
        // devices can lay out alike.
        const auto& room = s.mode->info->pvpSync.roomData;
        backend_test::Played played = backend_test::PlayGreedy(room.stage, room.difficult, room.seed);
        // Set before the first action is sent, because the match needs it to turn the absolute ids
        // back into ids counted from 1.
        s.player->playing.LowestCardID = lowest;
        int run = 0;
        for (const auto& a : played.actions) {
            AiCardActionInfo action;
            action.type = a["type"];
            action.cardNum = a["cardNum"];
            // Only type 2 carries a card id. With lowest at 53, the deal's id 4 becomes 4 + 53 - 1
            // = 56 on this device, and the other side must still receive 4.
            action.cardID = action.type == 2 ? a["cardID"].get<int32_t>() + lowest - 1 : 0;
            // Counts type 2 actions in a row; another type sets it back to 0.
            run = action.type == 2 ? run + 1 : 0;
            // Each further play of a run is worth 10 more, up to 50: six in a row give 10 + 20 +
            // 30 + 40 + 50 + 50 = 200.
            if (action.type == 2) s.player->playing.score += std::min(run * 10, 50);
            s.mode->PvpSyncToServer(action);
            Frames(1);
        }
        // Done after the last action, so the board count is what the greedy game ended with when
        // the test goes on to end the match.
        s.player->SetCardsLeft(played.remainCard);
        return played;
    }
};

TEST_F(PvpMatchTest, TwoPlayersFindEachOtherPlayOneDealAndAgreeOnTheResult) {
    // Must come before Start. With no functions registered the queue request fails and the match
    // turns into a game against an AI.
    Serve();
    Side& a = Add("pA", "Ann");
    Side& b = Add("pB", "Bo");
    PairAndStart(a, b);

    // One room, one deal, each the other's opponent; a game against a person on both.
    const auto& roomA = a.mode->info->pvpSync.roomData;
    const auto& roomB = b.mode->info->pvpSync.roomData;
    EXPECT_EQ(a.mode->info->muid, b.mode->info->muid);
    // A entered the queue ten frames earlier.
    EXPECT_TRUE(a.mode->IsRoomOwner());
    EXPECT_FALSE(b.mode->IsRoomOwner());
    EXPECT_EQ(roomA.stage, roomB.stage);
    EXPECT_EQ(roomA.seed, roomB.seed);
    EXPECT_EQ(roomA.difficult, roomB.difficult);
    EXPECT_EQ(roomA.otherData.uid, "pB");
    EXPECT_EQ(roomA.otherData.name, "Bo");
    EXPECT_EQ(roomB.otherData.uid, "pA");
    EXPECT_FALSE(a.mode->info->isVersusAI);
    // Comes from the undo value that TestPlayer puts in its config.
    EXPECT_EQ(a.mode->info->undoPrice, 100);
    EXPECT_EQ(a.heard, std::vector<MatchResultCode>{MatchResultCode::MATCH_SUCCESS});
    EXPECT_EQ(b.heard, std::vector<MatchResultCode>{MatchResultCode::MATCH_SUCCESS});
    EXPECT_FALSE(a.overlay.shown);
    EXPECT_EQ(a.overlay.shows, 1);

    // A plays with its deal's ids counted from 53; B replays them as sent (from 1).
    const backend_test::Played played = PlayGreedily(a, 53);
    // Guards the comparison below, which would prove little on an empty or one-card game.
    ASSERT_GT(played.plays, 1);
    // otherActions holds nothing until the first part of the stream arrives, so it is tested
    // before its size is read.
    ASSERT_TRUE(RunUntil([&] {
        const auto& other = b.mode->info->pvpSync.otherActions;
        return other && other->actions.size() == played.actions.size();
    }));
    const auto& replayed = b.mode->info->pvpSync.otherActions->actions;
    for (size_t i = 0; i < replayed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replayed[i].type, played.actions[i]["type"]);
        // The other types have no card id worth comparing, as they are sent with 0.
        if (replayed[i].type == 2) {
            EXPECT_EQ(replayed[i].cardID, played.actions[i]["cardID"]);
        }
    }
    EXPECT_EQ(b.mode->info->pvpSync.otherActions->score, a.player->playing.score);

    // A's clock runs out; B hears "gameover" and reports too; both see the room's winner.
    a.player->playing.pvpRemainSec = 0;
    // A ends the game itself, so it gets no OnRecvGameOver; B gets one from the room. B made no
    // move and keeps 28 cards and a score of 0, so A wins whether or not it cleared its board.
    a.mode->OnGameOverByTimeout();
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::RESULT && b.state() == State::RESULT; }));
    const json room = Room(a.mode->info->muid);
    EXPECT_EQ(room["state"], "result");
    EXPECT_EQ(room["winner"]["uid"], "pA");
    EXPECT_EQ(room["players"]["pA"]["result"]["remainCard"], played.remainCard);  // from A's own stream
    // These references into the match records still hold, because a record is replaced only when a
    // new match starts.
    EXPECT_EQ(roomA.winner.uid, "pA");
    EXPECT_EQ(roomB.winner.uid, "pA");

    a.mode->QuitPvp();
    b.mode->QuitPvp();
    // Gives the exit calls time to reach the server, and Record a frame in which to note QUIT.
    Frames(5);
    std::vector<State> whole = kWholeMatch;
    whole.push_back(State::QUIT);
    EXPECT_EQ(a.seen, whole);
    EXPECT_EQ(b.seen, whole);
    EXPECT_EQ(a.game.calls, (std::vector<std::string>{"PlayPVP", "PvpFinish"}));
    EXPECT_EQ(b.game.calls, (std::vector<std::string>{"PlayPVP", "OnRecvGameOver", "PvpFinish"}));
    EXPECT_EQ(Room(a.mode->info->muid)["players"]["pA"]["state"], "exit");
    EXPECT_EQ(server->calls["pvp-callExitMatchQueue"], 2);  // leaving the queue, matched or not
}

// Late answers (2 s each) and calls run twice (the caller hearing the second)
// still end in one game and one result both sides agree on.
TEST_F(PvpMatchTest, LateAndRepeatedAnswersStillEndInOneAgreedResult) {
    struct Case {
        const char* name;
        double delay;
        bool duplicate;
    };
    for (const Case& c : {Case{"answers 2 s late", 2, false}, Case{"every call run twice", 0, true},
                          Case{"both", 2, true}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new engine. The old one goes first, since its matches still use
        // the links and hooks inside the sides that are cleared two lines below.
        TearDown();
        engine = std::make_unique<platform::Engine>();
        sides.clear();
        FaultyServer& faulty = Serve();
        // The wire delays only the answer. The function itself has already run, so the database
        // can change up to 2 s before the caller hears of it.
        faulty.delaySeconds = c.delay;
        // The first run's answer is dropped and the caller gets the second's, so the functions
        // must give a usable answer to a repeated call.
        faulty.duplicate = c.duplicate;
        // The database is kept from case to case, so each needs its own ids: a_2, then a_d0, then
        // a_d2. A reused id would meet the entries and rooms of an earlier case.
        Side& a = Add(std::string("a_") + (c.duplicate ? "d" : "") + std::to_string(int(c.delay)), "Ann");
        Side& b = Add(std::string("b_") + (c.duplicate ? "d" : "") + std::to_string(int(c.delay)), "Bo");
        PairAndStart(a, b);
        // Only B plays, so B has to be the winner on both sides. With lowest at 1 the ids go out
        // unchanged.
        PlayGreedily(b, 1);
        Frames(10);
        b.mode->OnGameOverByTimeout();
        ASSERT_TRUE(RunUntil([&] { return a.state() == State::RESULT && b.state() == State::RESULT; }));
        EXPECT_EQ(a.mode->info->pvpSync.roomData.winner.uid, b.player->uid);
        EXPECT_EQ(b.mode->info->pvpSync.roomData.winner.uid, b.player->uid);
        // Lateness and repeats must not add, drop or reorder a state, so the expected list is the
        // one of an undisturbed match.
        EXPECT_EQ(a.seen, kWholeMatch);
        EXPECT_EQ(b.seen, kWholeMatch);
        EXPECT_EQ(a.game.calls.front(), "PlayPVP");
        EXPECT_EQ(a.game.calls.size(), 3u);  // one start, the room's gameover, one finish
    }
}

// ---- waits

struct WaitCase {
    const char* name;
    State waiting;        // the state whose wait runs out
    float seconds;        // from entering it
    State after;          // where its expiry leads
};

class PvpWaitTest : public PvpModeTest {
protected:
    // Seconds from entering `waiting` until the state leaves it.
    float TimeIn(Side& s, State waiting) {
        // Waits up to 30 s for the state to be entered. The -1 for a state that never came fails
        // the caller's check of the time.
        if (!RunUntil([&] { return s.state() == waiting; })) return -1;
        // The limit of 40 s lies well above the longest wait in the table, 15 s, so an overlong
        // wait is measured and not cut off.
        return SecondsUntil([&] { return s.state() != waiting; }, 40);
    }
};

TEST_F(PvpWaitTest, EachWaitIsArmedOnEnteringItsStateAndEndsIt) {
    LogCapture log;
    // The switch below picks its script by the row's position, counted from 1. A row added,
    // removed or moved needs the same change in the case labels and in the tests of n.
    const WaitCase cases[] = {
        {"queue request never answered", State::JOIN_REQUEST, 5, State::FALLBACK_AI},
        {"nobody to pair: the widened request at 2 s, the time-out at 4 s", State::QUEUE_WAITING, 4,
         State::FALLBACK_AI},
        {"the room node never shows", State::ROOM_ENTER, 15, State::FALLBACK_AI},
        {"the owner never sets the room up", State::ROOM_ENTER, 15, State::FALLBACK_AI},
        {"the opponent never reports ready", State::ROOM_WAIT_FOR_START, 10, State::FALLBACK_AI},
        {"the room's result never comes", State::WAIT_RESULT, 5, State::RESULT},
        {"the widened request names a room the queue entry never shows", State::QUEUE_WAITING, 4,
         State::FALLBACK_AI},
        {"the ready report never answered", State::ROOM_WAIT_FOR_START, 10, State::FALLBACK_AI},
        {"the result report never answered", State::WAIT_RESULT, 5, State::RESULT},
        // 1: the server holds a result already (a repeat) and judges the room itself.
        {"the result report answered 1 waits for the room", State::WAIT_RESULT, 5, State::RESULT},
    };
    int n = 0;
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's match while its links still stand; the database lives on.
        TearDown();
        engine = std::make_unique<platform::Engine>();
        sides.clear();
        backend::battle::PvpOptions options;
        options.resultGraceSeconds = 1000;  // the server never finishes the room by itself
        FaultyServer& faulty = Serve(options);
        // p1 and r1, p2 and r2 and so on: new ids per case, so that no queue entry or room of an
        // earlier one is found.
        const std::string uid = "p" + std::to_string(++n), other = "r" + std::to_string(n);
        cloud_test::Game rival(backend, other);  // a scripted opponent that stops at the case's step
        float took = -1;
        switch (n) {
            case 1: {
                // The server does run the request and makes the entry. Only the answer is lost, so
                // the match has to withdraw without knowing whether it was queued.
                faulty.silent.insert("pvp-callEnterMatchQueue");
                Side& s = Add(uid, "Ann");
                Start(s);
                took = TimeIn(s, c.waiting);
                Frames(5);
                // The entry made without our hearing of it is taken out again.
                EXPECT_TRUE(backend.database().Get("pvpqueue/" + uid).is_null());
                break;
            }
            case 2: {
                Side& s = Add(uid, "Ann");
                Start(s);
                took = TimeIn(s, c.waiting);
                // The widened request at 2 s is sent once, and it does not restart the wait: the
                // time-out still falls 4 s after the state was entered.
                EXPECT_EQ(faulty.calls["pvp-callSetMatchAll"], 1);
                break;
            }
            case 3: {
                Side& s = Add(uid, "Ann");
                Start(s);
                ASSERT_TRUE(RunUntil([&] { return s.state() == State::QUEUE_WAITING; }));
                // Written straight into the queue entry, as if the server had paired us. The match
                // moves on to ROOM_ENTER and waits there for a node that doesn't exist.
                backend.database().Set("pvpqueue/" + uid + "/muid", "noroom");  // a room that was never made
                took = TimeIn(s, c.waiting);
                break;
            }
            case 4: {
                // The rival entered first, so it owns the room, and never sets it up.
                Call(rival, "pvp-callEnterMatchQueue", {{"uid", other}, {"username", "Rex"}, {"grade", 1}});
                Side& s = Add(uid, "Ann");
                Start(s);
                took = TimeIn(s, c.waiting);
                // Shows that the case took the path it is meant to test: as a guest, the match can
                // only wait for the owner's room data.
                EXPECT_FALSE(s.mode->IsRoomOwner());
                break;
            }
            case 7: {
                // This answer is given without running the function, so it names a room while the
                // queue entry stays without one. The match must go by the entry and let the 4 s
                // run out.
                faulty.answers["pvp-callSetMatchAll"] = {{"code", 0}, {"error", ""}, {"error_msg", ""}, {"muid", "far"}};
                Side& s = Add(uid, "Ann");
                Start(s);
                took = TimeIn(s, c.waiting);
                break;
            }
            case 5:
            case 6:
            case 8:
            case 9:
            case 10: {
                // The faults are set before the match starts, but each touches one call only, so
                // the steps before it go through as usual.
                if (n == 8) faulty.silent.insert("pvp-callSetPlayerReady");
                if (n == 9) faulty.silent.insert("pvp-callSetResult");
                if (n == 10) faulty.answers["pvp-callSetResult"] = {{"code", 1}, {"error", ""}, {"error_msg", ""}};
                Side& s = Add(uid, "Ann");
                Start(s);
                // Our player has to be in the queue before the rival. That makes it the owner, so
                // it sets the room up itself and the scripted rival need not.
                ASSERT_TRUE(RunUntil([&] { return s.state() == State::QUEUE_WAITING; }));
                const json entered =
                    Call(rival, "pvp-callEnterMatchQueue", {{"uid", other}, {"username", "Rex"}, {"grade", 1}});
                // A refused call has no muid and yields an empty string, which the next line turns
                // into a failure.
                const std::string muid = entered.value("muid", "");
                ASSERT_FALSE(muid.empty());
                // Both cases end at the ready step, and the rival stays silent in each. In 8 our
                // own report goes unanswered as well, which must not lengthen the 10 s.
                if (n == 5 || n == 8) {
                    took = TimeIn(s, c.waiting);
                    break;
                }
                ASSERT_TRUE(RunUntil([&] { return s.state() == State::ROOM_WAIT_FOR_START; }));
                // The rival's last act. It reports no result later, so with the long grace time
                // the room stays without a winner and our side has to decide alone.
                Call(rival, "pvp-callSetPlayerReady", {{"uid", other}, {"muid", muid}, {"name", "Rex"}, {"grade", 1}});
                ASSERT_TRUE(RunUntil([&] { return s.state() == State::PLAY; }));
                // The figures are set in the snapshot and in our own stream record, since the
                // local winner reads the latter. 505 is chosen because 80 % of it is a whole
                // number, 404.
                s.player->playing.score = 505;
                s.player->SetCardsLeft(0);
                s.mode->info->pvpSync.myActions.score = 505;
                s.mode->info->pvpSync.myActions.remainCard = 0;
                s.mode->OnGameClearByPlayer();
                took = TimeIn(s, c.waiting);
                // The rival never wrote a stream: a win, its score 80 % of ours.
                EXPECT_EQ(s.mode->info->pvpSync.roomData.winner.uid, uid);
                EXPECT_EQ(s.player->playing.pvpOtherScore, 404);
                EXPECT_EQ(s.game.calls.back(), "PvpFinish");
                break;
            }
        }
        ASSERT_EQ(sides.size(), 1u);
        Side& s = *sides.front();
        // A tenth of a second is six frames, room for the steps between an expiry and the frame
        // that shows it. A -1 from TimeIn fails here.
        EXPECT_NEAR(took, c.seconds, 0.1f);
        EXPECT_EQ(s.state(), c.after);
        if (c.after == State::FALLBACK_AI) {
            // Silently a game against an AI, the request answered once.
            EXPECT_TRUE(s.mode->info->isVersusAI);
            EXPECT_EQ(s.game.calls, std::vector<std::string>{"PlayPVP"});
            EXPECT_EQ(s.heard, std::vector<MatchResultCode>{MatchResultCode::MATCH_SUCCESS});
            EXPECT_FALSE(s.overlay.shown);
        }
        // Nothing the server says later moves it on.
        Seconds(20);
        EXPECT_EQ(s.state(), c.after);
        EXPECT_EQ(s.heard, std::vector<MatchResultCode>{MatchResultCode::MATCH_SUCCESS});
    }
}

// ---- the local winner

TEST_F(PvpModeTest, TheOutcomeAgainstAPersonIsClearedThenSecondsThenScore) {
    struct Case {
        const char* name;
        int mineCards, theirCards;
        float mineSec, theirSec;
        int mineScore, theirScore;
        BattleResult outcome;
    };
    // A board is cleared when its remainCard is 0. Seconds count only when both are cleared: 20 s
    // with 10 points beats 10 s with 900. If neither is cleared they are ignored, so 30 s with 200
    // points loses to 0 s with 300.
    const Case cases[] = {
        {"only I cleared", 0, 3, 5, 30, 10, 900, BattleResult::WIN},
        {"only they cleared", 2, 0, 30, 5, 900, 10, BattleResult::LOSE},
        {"both cleared, more seconds left", 0, 0, 20, 10, 10, 900, BattleResult::WIN},
        {"both cleared, fewer seconds left", 0, 0, 10, 20, 900, 10, BattleResult::LOSE},
        {"both cleared, equal seconds, higher score", 0, 0, 10, 10, 300, 200, BattleResult::WIN},
        {"both cleared, all equal", 0, 0, 10, 10, 300, 300, BattleResult::DRAW},
        {"neither cleared, higher score", 4, 1, 0, 0, 300, 200, BattleResult::WIN},
        {"neither cleared, lower score (seconds do not count)", 1, 4, 30, 0, 200, 300, BattleResult::LOSE},
        {"neither cleared, equal score", 4, 1, 0, 0, 300, 300, BattleResult::DRAW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerSync mine, theirs;
        mine.remainCard = c.mineCards;
        mine.remainSec = c.mineSec;
        mine.score = c.mineScore;
        theirs.remainCard = c.theirCards;
        theirs.remainSec = c.theirSec;
        theirs.score = c.theirScore;
        EXPECT_EQ(PvpMode::OutcomeVersusPerson(mine, theirs), c.outcome);
    }
}

TEST_F(PvpModeTest, TheOutcomeAgainstTheAIIsClearedThenScore) {
    struct Case {
        const char* name;
        bool playerCleared, aiCleared;
        int score, aiScore;
        BattleResult outcome;
    };
    // Against the AI there is no comparison of seconds. If both cleared, the score decides at
    // once, 500 against 400, just as it does when neither did.
    const Case cases[] = {
        {"only the player cleared, lower score", true, false, 10, 900, BattleResult::WIN},
        {"only the AI cleared, higher score", false, true, 900, 10, BattleResult::LOSE},
        {"both cleared, higher score", true, true, 500, 400, BattleResult::WIN},
        {"neither cleared, lower score", false, false, 400, 500, BattleResult::LOSE},
        {"neither cleared, equal score", false, false, 400, 400, BattleResult::DRAW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PvpMode::OutcomeVersusAI(c.playerCleared, c.aiCleared, c.score, c.aiScore), c.outcome);
    }
}

// The opponent's stream is its device's word: the local winner takes its
// cards left and score from this device's replay, its seconds within the clock.
TEST_F(PvpModeTest, TheLocalWinnerTrustsOurReplayOfTheOpponentNotItsWrittenFigures) {
    struct Case {
        const char* name;
        bool stream;           // the opponent wrote a stream
        int writtenCards, writtenScore;
        float writtenSec;
        int replayCards;       // the opponent board as we replayed it (-1: no board)
        int replayScore;       // pvpOtherScore as our replay counted it
        int tailScore;         // what the replay's unshown tail adds when the count is asked
        int mineCards, mineScore;
        float mineSec;
        const char* winner;
        int otherScoreShown;
        float winnerSec;
    };
    // Second row: the stream claims 0 cards and 9999 points, but our replay holds 6 cards and 120,
    // so nobody cleared and 200 beats 120. Third row: the claimed 500 s are cut to 60, still more
    // than our 30. Fourth row: without a board the written 0 cards count as a clear, yet the score
    // shown is the replayed 50.
    const Case cases[] = {
        {"no stream: a win, their score 80 % of ours", false, 0, 0, 0, -1, 0, 0, 3, 505, 0, "me", 404, 0},
        {"claims a clear our replay does not show", true, 0, 9999, 60, 6, 120, 0, 3, 200, 0, "me", 120, 0},
        {"claims more seconds than the clock holds", true, 0, 100, 500, 0, 100, 0, 0, 100, 30, "them", 100, 60},
        {"no board: their written cards, in range", true, 0, 9999, 10, -1, 50, 0, 2, 400, 0, "them", 50, 10},
        {"an equal replay is a draw", true, 5, 0, 0, 5, 300, 0, 5, 300, 0, "draw", 300, 0},
        {"the tail replayed on asking counts", true, 5, 0, 0, 4, 100, 50, 5, 140, 0, "them", 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Side& s = Add("me", "Ann");
        // No match is started here, so the record it would have made is put in by hand.
        s.mode->info = std::make_shared<Battle::PvP::Info>();
        auto& sync = s.mode->info->pvpSync;
        sync.roomData.otherData.uid = "them";
        sync.myActions.remainCard = c.mineCards;
        sync.myActions.score = c.mineScore;
        sync.myActions.remainSec = c.mineSec;
        // Without a stream otherActions stays empty, and that, not a record full of zeros, is what
        // makes it a win for us.
        if (c.stream) {
            PlayerSync theirs;
            theirs.remainCard = c.writtenCards;
            theirs.score = c.writtenScore;
            theirs.remainSec = c.writtenSec;
            sync.otherActions = theirs;
        }
        s.game.opponentCards = c.replayCards;
        // The tail is added when the game is asked for the card count, so the count must be asked
        // before the score is read, and once only. In the last row 100 + 50 = 150 beats 140;
        // reading the score first would give us the win, and asking twice would show 200.
        s.game.catchUpScore = c.tailScore;
        s.player->playing.pvpOtherScore = c.replayScore;
        s.mode->SelectWinnerByLocalData();
        EXPECT_EQ(sync.roomData.winner.uid, c.winner);
        EXPECT_EQ(s.player->playing.pvpOtherScore, c.otherScoreShown);
        // The test sets our score only in myActions, so this shows that it is copied into the
        // snapshot.
        EXPECT_EQ(s.player->playing.score, c.mineScore);
        // A draw has no winner whose seconds could be shown.
        if (std::string(c.winner) != "draw") {
            EXPECT_FLOAT_EQ(s.player->playing.pvpWinnerRemainSec, c.winnerSec);
        }
        EXPECT_EQ(s.state(), State::RESULT);
        EXPECT_EQ(s.game.calls, std::vector<std::string>{"PvpFinish"});
    }
}

// ---- the AI fallback

TEST_F(PvpModeTest, AFailedRequestFallsBackToAnAIWhoseDifficultyFollowsTheStreak) {
    struct Case {
        int grade, streak, aiDifficulty;
    };
    // Two wins in a row or more raise the grade by one (2 becomes 3, 4 becomes 5), and two losses
    // or more lower it by one (3 becomes 2). A streak of 1 or -1 changes nothing, and the result
    // stays at 1 or above: grade 1 after five losses is still 1.
    const Case cases[] = {{2, 1, 2}, {2, 2, 3}, {4, 3, 5}, {2, -1, 2}, {3, -2, 2}, {1, -5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grade) + " " + std::to_string(c.streak));
        Side& s = Add("lonely", "Ann");  // no functions registered: the request fails
        s.player->grade = c.grade;
        s.game.winState = c.streak;
        Start(s);
        Frames(3);
        ASSERT_EQ(s.state(), State::FALLBACK_AI);
        const auto& info = *s.mode->info;
        EXPECT_TRUE(info.isVersusAI);
        EXPECT_EQ(info.aiDifficulty, c.aiDifficulty);
        EXPECT_EQ(info.aiGrade, 1);  // the season's first day
        EXPECT_EQ(info.pvpSync.roomData.grade, c.grade);
        EXPECT_GT(info.pvpSync.roomData.stage, 0);
        // The player's config gives grade g the range g to g + 1, so grade 2 draws 2 or 3. The
        // streak moves the AI's difficulty, not the room's.
        EXPECT_GE(info.pvpSync.roomData.difficult, c.grade);
        EXPECT_LE(info.pvpSync.roomData.difficult, c.grade + 1);
        EXPECT_EQ(info.pvpSync.roomData.otherData.uid, info.aiUID);
        EXPECT_EQ(info.pvpSync.roomData.otherData.name, info.aiUID);
        EXPECT_EQ(info.pvpSync.roomData.otherData.grade, info.aiGrade);
        EXPECT_EQ(info.undoPrice, 100);
        EXPECT_EQ(s.heard, std::vector<MatchResultCode>{MatchResultCode::MATCH_SUCCESS});
        // The queue was not entered, so QUEUE_WAITING must not appear between the two.
        EXPECT_EQ(s.seen, Sequence({State::JOIN_REQUEST, State::FALLBACK_AI}));
    }
}

TEST_F(PvpModeTest, TheAIGradeGrowsWithTheDayOfTheSeason) {
    Side& s = Add("p", "Ann");
    struct Case {
        int day;
        bool dev;
        std::set<int> grades;
    };
    // Day 0 counts as the first day, grade 2 opens on day 2 and grade 3 on day 4. Dev mode opens
    // all three on the first day.
    const Case cases[] = {{1, false, {1}}, {0, false, {1}}, {2, false, {1, 2}}, {3, false, {1, 2}},
                          {4, false, {1, 2, 3}}, {30, false, {1, 2, 3}}, {1, true, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + (c.dev ? " dev" : ""));
        s.player->devMode = c.dev;
        std::map<int, int> count;
        // With 2000 draws a share of 40 % varies by about 22 around 800. The margins below are
        // more than five times that spread, so chance alone hardly ever fails them.
        for (int i = 0; i < 2000; ++i) ++count[s.mode->GetPvpAIGrade(c.day)];
        std::set<int> seen;
        for (const auto& [grade, n] : count) seen.insert(grade);
        EXPECT_EQ(seen, c.grades);
        if (!c.dev && c.day >= 4) {
            // The remaining half goes to grade 3, about 1000 draws.
            EXPECT_NEAR(count[1], 800, 120);  // 40 %
            EXPECT_NEAR(count[2], 200, 80);   // 10 %
        } else if (!c.dev && c.day >= 2) {
            EXPECT_NEAR(count[2], 600, 110);  // 30 %
        }
    }
}

TEST_F(PvpModeTest, TheRoomDifficultyIsDrawnFromTheGradesRow) {
    Side& s = Add("p", "Ann");
    // A row is the grade, then the lowest and highest difficulty, both included: {1, 2, 4} can
    // give 2, 3 and 4, and {2, 5, 5} only 5.
    s.player->config.stageDifficult = {{1, 2, 4}, {2, 5, 5}};
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) seen.insert(s.mode->GetPvpDifficulty(1));
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(s.mode->GetPvpDifficulty(2), 5);
    EXPECT_EQ(s.mode->GetPvpDifficulty(3), 1);  // no row
}

// ---- rematches

TEST_F(PvpModeTest, SixRematchesInARowWithOneOpponentAndNoMore) {
    Side& s = Add("p", "Ann");
    EXPECT_FALSE(s.mode->IsRematchableUser());  // no room data
    s.mode->info = std::make_shared<Battle::PvP::Info>();
    s.mode->info->pvpSync.roomData.otherData.uid = "q";
    // The question comes before the count is raised, so the sixth round still gets a yes with 5 on
    // the counter, and the 6 it leaves behind gives the no after the loop.
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(s.mode->IsRematchableUser());
        s.mode->AddRematchCount();
    }
    EXPECT_FALSE(s.mode->IsRematchableUser());
    s.mode->info->pvpSync.roomData.otherData.uid = "r";  // a new opponent
    EXPECT_TRUE(s.mode->IsRematchableUser());
    // The count belongs to the opponent last counted. Another uid starts it again at 1 instead of
    // adding to the 6.
    s.mode->AddRematchCount();
    EXPECT_EQ(s.mode->prevRematchCount, 1);
    // Only one opponent is remembered, so q may be asked again once r has been counted.
    s.mode->info->pvpSync.roomData.otherData.uid = "q";
    EXPECT_TRUE(s.mode->IsRematchableUser());
    s.mode->ClearRematchCount();
    EXPECT_TRUE(s.mode->prevRematchOtherUID.empty());
    EXPECT_EQ(s.mode->prevRematchCount, 0);
}

TEST_F(PvpMatchTest, AnAgreedRematchPlaysANewRoomWithTheSameOpponent) {
    Serve();
    Side& a = Add("pA", "Ann");
    Side& b = Add("pB", "Bo");
    // Outside RESULT a rematch request does nothing at all.
    bool called = false;
    // Not even the callback runs, which is checked further down, after the match has been played.
    a.mode->RequestRematchReq([&](auto) { called = true; });
    PairAndStart(a, b);
    a.mode->OnGameOverByTimeout();
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::RESULT && b.state() == State::RESULT; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(server->calls["pvp-callRematchReq"], 0);

    std::vector<std::string> heardA, heardB;
    a.mode->NotifyRematchChange.Add([&](const auto& r) { heardA.push_back(r.state); });
    b.mode->NotifyRematchChange.Add([&](const auto& r) { heardB.push_back(r.state); });
    std::optional<FirebaseFuncResult> answerA, answerB;
    // The first request only opens the negotiation; the opponent's own request is what accepts it.
    // A hears of both through the room data, its own "req" included.
    a.mode->RequestRematchReq([&](auto r) { answerA = r; });
    ASSERT_TRUE(RunUntil([&] { return !heardB.empty(); }));
    EXPECT_EQ(heardB, std::vector<std::string>{"req"});
    EXPECT_EQ(b.mode->info->pvpSync.roomData.rematch.uid, "pA");
    b.mode->RequestRematchReq([&](auto r) { answerB = r; });
    ASSERT_TRUE(RunUntil([&] { return heardA.size() == 2 && heardB.size() == 2 && answerA && answerB; }));
    EXPECT_EQ(heardA, (std::vector<std::string>{"req", "success"}));
    EXPECT_EQ(answerA->code, 0);
    const std::string oldRoom = a.mode->info->muid;
    // The old room's rematch record carries the id of the new one. It is copied because
    // PrepareRematch replaces the match record.
    const std::string newRoom = a.mode->info->pvpSync.roomData.rematch.muid;
    ASSERT_FALSE(newRoom.empty());

    // Holding on to the old record keeps its address in use, so the later check for a different
    // pointer can't be met by a new record at the same place.
    auto oldInfo = a.mode->info;
    a.mode->AddRematchCount();
    b.mode->AddRematchCount();
    a.mode->PrepareRematch(newRoom, [&](MatchResultCode code) { a.heard.push_back(code); });
    b.mode->PrepareRematch(newRoom, [&](MatchResultCode code) { b.heard.push_back(code); });
    EXPECT_EQ(a.game.startType, 3);
    EXPECT_TRUE(a.overlay.shown);
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::PLAY && b.state() == State::PLAY; }));
    EXPECT_NE(a.mode->info, oldInfo);  // a fresh match record
    EXPECT_EQ(a.mode->info->muid, newRoom);
    EXPECT_EQ(a.mode->info->pvpSync.roomData.otherData.uid, "pB");
    // The count lives in the mode, not in the match record, and so survives the change to a new
    // one.
    EXPECT_EQ(a.mode->prevRematchCount, 1);
    EXPECT_EQ(Room(oldRoom)["players"]["pA"]["state"], "exit");  // the old room was left
    EXPECT_EQ(a.game.calls, (std::vector<std::string>{"PlayPVP", "PvpFinish", "PlayPVP"}));
    // One success for the first match and one for the rematch.
    EXPECT_EQ(a.heard.size(), 2u);

    // A closed negotiation answers -1 at once and sends nothing.
    b.mode->OnGameOverByTimeout();
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::RESULT && b.state() == State::RESULT; }));
    // Leaving the room after the result closes the negotiation for the one who stays.
    b.mode->QuitPvp();
    ASSERT_TRUE(RunUntil([&] { return a.mode->info->pvpSync.roomData.rematch.state == "close"; }));
    const int sent = server->calls["pvp-callRematchReq"];
    std::optional<FirebaseFuncResult> closed;
    a.mode->RequestRematchReq([&](auto r) { closed = r; });
    // No frame has run since the request, so the answer must have come during the call itself.
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, -1);
    EXPECT_EQ(server->calls["pvp-callRematchReq"], sent);
}

// ---- the opponent's stream

TEST_F(PvpMatchTest, AStreamThatRewritesItsPastIsRefusedAndEachActionShownOnce) {
    LogCapture log;
    Serve();
    Side& a = Add("pA", "Ann");
    Side& b = Add("pB", "Bo");
    PairAndStart(a, b);
    // A's stream is written straight into the database, past A's own match, so that it can hold
    // what an honest device would not send.
    const std::string stream = "pvpmatch/" + a.mode->info->muid + "/playersAction/pA";
    auto write = [&](std::vector<int> ids) {
        json actions = json::array();
        for (int id : ids) actions.push_back({{"type", 2}, {"cardNum", 1}, {"cardID", id}, {"idleSec", 0.0}});
        backend.database().Set(stream, {{"score", 10}, {"remainSec", 50.0}, {"remainCard", 20}, {"actions", actions}});
        Frames(3);
    };
    auto ids = [&] {
        std::vector<int> out;
        for (const auto& action : b.mode->info->pvpSync.otherActions->actions) out.push_back(action.cardID);
        return out;
    };
    // The rule for B is that a new value must begin with the actions already taken over; what
    // follows them is appended. The same value again therefore adds nothing, and a shorter one
    // takes nothing back.
    write({4, 9});
    write({4, 9});  // the same value again
    EXPECT_EQ(ids(), (std::vector<int>{4, 9}));
    write({4});  // an older value arriving late
    EXPECT_EQ(ids(), (std::vector<int>{4, 9}));
    // The first id is now 5 where 4 was taken over, so the whole value is refused, the new 12
    // included.
    write({5, 9, 12});  // an earlier action changed
    EXPECT_EQ(ids(), (std::vector<int>{4, 9}));
    EXPECT_TRUE(log.HasError("changed its earlier actions"));
    // Begins with 4, 9 again, so 12 is taken over. The refusal before it did not close the stream.
    write({4, 9, 12});
    EXPECT_EQ(ids(), (std::vector<int>{4, 9, 12}));
}

// ---- leaving

TEST_F(PvpMatchTest, TheMatchLeavesItsQueueOrRoomWhenItsSceneGoes) {
    Serve();
    {
        Side& s = Add("pQ", "Ann");
        Start(s);
        ASSERT_TRUE(RunUntil([&] { return s.state() == State::QUEUE_WAITING; }));
        ASSERT_TRUE(backend.database().Get("pvpqueue/pQ").is_object());
        // The match is destroyed with its object, so it has to send its withdrawal while it goes.
        // s.mode must not be used after this.
        s.Leave(*engine);
        Frames(5);
        EXPECT_TRUE(backend.database().Get("pvpqueue/pQ").is_null());
    }
    Side& a = Add("pA", "Ann");
    Side& b = Add("pB", "Bo");
    PairAndStart(a, b);
    // Copied now, because the record goes with A's match.
    const std::string muid = a.mode->info->muid;
    a.Leave(*engine);
    Frames(5);
    EXPECT_EQ(Room(muid)["players"]["pA"]["state"], "exit");
    // The stayer wins the game its opponent left.
    b.mode->OnGameOverByTimeout();
    // Neither side has played a card, so cards and score would give no winner. B wins because A
    // left.
    ASSERT_TRUE(RunUntil([&] { return b.state() == State::RESULT; }));
    EXPECT_EQ(b.mode->info->pvpSync.roomData.winner.uid, "pB");
}

// However the opponent goes mid-game, by a quit (its scene goes and it leaves the room) or with
// its device (nothing more is heard of it, so the server leaves the room for it once it has
// been silent 15 s), it loses as a flight; the one left is told, wins, and is offered no rematch.
TEST_F(PvpMatchTest, AnOpponentGoneMidGameLosesAndTheOneLeftIsToldAndWins) {
    struct Case {
        const char* name;
        bool dies;
        float toldWithin;  // seconds
    };
    // One server serves both rounds, so the round number in the uids keeps the second one apart
    // from the first.
    Serve();
    int round = 0;
    for (const Case& c : {Case{"a quit", false, 1}, Case{"its device dies", true, 17}}) {
        SCOPED_TRACE(c.name);
        Side& a = Add("pA" + std::to_string(round), "Ann");
        Side& b = Add("pB" + std::to_string(round), "Bo");
        ++round;
        PairAndStart(a, b);
        // Both strings are copied, as the match owns the player and the record and takes them with
        // it.
        const std::string muid = a.mode->info->muid, gone = a.player->uid;
        Seconds(3);
        if (c.dies) a.Die(*engine);
        else a.Leave(*engine);
        // PlayPVP is the first call a game gets, so any other last entry means B has been told
        // something.
        const float told = SecondsUntil([&] { return !b.game.calls.empty() && b.game.calls.back() != "PlayPVP"; }, 20);
        // SecondsUntil gives -1 when its time runs out, and that would pass the upper limit alone.
        EXPECT_GE(told, 0);
        EXPECT_LE(told, c.toldWithin);
        ASSERT_TRUE(RunUntil([&] { return b.state() == State::RESULT; }, 10)) << PvpMode::StateName(b.state());
        EXPECT_EQ(b.game.calls, (std::vector<std::string>{"PlayPVP", "OnOpponentLeft", "OnRecvGameOver", "PvpFinish"}));
        EXPECT_EQ(b.mode->info->pvpSync.roomData.winner.uid, b.player->uid);
        EXPECT_TRUE(b.mode->info->opponentLeft);
        // With the opponent gone nobody could accept, so the offer is withdrawn on the device as
        // well as closed in the room.
        EXPECT_TRUE(b.mode->info->rematchDisabled);
        const json room = Room(muid);
        EXPECT_EQ(room["players"][gone]["state"], "exit");
        EXPECT_TRUE(room["players"][gone]["result"].value("fled", false));
        EXPECT_EQ(room["rematch"]["state"], "close");
        b.mode->QuitPvp();
        Frames(5);
    }
}

// A device in its room tells the server it is there only when it has sent nothing for 2 s:
// while its player moves, the growing stream says so.
TEST_F(PvpMatchTest, ADeviceBeatsOnlyWhenItHasSentNoActionFor2s) {
    Serve();
    Side& a = Add("pA", "Ann");
    Side& b = Add("pB", "Bo");
    PairAndStart(a, b);
    // Lets the traffic of the start settle before the count begins.
    Seconds(1);
    int before = server->calls["pvp-callHeartBeat"];
    Seconds(10);
    const int idle = server->calls["pvp-callHeartBeat"] - before;
    // One beat in 2 s makes 5 per device in 10 s, 10 for both; two either way allow for where the
    // counting starts and ends.
    EXPECT_GE(idle, 8) << "two devices idle for 10 s";
    EXPECT_LE(idle, 12);
    before = server->calls["pvp-callHeartBeat"];
    // Each device sends one action a second. That is within the 2 s, so its silence is broken
    // before a beat falls due.
    for (int i = 0; i < 10; ++i) {
        for (Side* side : {&a, &b}) {
            AiCardActionInfo draw;
            draw.type = 1;
            side->mode->PvpSyncToServer(draw);
        }
        Seconds(1);
    }
    EXPECT_EQ(server->calls["pvp-callHeartBeat"] - before, 0) << "a move a second from each";
    EXPECT_EQ(a.state(), State::PLAY);
    EXPECT_EQ(b.state(), State::PLAY);
}

TEST_F(PvpMatchTest, CancelOnTheOverlayQuitsAndAnAppQuitLeavesTheRoom) {
    Serve();
    Side& a = Add("pA", "Ann");
    EXPECT_EQ(a.state(), State::UNKNOWN);
    a.mode->OnAppQuit();  // nothing under way: nothing happens
    EXPECT_EQ(a.state(), State::UNKNOWN);
    Start(a);
    ASSERT_TRUE(RunUntil([&] { return a.state() == State::QUEUE_WAITING; }));
    // Goes through the callback the match gave the overlay when it was shown, and the state
    // changes within the call.
    a.overlay.PressCancel();
    EXPECT_EQ(a.state(), State::QUIT);
    // Longer than the 4 s of the queue wait and the 5 s of the request wait, so either would have
    // ended by now and started a game against an AI.
    Seconds(6);  // no wait of the queue outlives it
    EXPECT_EQ(a.state(), State::QUIT);
    EXPECT_TRUE(a.heard.empty());
    EXPECT_TRUE(a.game.calls.empty());

    // A cancel before the queue request answers still takes the entry out.
    server->delaySeconds = 1;
    // The same match can be started again after a quit.
    Start(a);
    // Ten frames are about 0.17 s, well inside the 1 s the answer takes, so the request is still
    // open when cancel is pressed.
    Frames(10);
    ASSERT_EQ(a.state(), State::JOIN_REQUEST);
    a.overlay.PressCancel();
    // Covers the late answer and the withdrawal after it. The answer must not bring the match back
    // from QUIT.
    Seconds(2);
    EXPECT_TRUE(backend.database().Get("pvpqueue/pA").is_null());
    EXPECT_EQ(a.state(), State::QUIT);
    server->delaySeconds = 0;

    Side& b = Add("pB", "Bo");
    PairAndStart(a, b);
    const std::string muid = a.mode->info->muid;
    a.mode->OnAppQuit();
    EXPECT_EQ(a.state(), State::APPLICATION_QUIT);
    Frames(5);
    EXPECT_EQ(Room(muid)["players"]["pA"]["state"], "exit");
    // A second quit finds the match already ended and leaves the state as it is.
    a.mode->OnAppQuit();
    EXPECT_EQ(a.state(), State::APPLICATION_QUIT);
}

}  // namespace
}  // namespace pvp_test
