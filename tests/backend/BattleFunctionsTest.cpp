#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "backend/battle/BattleFunctions.h"
#include "backend/battle/MatchQueue.h"
#include "backend/server/BattleLedger.h"
#include "backend/server/PgStore.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/cloud/GameRules.h"
#include "tests/backend/GreedyStream.h"
#include "tests/backend/ManualScheduler.h"
#include "tests/backend/ServerProcess.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using cloud_test::CloudTest;
using cloud_test::Game;
using nlohmann::json;

namespace {

// The battles `uid` has been counted, over all days.
int64_t BattlesOf(const platform::cloud::Database& database, const std::string& uid) {
    int64_t count = 0;
    for (const auto& [day, n] : backend::BattleDays(database, uid)) count += n;
    return count;
}

// Time that moves only when the test says, keeping the timers' shared room work.
class RecordingScheduler : public backend_test::ManualScheduler {
public:
    // A timer's work on a room: `stored` stands for what another server wrote meanwhile, which
    // the locked read brings in before the work runs.
    bool RunShared(const std::string& lock, const std::vector<std::string>& paths, std::function<void()> task) override {
        shared.emplace_back(lock, paths);
        if (!refuse.empty() && lock == refuse) return refuse.clear(), false;  // the room could not be locked
        if (stored) stored();
        task();
        return true;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> shared;
    std::function<void()> stored;
    std::string refuse;  // the lock refused once
};

class BattleFunctionsTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        backend_test::UseGameStageLists();
        backend::battle::RegisterPvp(backend.functions(), clock);
        backend::battle::RegisterPvpSilenceWatch(backend.functions(), clock);
        backend::battle::RegisterSurvival(backend.functions(), clock);
    }

    // The answer record, or {"refused": error name} when the call failed.
    json Call(Game& game, const std::string& name, json params) {
        std::optional<FunctionResult> result;
        game.functions.Call(name, std::move(params), [&](const FunctionResult& r) { result = r; });
        Frames(3);
        if (!result) return {{"refused", "no answer"}};
        if (result->error) return {{"refused", std::string(ErrorCodeName(result->error.code))}};
        return json::parse(result->data);
    }
    // A write through the game's client and its rules: the error's name, "" when taken.
    std::string Write(Game& game, const std::string& path, json value) {
        std::optional<Error> error;
        game.db.SetValue(path, std::move(value), [&](const Error& e) { error = e; });
        Frames(3);
        if (!error) return "no answer";
        return *error ? std::string(ErrorCodeName(error->code)) : std::string();
    }
    static json Stream(json actions) {
        return {{"score", 0}, {"remainSec", 60.0}, {"remainCard", 52}, {"actions", std::move(actions)}};
    }
    // The first `count` actions of the greedy game of the test's room (stage 3, seed 77, difficulty 2).
    static json FirstActions(size_t count) {
        const json all = backend_test::PlayGreedy(3, 2, 77).actions;
        json some = json::array();
        for (size_t i = 0; i < count && i < all.size(); ++i) some.push_back(all[i]);
        return some;
    }
    json Room(const std::string& muid) { return backend.database().Get("pvpmatch/" + muid + "/roomData"); }

    // A and B paired in a room whose deal is set, both ready: "play".
    std::string Playing(Game& a, Game& b, int seed = 77) {
        Call(a, "pvp-callEnterMatchQueue", {{"uid", "A"}, {"username", "Ann"}, {"grade", 2}});
        const std::string muid = Call(b, "pvp-callEnterMatchQueue", {{"uid", "B"}, {"username", "Bo"}, {"grade", 2}})["muid"];
        Call(a, "pvp-callSetRoomData", {{"uid", "A"}, {"muid", muid}, {"stage", 3}, {"seed", seed}, {"difficult", 2}});
        Call(a, "pvp-callSetPlayerReady", {{"uid", "A"}, {"muid", muid}, {"name", "Ann"}, {"grade", 2}});
        Call(b, "pvp-callSetPlayerReady", {{"uid", "B"}, {"muid", muid}, {"name", "Bo"}, {"grade", 2}});
        return muid;
    }

    RecordingScheduler clock;
};

TEST_F(BattleFunctionsTest, TwoPlayersOfOneGradeArePairedIntoARoomAndPlayToAResult) {
    Game a(backend, "A"), b(backend, "B"), c(backend, "C");
    EXPECT_EQ(Call(a, "pvp-callEnterMatchQueue", {{"uid", "A"}, {"username", "<b>Ann</b>\x01"}, {"grade", 2}})["muid"], "");
    EXPECT_EQ(Call(c, "pvp-callEnterMatchQueue", {{"uid", "C"}, {"username", "Cy"}, {"grade", 3}})["muid"], "");
    const json paired = Call(b, "pvp-callEnterMatchQueue", {{"uid", "B"}, {"username", "Bo"}, {"grade", 2}});
    EXPECT_EQ(paired["code"], 0);
    const std::string muid = paired["muid"];
    ASSERT_FALSE(muid.empty());
    EXPECT_EQ(backend.database().Get("pvpqueue/A/muid"), muid);
    EXPECT_EQ(backend.database().Get("pvpqueue/B/muid"), muid);
    EXPECT_TRUE(backend.database().Get("pvpqueue/C/muid").is_null());

    json room = Room(muid);
    EXPECT_EQ(room["owner"], "A");
    EXPECT_EQ(room["grade"], 2);
    EXPECT_EQ(room["init"], false);
    EXPECT_EQ(room["rematch"]["state"], "open");
    EXPECT_EQ(room["players"]["A"]["name"], "Ann");  // markup and control characters removed
    EXPECT_EQ(room["players"]["B"]["uid"], "B");

    // The owner sets the deal once; a repeat answers 0 and keeps the first values.
    EXPECT_EQ(Call(a, "pvp-callSetRoomData", {{"uid", "A"}, {"muid", muid}, {"stage", 3}, {"seed", 77}, {"difficult", 2}})["code"], 0);
    EXPECT_EQ(Call(a, "pvp-callSetRoomData", {{"uid", "A"}, {"muid", muid}, {"stage", 9}, {"seed", 1}, {"difficult", 1}})["code"], 0);
    room = Room(muid);
    EXPECT_EQ(room["init"], true);
    EXPECT_EQ(room["stage"], 3);
    EXPECT_EQ(room["seed"], 77);

    EXPECT_EQ(Call(a, "pvp-callSetPlayerReady", {{"uid", "A"}, {"muid", muid}, {"name", "Ann"}, {"grade", 2}})["code"], 0);
    EXPECT_EQ(Call(a, "pvp-callSetPlayerReady", {{"uid", "A"}, {"muid", muid}, {"name", "Ann"}, {"grade", 2}})["code"], 0);
    EXPECT_EQ(Room(muid)["state"], "open");
    EXPECT_EQ(Call(b, "pvp-callSetPlayerReady", {{"uid", "B"}, {"muid", muid}, {"name", "Bo"}, {"grade", 2}})["code"], 0);
    EXPECT_EQ(Room(muid)["state"], "play");

    clock.Advance(20);
    // A's whole greedy game and B's first few moves, each in its own stream.
    const auto aGame = backend_test::PlayGreedy(3, 2, 77);
    ASSERT_GT(aGame.plays, 2);
    EXPECT_EQ(Write(a, "pvpmatch/" + muid + "/playersAction/A", Stream(aGame.actions)), "");
    json bActions = json::array();
    for (const auto& action : aGame.actions) {
        bActions.push_back(action);
        if (action["type"] == 2) break;  // one card played
    }
    EXPECT_EQ(Write(b, "pvpmatch/" + muid + "/playersAction/B", Stream(bActions)), "");
    // Seconds left come from the server's clock (40 at most), the cards left from the
    // replay of the stream, the score at most what the stream earned.
    EXPECT_EQ(Call(a, "pvp-callSetResult", {{"uid", "A"}, {"muid", muid}, {"remainSec", 59.0}, {"remainCard", 0}, {"score", 900}})["code"], 0);
    EXPECT_EQ(Room(muid)["state"], "gameover");
    EXPECT_EQ(Call(a, "pvp-callSetResult", {{"uid", "A"}, {"muid", muid}, {"remainSec", 59.0}, {"remainCard", 0}, {"score", 9999}})["code"], 1);
    EXPECT_EQ(Call(b, "pvp-callSetResult", {{"uid", "B"}, {"muid", muid}, {"remainSec", 0.0}, {"remainCard", 0}, {"score", 1200}})["code"], 0);
    room = Room(muid);
    EXPECT_EQ(room["players"]["A"]["result"]["remainCard"], aGame.remainCard);
    EXPECT_EQ(room["players"]["B"]["result"]["score"], 450);  // one card's worth, not the 1200 claimed
    EXPECT_GT(room["players"]["B"]["result"]["remainCard"], aGame.remainCard);
    EXPECT_EQ(room["state"], "result");
    EXPECT_EQ(room["winner"]["uid"], "A");
    EXPECT_EQ(room["winner"]["remainSec"], 40.0);
    EXPECT_EQ(room["winner"]["score"], 900);

    // A rematch: requested, accepted, a new room with both players.
    EXPECT_EQ(Call(b, "pvp-callRematchReq", {{"uid", "B"}, {"muid", muid}})["code"], 0);
    EXPECT_EQ(Room(muid)["rematch"]["state"], "req");
    EXPECT_EQ(Room(muid)["rematch"]["uid"], "B");
    const json agreed = Call(a, "pvp-callRematchReq", {{"uid", "A"}, {"muid", muid}});
    room = Room(muid);
    EXPECT_EQ(room["rematch"]["state"], "success");
    EXPECT_EQ(room["rematch"]["muid"], agreed["muid"]);
    const json next = Room(agreed["muid"]);
    EXPECT_TRUE(next["players"].contains("A") && next["players"].contains("B"));
    EXPECT_EQ(next["init"], false);
}

// The winner from both results: the cards left first; with both boards cleared the seconds
// left, then the score. A player who reported and then left keeps the result reported.
TEST_F(BattleFunctionsTest, TheWinnerIsJudgedOnBothResults) {
    int seed = 0;  // a deal the hurried game clears
    for (int s = 1; s <= 3000 && seed == 0; ++s)
        if (backend_test::PlayGreedy(3, 2, s).remainCard == 0) seed = s;
    ASSERT_NE(seed, 0) << "no deal of stage 3 the hurried game clears";
    const json cleared = backend_test::PlayGreedy(3, 2, seed).actions;
    struct Case {
        const char* what;
        double secondsA, secondsB;
        int scoreA, scoreB;
        bool aLeavesAfterReporting;
        const char* winner;
    };
    const Case cases[] = {
        {"both cleared: more seconds left wins", 30, 10, 100, 900, false, "A"},
        {"both cleared: more seconds left wins, on either side", 10, 30, 900, 100, false, "B"},
        {"both cleared in equal seconds: the higher score", 20, 20, 500, 400, false, "A"},
        {"one who reported and then left keeps that result", 30, 10, 100, 900, true, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.database().Remove("pvpqueue");
        Game a(backend, "A"), b(backend, "B");
        const std::string muid = Playing(a, b, seed);
        ASSERT_EQ(Room(muid)["state"], "play");
        clock.Advance(20);  // 40 s left on the server's clock: every claim below stands
        ASSERT_EQ(Write(a, "pvpmatch/" + muid + "/playersAction/A", Stream(cleared)), "");
        ASSERT_EQ(Write(b, "pvpmatch/" + muid + "/playersAction/B", Stream(cleared)), "");
        EXPECT_EQ(Call(a, "pvp-callSetResult", {{"uid", "A"}, {"muid", muid}, {"remainSec", c.secondsA}, {"remainCard", 0}, {"score", c.scoreA}})["code"], 0);
        if (c.aLeavesAfterReporting) {
            ASSERT_EQ(Room(muid)["state"], "gameover");
            EXPECT_EQ(Call(a, "pvp-callExitRoom", {{"uid", "A"}, {"muid", muid}})["code"], 0);
        }
        EXPECT_EQ(Call(b, "pvp-callSetResult", {{"uid", "B"}, {"muid", muid}, {"remainSec", c.secondsB}, {"remainCard", 0}, {"score", c.scoreB}})["code"], 0);
        const json room = Room(muid);
        EXPECT_EQ(room["state"], "result");
        EXPECT_EQ(room["winner"]["uid"], c.winner);
    }
}

// A battle counts once, when its room starts: a PvP room going into play, a Survival seat in a
// room that starts. Queue entries, rooms never started and repeated starts add nothing.
TEST_F(BattleFunctionsTest, ABattleCountsOnlyWhenItsRoomStarts) {
    auto battles = [&](const std::string& uid) { return BattlesOf(backend.database(), uid); };
    Game a(backend, "A"), b(backend, "B"), c(backend, "C"), d(backend, "D");
    for (int i = 0; i < 20; ++i) {
        Call(a, "pvp-callEnterMatchQueue", {{"uid", "A"}, {"username", "Ann"}, {"grade", 2}});
        Call(a, "pvp-callExitMatchQueue", {{"uid", "A"}});
    }
    EXPECT_EQ(battles("A"), 0) << "twenty queue entries left again";
    const std::string muid = Playing(a, b);
    ASSERT_EQ(Room(muid)["state"], "play");
    Call(b, "pvp-callSetPlayerReady", {{"uid", "B"}, {"muid", muid}, {"name", "Bo"}, {"grade", 2}});
    EXPECT_EQ(battles("A"), 1);
    EXPECT_EQ(battles("B"), 1);

    // A rematch room counts when it starts, not when it is agreed.
    Call(a, "pvp-callSetResult", {{"uid", "A"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 52}, {"score", 0}});
    Call(b, "pvp-callSetResult", {{"uid", "B"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 52}, {"score", 0}});
    Call(a, "pvp-callRematchReq", {{"uid", "A"}, {"muid", muid}});
    const std::string next = Call(b, "pvp-callRematchReq", {{"uid", "B"}, {"muid", muid}})["muid"];
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(battles("A"), 1);
    Call(a, "pvp-callSetRoomData", {{"uid", "A"}, {"muid", next}, {"stage", 3}, {"seed", 77}, {"difficult", 2}});
    Call(a, "pvp-callSetPlayerReady", {{"uid", "A"}, {"muid", next}, {"name", "Ann"}, {"grade", 2}});
    Call(b, "pvp-callSetPlayerReady", {{"uid", "B"}, {"muid", next}, {"name", "Bo"}, {"grade", 2}});
    ASSERT_EQ(Room(next)["state"], "play");
    EXPECT_EQ(battles("A"), 2);
    EXPECT_EQ(battles("B"), 2);

    // Survival: a seat given up before play is none; each seat of a room that starts is one.
    const std::string room = Call(d, "survival-callJoinRoom", {{"uid", "D"}, {"userName", "Di"}})["muid"];
    ASSERT_EQ(Call(c, "survival-callJoinRoom", {{"uid", "C"}, {"userName", "Cy"}})["muid"], room);
    Call(c, "survival-callExitRoom", {{"uid", "C"}, {"muid", room}});
    ASSERT_EQ(Call(c, "survival-callJoinRoom", {{"uid", "C"}, {"userName", "Cy"}})["muid"], room);
    EXPECT_EQ(battles("C"), 0);
    ASSERT_EQ(Call(d, "survival-callPlayStart", {{"uid", "D"}, {"muid", room}, {"aiCount", 5}})["code"], 0);
    Call(d, "survival-callPlayStart", {{"uid", "D"}, {"muid", room}, {"aiCount", 5}});
    EXPECT_EQ(battles("C"), 1);
    EXPECT_EQ(battles("D"), 1);
}

// Alone in the queue, the device asks again after 2 s and falls back to a game against AI 2 s
// later, leaving the queue: that wait, waited out unpaired, counts as a battle; so does one whose
// leave was lost, when its player enters again. A shorter wait, or one never asked again for, is none.
TEST_F(BattleFunctionsTest, AQueueWaitedOutAloneCountsAsTheGameAgainstAIItFallsBackTo) {
    auto battles = [&](const std::string& uid) { return BattlesOf(backend.database(), uid); };
    struct Walk {
        const char* what;
        double askAfter;    // the widened request this long after entering; < 0: none
        double leaveAfter;  // then the leave (or the next entry) this long after entering
        int leaves;         // leave calls; 0: the leave lost, the player enters again
        int64_t battles;
    };
    const Walk walks[] = {
        {"waited out and left at the fallback", 2, 4, 1, 1},
        {"the leave repeated", 2, 4, 2, 1},
        {"the leave lost, entered again later", 2, 4, 0, 1},
        {"left at once", -1, 0, 1, 0},
        {"asked again, left before the wait ended", 2, 3.5, 1, 0},
        {"never asked again", -1, 4, 1, 0},
        {"never asked again, the leave lost", -1, 30, 0, 0},
    };
    int n = 0;
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.what);
        const std::string uid = "W" + std::to_string(++n);
        Game game(backend, uid);
        const json enter = {{"uid", uid}, {"username", "Wy"}, {"grade", 1}};
        ASSERT_EQ(Call(game, "pvp-callEnterMatchQueue", enter)["muid"], "");
        double waited = 0;
        if (w.askAfter >= 0) {
            clock.Advance(w.askAfter);
            waited = w.askAfter;
            ASSERT_EQ(Call(game, "pvp-callSetMatchAll", {{"uid", uid}})["code"], 0);
        }
        clock.Advance(w.leaveAfter - waited);
        for (int i = 0; i < w.leaves; ++i) ASSERT_EQ(Call(game, "pvp-callExitMatchQueue", {{"uid", uid}})["code"], 0);
        if (w.leaves == 0) {
            clock.Advance(100);
            Call(game, "pvp-callEnterMatchQueue", enter);
            Call(game, "pvp-callExitMatchQueue", {{"uid", uid}});
        }
        EXPECT_EQ(battles(uid), w.battles);
    }

    // Waits waited out back to back count no faster than games can be played: one a game's
    // start and length (4 + 60 s).
    Game a(backend, "A"), b(backend, "B");
    auto fallBack = [&] {
        Call(a, "pvp-callEnterMatchQueue", {{"uid", "A"}, {"username", "Ann"}, {"grade", 2}});
        clock.Advance(2);
        Call(a, "pvp-callSetMatchAll", {{"uid", "A"}});
        clock.Advance(2);
        Call(a, "pvp-callExitMatchQueue", {{"uid", "A"}});
    };
    for (int i = 0; i < 16; ++i) fallBack();
    EXPECT_EQ(battles("A"), 1) << "sixteen waits inside one game's length";
    fallBack();
    EXPECT_EQ(battles("A"), 2) << "the first wait once a game's length has passed";

    // A wait that ends paired counts as its room, once.
    const std::string muid = Playing(a, b);
    ASSERT_EQ(Room(muid)["state"], "play");
    clock.Advance(4);
    Call(a, "pvp-callExitMatchQueue", {{"uid", "A"}});
    Call(b, "pvp-callExitMatchQueue", {{"uid", "B"}});
    EXPECT_EQ(battles("A"), 3);
    EXPECT_EQ(battles("B"), 1);
}

TEST_F(BattleFunctionsTest, LateResultsAPeerWhoQuitsAndUnansweredRematchesEndByTheServersClock) {
    {
        Game a(backend, "A"), b(backend, "B");
        const std::string muid = Playing(a, b);
        Call(b, "pvp-callSetResult", {{"uid", "B"}, {"muid", muid}, {"remainSec", 10.0}, {"remainCard", 4}, {"score", 300}});
        clock.Advance(2.9);
        EXPECT_EQ(Room(muid)["state"], "gameover");
        clock.Advance(0.2);  // A never reported
        EXPECT_EQ(Room(muid)["state"], "result");
        EXPECT_EQ(Room(muid)["winner"]["uid"], "B");

        Call(a, "pvp-callRematchReq", {{"uid", "A"}, {"muid", muid}});
        clock.Advance(10.1);
        EXPECT_EQ(Room(muid)["rematch"]["state"], "close");
    }
    backend.database().Remove("pvpqueue");
    Game a(backend, "A"), b(backend, "B");
    const std::string muid = Playing(a, b);
    // A quits mid-game: B wins once B's own game ends.
    EXPECT_EQ(Call(a, "pvp-callExitRoom", {{"uid", "A"}, {"muid", muid}})["code"], 0);
    EXPECT_EQ(Room(muid)["state"], "gameover");
    Call(b, "pvp-callSetResult", {{"uid", "B"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 20}, {"score", 10}});
    EXPECT_EQ(Room(muid)["state"], "result");
    EXPECT_EQ(Room(muid)["winner"]["uid"], "B");
    EXPECT_EQ(Room(muid)["rematch"]["state"], "close");
}

// A player heard from neither by a beat nor by a growing stream for 15 s has gone: the server
// leaves the room for it, so its game is lost as a flight, the other wins and sees it leave, and
// no rematch stays open with it. Each second of the case A beats (A's device plays on).
TEST_F(BattleFunctionsTest, APlayerSilentInItsRoomIsLeftForByTheServer) {
    struct Case {
        const char* name;
        int beatEvery;    // seconds between B's beats, 0: none
        int writeEvery;   // seconds between B's stream growing by one action, 0: never
        bool bothResults; // the game ended and both reported before B's silence: the rematch offer is open
        bool left;        // B is left for within 16 s of its last sign of life
    };
    const Case cases[] = {
        {"silent from the start of play", 0, 0, false, true},
        {"beating every 2 s", 2, 0, false, false},
        {"beating every 14 s, inside the limit", 14, 0, false, false},
        {"playing without beats, a move every 5 s", 0, 5, false, false},
        {"silent on the result screen with the rematch open", 0, 0, true, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.database().Remove("pvpqueue");
        Game a(backend, "A" + std::to_string(round)), b(backend, "B" + std::to_string(round));
        ++round;
        const std::string A = a.connection.identity().uid, B = b.connection.identity().uid;
        Call(a, "pvp-callEnterMatchQueue", {{"uid", A}, {"username", "Ann"}, {"grade", 2}});
        const std::string muid = Call(b, "pvp-callEnterMatchQueue", {{"uid", B}, {"username", "Bo"}, {"grade", 2}})["muid"];
        Call(a, "pvp-callSetRoomData", {{"uid", A}, {"muid", muid}, {"stage", 3}, {"seed", 77}, {"difficult", 2}});
        Call(a, "pvp-callSetPlayerReady", {{"uid", A}, {"muid", muid}, {"name", "Ann"}, {"grade", 2}});
        Call(b, "pvp-callSetPlayerReady", {{"uid", B}, {"muid", muid}, {"name", "Bo"}, {"grade", 2}});
        ASSERT_EQ(Room(muid)["state"], "play");
        if (c.bothResults) {
            ASSERT_EQ(Call(a, "pvp-callSetResult", {{"uid", A}, {"muid", muid}, {"remainSec", 0.0}, {"remainCard", 28}, {"score", 0}})["code"], 0);
            ASSERT_EQ(Call(b, "pvp-callSetResult", {{"uid", B}, {"muid", muid}, {"remainSec", 0.0}, {"remainCard", 28}, {"score", 0}})["code"], 0);
            ASSERT_EQ(Room(muid)["state"], "result");
            ASSERT_EQ(Room(muid)["rematch"]["state"], "open");
        }
        const std::string stream = "pvpmatch/" + muid + "/playersAction/" + B;
        int written = 0;
        for (int second = 1; second <= 40; ++second) {
            clock.Advance(1);
            Call(a, "pvp-callHeartBeat", {{"uid", A}, {"muid", muid}});
            if (c.beatEvery && second % c.beatEvery == 0) Call(b, "pvp-callHeartBeat", {{"uid", B}, {"muid", muid}});
            if (c.writeEvery && second % c.writeEvery == 0) { ASSERT_EQ(Write(b, stream, Stream(FirstActions(++written))), ""); }
            const json room = Room(muid);
            const bool gone = room["players"][B].value("state", "") == "exit";
            if (second < 15) {
                EXPECT_FALSE(gone) << "after " << second << " s";
            }
            if (second == 17) {
                EXPECT_EQ(gone, c.left);
            }
            if (gone && room["state"] == "gameover") {
                // B's flight is the game over A's device hears: A's result follows at once.
                EXPECT_TRUE(room["players"][B]["result"].value("fled", false));
                EXPECT_EQ(room["rematch"]["state"], "close");
                EXPECT_EQ(Call(a, "pvp-callSetResult", {{"uid", A}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 28}, {"score", 0}})["code"], 0);
            }
        }
        const json room = Room(muid);
        if (!c.left) {
            EXPECT_EQ(room["state"], "play");
            continue;
        }
        EXPECT_EQ(room["rematch"]["state"], "close");
        if (c.bothResults) {
            EXPECT_EQ(room["state"], "result");
            EXPECT_FALSE(room["players"][B]["result"].value("fled", false)) << "a result reported stays";
            continue;
        }
        EXPECT_EQ(room["state"], "result");
        EXPECT_EQ(room["winner"]["uid"], A);
        EXPECT_EQ(Call(a, "pvp-callHeartBeat", {{"uid", A}, {"muid", muid}})["code"], 1) << "the room is settled";
    }
}

// The beats outlive a restart, and so does the watch: a room left in play is watched again by
// the next run, which counts silence from its own start, since nobody could reach it before.
TEST_F(BattleFunctionsTest, TheSilenceWatchResumesAfterARestartCountingFromTheRestart) {
    Game a(backend, "A"), b(backend, "B");
    const std::string muid = Playing(a, b);
    const std::string beats = "_battle/pvpmatch/" + muid + "/beat";
    backend.database().Set(beats, {{"A", clock.Wall() - 100}, {"B", clock.Wall() - 100}});
    backend.database().Update("pvpmatch/" + muid + "/roomData", {{"playAt", clock.Wall() - 120}});

    // The next run: its own registry on the same database.
    platform::cloud::Functions next(backend.database());
    backend::battle::RegisterPvp(next, clock);
    backend::battle::RegisterPvpSilenceWatch(next, clock, backend::battle::kPvpSilentSeconds, &backend.database());
    clock.Advance(14);
    EXPECT_EQ(Room(muid)["state"], "play") << "not judged on the silence of the server's own absence";
    bool beat = false;
    next.Invoke("pvp-callHeartBeat", "A", {{"uid", "A"}, {"muid", muid}}, [&](platform::cloud::FunctionResult r) {
        beat = !r.error;
    });
    EXPECT_TRUE(beat);
    clock.Advance(2.1);
    const json room = Room(muid);
    EXPECT_EQ(room["players"]["B"]["state"], "exit");
    EXPECT_TRUE(room["players"]["B"]["result"].value("fled", false));
    EXPECT_NE(room["players"]["A"].value("state", ""), "exit");
    EXPECT_EQ(room["state"], "gameover");
}

// A deadline is worked under its room's lock, on the room as stored: a result or a rematch
// another server took meanwhile is not overwritten by the stale room in this one's cache.
TEST_F(BattleFunctionsTest, DeadlinesWorkUnderTheRoomsLockOnTheRoomAsStored) {
    Game a(backend, "A"), b(backend, "B"), c(backend, "C"), d(backend, "D");
    const std::string muid = Playing(a, b);
    const std::string room = "pvpmatch/" + muid + "/roomData";
    Call(b, "pvp-callSetResult", {{"uid", "B"}, {"muid", muid}, {"remainSec", 10.0}, {"remainCard", 4}, {"score", 300}});
    clock.stored = [&] {  // the other server took A's result, and A won
        backend.database().Update(room, {{"players/A/result", {{"remainSec", 20.0}, {"remainCard", 0}, {"score", 500}}},
                                         {"winner", {{"uid", "A"}}},
                                         {"state", "result"}});
    };
    clock.Advance(3.1);
    EXPECT_EQ(Room(muid)["winner"]["uid"], "A");
    ASSERT_EQ(clock.shared.size(), 1u);
    EXPECT_EQ(clock.shared[0].first, muid);
    EXPECT_EQ(clock.shared[0].second, (std::vector<std::string>{"pvpmatch/" + muid, "_battle/pvpmatch/" + muid}));

    Call(a, "pvp-callRematchReq", {{"uid", "A"}, {"muid", muid}});
    clock.stored = [&] { backend.database().Update(room, {{"rematch/state", "success"}, {"rematch/muid", "next"}}); };
    clock.Advance(10.1);
    EXPECT_EQ(Room(muid)["rematch"]["state"], "success");

    // Survival's silence watch takes the lock every Survival call takes.
    clock.stored = nullptr;
    clock.shared.clear();
    const std::string survival = Call(c, "survival-callJoinRoom", {{"uid", "C"}, {"userName", "Cy"}})["muid"];
    Call(d, "survival-callJoinRoom", {{"uid", "D"}, {"userName", "Di"}});
    ASSERT_EQ(Call(c, "survival-callPlayStart", {{"uid", "C"}, {"muid", survival}, {"aiCount", 5}})["code"], 0);
    clock.Advance(1.1);
    ASSERT_EQ(clock.shared.size(), 1u);
    EXPECT_EQ(clock.shared[0].first, "survival");
    EXPECT_EQ(clock.shared[0].second,
              (std::vector<std::string>{"survival/" + survival, "_battle/survival/" + survival}));

    // A deadline whose work could not be run under the lock is tried again a second later.
    backend.database().Remove("pvpqueue");
    const std::string late = Playing(a, b);
    Call(b, "pvp-callSetResult", {{"uid", "B"}, {"muid", late}, {"remainSec", 10.0}, {"remainCard", 4}, {"score", 300}});
    clock.refuse = late;
    clock.Advance(3.1);
    EXPECT_EQ(Room(late)["state"], "gameover");
    clock.Advance(1);
    EXPECT_EQ(Room(late)["state"], "result");
}

TEST_F(BattleFunctionsTest, ForgedCallsAreRefused) {
    Game a(backend, "A", "devA"), b(backend, "B", "devB"), c(backend, "C", "devC");
    const std::string muid = Playing(a, b);
    // B's stream holds a card that is not in the deal: B's result is refused.
    ASSERT_EQ(Write(b, "pvpmatch/" + muid + "/playersAction/B",
                    Stream(json::array({{{"type", 2}, {"cardNum", 1}, {"cardID", 999}, {"idleSec", 0.0}}}))), "");
    Call(a, "survival-callJoinRoom", {{"uid", "A"}, {"userName", "Ann"}});
    const std::string room = Call(b, "survival-callJoinRoom", {{"uid", "B"}, {"userName", "Bo"}})["muid"];
    struct Case {
        const char* name;
        Game& game;
        const char* function;
        json params;
        const char* refused;
    };
    const Case cases[] = {
        {"another's uid", c, "pvp-callEnterMatchQueue", {{"uid", "A"}, {"grade", 1}}, "PermissionDenied"},
        {"no uid", c, "pvp-callExitMatchQueue", json::object(), "InvalidArgument"},
        {"bad grade", c, "pvp-callEnterMatchQueue", {{"uid", "C"}, {"grade", 9}}, "InvalidArgument"},
        {"not a member: ready", c, "pvp-callSetPlayerReady", {{"uid", "C"}, {"muid", muid}}, "PermissionDenied"},
        {"not a member: result", c, "pvp-callSetResult", {{"uid", "C"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 0}, {"score", 1}}, "PermissionDenied"},
        {"not the owner: deal", b, "pvp-callSetRoomData", {{"uid", "B"}, {"muid", muid}, {"stage", 1}, {"seed", 1}, {"difficult", 1}}, "PermissionDenied"},
        {"a path in muid", a, "pvp-callSetResult", {{"uid", "A"}, {"muid", "x/../y"}}, "InvalidArgument"},
        {"inflated cards", a, "pvp-callSetResult", {{"uid", "A"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 99}, {"score", 1}}, "InvalidArgument"},
        {"illegal action", b, "pvp-callSetResult", {{"uid", "B"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 0}, {"score", 1}}, "InvalidArgument"},
        {"another's guest id", c, "pvp-callEnterMatchQueue", {{"uid", "devA"}, {"grade", 1}}, "PermissionDenied"},
        {"not a member: rematch", c, "pvp-callRematchReq", {{"uid", "C"}, {"muid", muid}}, "PermissionDenied"},
        {"not a member: exit", c, "pvp-callExitRoom", {{"uid", "C"}, {"muid", muid}}, "PermissionDenied"},
        {"not a member: survival", c, "survival-callHeartBeat", {{"uid", "C"}, {"muid", room}, {"hp", 50.0}}, "PermissionDenied"},
        {"not the owner: start", b, "survival-callPlayStart", {{"uid", "B"}, {"muid", room}, {"aiCount", 6}}, "PermissionDenied"},
        {"bad aiCount", a, "survival-callPlayStart", {{"uid", "A"}, {"muid", room}, {"aiCount", 9}}, "InvalidArgument"},
        {"too few", a, "survival-callPlayStart", {{"uid", "A"}, {"muid", room}, {"aiCount", 4}}, "InvalidArgument"},
        {"not the owner: AI", b, "survival-callSetAiDead", {{"uid", "B"}, {"muid", room}, {"indexAi", 0}}, "PermissionDenied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call(c.game, c.function, c.params).value("refused", ""), c.refused);
    }
    EXPECT_EQ(Room(muid)["state"], "play");
    EXPECT_EQ(backend.database().Get("survival/" + room + "/roomState/state"), "open");

    // An inflated result is not refused but judged: an empty stream earns nothing and
    // leaves the whole board.
    EXPECT_EQ(Call(a, "pvp-callSetResult", {{"uid", "A"}, {"muid", muid}, {"remainSec", 60.0}, {"remainCard", 0}, {"score", 99999}})["code"], 0);
    const json result = Room(muid)["players"]["A"]["result"];
    EXPECT_EQ(result["score"], 0);
    EXPECT_EQ(result["remainCard"], backend_test::PlayGreedy(3, 2, 77, 0).remainCard);
}

TEST_F(BattleFunctionsTest, ForgedWritesAreRefusedByTheRules) {
    Game a(backend, "A", "devA"), b(backend, "B", "devB"), c(backend, "C", "devC");
    // A room still open: no stream yet.
    Call(a, "pvp-callEnterMatchQueue", {{"uid", "A"}, {"grade", 1}});
    const std::string open = Call(b, "pvp-callEnterMatchQueue", {{"uid", "B"}, {"grade", 1}})["muid"];
    backend.database().Remove("pvpqueue");
    const std::string muid = Playing(a, b);
    const std::string streams = "pvpmatch/" + muid + "/playersAction/";
    ASSERT_EQ(Write(a, streams + "A", Stream(FirstActions(3))), "");
    json tooLong = json::array();
    for (size_t i = 0; i <= GameRules::kMaxStreamActions; ++i) tooLong.push_back({{"type", 1}});
    json changed = FirstActions(3);
    changed[0]["cardID"] = 5;
    struct Case {
        const char* name;
        Game& game;
        std::string path;
        json value;
    };
    const Case cases[] = {
        {"another's stream", b, streams + "A", Stream(FirstActions(4))},
        {"not a member's stream", c, streams + "C", Stream(FirstActions(1))},
        {"a stream that shrinks", a, streams + "A", Stream(FirstActions(2))},
        {"a stream whose past changes", a, streams + "A", Stream(changed)},
        {"a stream removed", a, streams + "A", nullptr},
        {"part of a stream", a, streams + "A/actions/3", FirstActions(4)[3]},
        {"a stream beyond its cap", a, streams + "A", Stream(tooLong)},
        {"a stream without actions", a, streams + "A", {{"score", 5}}},
        {"a stream before play", a, "pvpmatch/" + open + "/playersAction/A", Stream(FirstActions(1))},
        {"the room", a, "pvpmatch/" + muid + "/roomData/state", "result"},
        {"the queue", a, "pvpqueue/A/muid", muid},
        {"another's save", a, "save_data/B/x", 1},
        {"another's guest id", a, "agree_data/devB/x", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Write(c.game, c.path, c.value), "PermissionDenied");
    }
    EXPECT_EQ(backend.database().Get(streams + "A/actions").size(), 3u);
    EXPECT_EQ(Write(a, "agree_data/devA/x", 1), "");  // the own guest id
    EXPECT_EQ(Write(a, streams + "A", Stream(FirstActions(4))), "");  // a stream that grows

    // After A's result, A's stream is closed; B, still playing in "gameover", may add its last move.
    ASSERT_EQ(Call(a, "pvp-callSetResult", {{"uid", "A"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 0}, {"score", 1}})["code"], 0);
    EXPECT_EQ(Write(a, streams + "A", Stream(FirstActions(5))), "PermissionDenied");
    EXPECT_EQ(Write(b, streams + "B", Stream(FirstActions(1))), "");
    ASSERT_EQ(Call(b, "pvp-callSetResult", {{"uid", "B"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 0}, {"score", 1}})["code"], 0);
    EXPECT_EQ(Write(b, streams + "B", Stream(FirstActions(2))), "PermissionDenied");
}

// Every call made twice, as a client does when an answer was lost: the second
// answers like the first and changes nothing more.
TEST_F(BattleFunctionsTest, RepeatedCallsChangeNothingMore) {
    Game a(backend, "A"), b(backend, "B");
    auto twice = [&](Game& game, const std::string& name, const json& params) {
        const json first = Call(game, name, params);
        const json queue = backend.database().Get("pvpqueue"), rooms = backend.database().Get("pvpmatch");
        const json second = Call(game, name, params);
        EXPECT_EQ(backend.database().Get("pvpqueue"), queue) << name;
        EXPECT_EQ(backend.database().Get("pvpmatch"), rooms) << name;
        return std::make_pair(first, second);
    };
    twice(a, "pvp-callEnterMatchQueue", {{"uid", "A"}, {"username", "Ann"}, {"grade", 2}});
    const auto [paired, again] = twice(b, "pvp-callEnterMatchQueue", {{"uid", "B"}, {"username", "Bo"}, {"grade", 2}});
    const std::string muid = paired["muid"];
    ASSERT_FALSE(muid.empty());
    EXPECT_EQ(again["muid"], muid);
    EXPECT_EQ(backend.database().Get("pvpqueue/B/muid"), muid);
    EXPECT_EQ(backend.database().Get("pvpqueue/A/muid"), muid);
    EXPECT_EQ(twice(a, "pvp-callSetRoomData", {{"uid", "A"}, {"muid", muid}, {"stage", 3}, {"seed", 77}, {"difficult", 2}}).second["code"], 0);
    EXPECT_EQ(twice(a, "pvp-callSetPlayerReady", {{"uid", "A"}, {"muid", muid}, {"name", "Ann"}, {"grade", 2}}).second["code"], 0);
    Call(b, "pvp-callSetPlayerReady", {{"uid", "B"}, {"muid", muid}, {"name", "Bo"}, {"grade", 2}});
    EXPECT_EQ(Room(muid)["state"], "play");
    ASSERT_EQ(Write(a, "pvpmatch/" + muid + "/playersAction/A", Stream(FirstActions(6))), "");
    EXPECT_EQ(twice(a, "pvp-callSetResult", {{"uid", "A"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 0}, {"score", 50}}).second["code"], 1);
    Call(b, "pvp-callSetResult", {{"uid", "B"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 0}, {"score", 50}});
    EXPECT_EQ(Room(muid)["state"], "result");
    EXPECT_EQ(twice(b, "pvp-callRematchReq", {{"uid", "B"}, {"muid", muid}}).second["code"], 0);
    const auto [agreed, agreedAgain] = twice(a, "pvp-callRematchReq", {{"uid", "A"}, {"muid", muid}});
    EXPECT_EQ(agreed["code"], 0);
    EXPECT_EQ(agreedAgain["code"], 0);
    EXPECT_EQ(agreedAgain["muid"], agreed["muid"]);  // one new room, answered again
    EXPECT_EQ(Room(muid)["rematch"]["muid"], agreed["muid"]);
}

// A call repeated after its room moved on (its answer lost, sent again late) answers success
// as the first did: the device reads a refusal, or PvP's code 2, as a failed match.
TEST_F(BattleFunctionsTest, RepeatsAfterTheRoomMovedOnAnswerAsTheFirstDid) {
    Game a(backend, "A"), b(backend, "B");
    const std::string muid = Playing(a, b);
    ASSERT_EQ(Room(muid)["state"], "play");
    ASSERT_EQ(Write(a, "pvpmatch/" + muid + "/playersAction/A", Stream(FirstActions(6))), "");
    ASSERT_EQ(Write(b, "pvpmatch/" + muid + "/playersAction/B", Stream(FirstActions(4))), "");
    const json ready = {{"uid", "A"}, {"muid", muid}, {"name", "Ann"}, {"grade", 2}};
    const json deal = {{"uid", "A"}, {"muid", muid}, {"stage", 3}, {"seed", 77}, {"difficult", 2}};
    const json resultA = {{"uid", "A"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 0}, {"score", 50}};
    const json resultB = {{"uid", "B"}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 0}, {"score", 50}};
    struct Step {
        const char* when;
        std::function<void()> moveOn;
        std::vector<std::tuple<Game*, const char*, json, std::set<int>>> repeats;  // accepted codes
    };
    const std::vector<Step> steps = {
        {"play", [] {}, {{&a, "pvp-callSetPlayerReady", ready, {0}}, {&a, "pvp-callSetRoomData", deal, {0}}}},
        {"gameover", [&] { Call(a, "pvp-callSetResult", resultA); },
         {{&a, "pvp-callSetPlayerReady", ready, {0}}, {&a, "pvp-callSetResult", resultA, {0, 1}}}},
        {"result", [&] { Call(b, "pvp-callSetResult", resultB); },
         {{&a, "pvp-callSetPlayerReady", ready, {0}}, {&a, "pvp-callSetResult", resultA, {0, 1}},
          {&b, "pvp-callSetResult", resultB, {0, 1}}}},
        {"rematch agreed",
         [&] {
             Call(a, "pvp-callRematchReq", {{"uid", "A"}, {"muid", muid}});
             Call(b, "pvp-callRematchReq", {{"uid", "B"}, {"muid", muid}});
         },
         {{&a, "pvp-callRematchReq", {{"uid", "A"}, {"muid", muid}}, {0}},
          {&b, "pvp-callRematchReq", {{"uid", "B"}, {"muid", muid}}, {0}},
          {&a, "pvp-callSetResult", resultA, {0, 1}}}},
        {"both left",
         [&] {
             Call(a, "pvp-callExitRoom", {{"uid", "A"}, {"muid", muid}});
             Call(b, "pvp-callExitRoom", {{"uid", "B"}, {"muid", muid}});
         },
         {{&a, "pvp-callExitRoom", {{"uid", "A"}, {"muid", muid}}, {0}}}},
    };
    for (const auto& step : steps) {
        step.moveOn();
        for (const auto& [game, name, params, codes] : step.repeats) {
            const json before = Room(muid);
            const json answer = Call(*game, name, params);
            EXPECT_TRUE(answer.contains("code") && codes.count(answer["code"].get<int>()))
                << name << " repeated in " << step.when << ": " << answer.dump();
            if (std::string(name) != "pvp-callRematchReq") { EXPECT_EQ(Room(muid), before) << name << " in " << step.when; }
        }
    }
    EXPECT_EQ(Call(a, "pvp-callRematchReq", {{"uid", "A"}, {"muid", muid}})["muid"], Room(muid)["rematch"]["muid"]);

    // Survival: a join repeated once the room filled, an exit repeated once the seat is gone,
    // a start repeated in play.
    std::vector<std::unique_ptr<Game>> people;
    std::string room;
    for (int i = 0; i < 10; ++i) {
        people.push_back(std::make_unique<Game>(backend, "S" + std::to_string(i)));
        room = Call(*people.back(), "survival-callJoinRoom", {{"uid", "S" + std::to_string(i)}, {"userName", "S"}})["muid"];
    }
    auto& db = backend.database();
    const std::string state = "survival/" + room + "/roomState";
    ASSERT_EQ(db.Get(state)["state"], "full");
    const json again = Call(*people[0], "survival-callJoinRoom", {{"uid", "S0"}, {"userName", "S"}});
    EXPECT_EQ(again["code"], 0);
    EXPECT_EQ(again["muid"], room);
    EXPECT_EQ(db.Get(state)["userCount"], 10);
    EXPECT_EQ(Call(*people[9], "survival-callExitRoom", {{"uid", "S9"}, {"muid", room}})["code"], 0);
    EXPECT_EQ(Call(*people[9], "survival-callExitRoom", {{"uid", "S9"}, {"muid", room}})["code"], 0);
    EXPECT_EQ(db.Get(state)["userCount"], 9);
    EXPECT_EQ(Call(*people[0], "survival-callPlayStart", {{"uid", "S0"}, {"muid", room}, {"aiCount", 1}})["code"], 0);
    EXPECT_EQ(Call(*people[0], "survival-callPlayStart", {{"uid", "S0"}, {"muid", room}, {"aiCount", 1}})["code"], 0);
    EXPECT_EQ(Call(*people[9], "survival-callExitRoom", {{"uid", "S9"}, {"muid", room}})["code"], 0);  // in play too
    EXPECT_EQ(Call(*people[0], "survival-callJoinRoom", {{"uid", "S0"}, {"userName", "S"}})["muid"] != room, true)
        << "a join once the game runs is a new one";
    // A person who left and came back is in again: the next exit counts.
    Game t(backend, "T");
    const std::string fresh = Call(t, "survival-callJoinRoom", {{"uid", "T"}, {"userName", "T"}})["muid"];
    Call(t, "survival-callExitRoom", {{"uid", "T"}, {"muid", fresh}});
    EXPECT_EQ(Call(t, "survival-callJoinRoom", {{"uid", "T"}, {"userName", "T"}})["muid"], fresh);
    Call(t, "survival-callExitRoom", {{"uid", "T"}, {"muid", fresh}});
    const json left = db.Get("survival/" + fresh + "/roomState")["userUIDs"];
    EXPECT_EQ(std::find(left.begin(), left.end(), json("T")), left.end());
}

TEST_F(BattleFunctionsTest, SurvivalRoomsFillPassOwnershipAndJudgeHeartbeats) {
    Game a(backend, "A"), b(backend, "B"), c(backend, "C");
    const std::string muid = Call(a, "survival-callJoinRoom", {{"uid", "A"}, {"userName", "Ann"}})["muid"];
    EXPECT_EQ(Call(b, "survival-callJoinRoom", {{"uid", "B"}, {"userName", "Bo"}})["muid"], muid);
    EXPECT_EQ(Call(c, "survival-callJoinRoom", {{"uid", "C"}, {"userName", "Cy"}})["muid"], muid);
    EXPECT_EQ(Call(a, "survival-callJoinRoom", {{"uid", "A"}, {"userName", "Ann"}})["muid"], muid);  // a repeat
    const std::string state = "survival/" + muid + "/roomState";
    auto& db = backend.database();
    EXPECT_EQ(db.Get(state)["owner"], "A");
    EXPECT_EQ(db.Get(state)["userCount"], 3);

    // The owner leaves before play: the seat goes, the next person owns the room.
    EXPECT_EQ(Call(a, "survival-callExitRoom", {{"uid", "A"}, {"muid", muid}})["code"], 0);
    EXPECT_EQ(db.Get(state)["owner"], "B");
    EXPECT_EQ(db.Get(state)["userUIDs"], json({"B", "C"}));
    EXPECT_EQ(Call(b, "survival-callPlayStart", {{"uid", "B"}, {"muid", muid}, {"aiCount", 5}})["code"], 0);
    EXPECT_EQ(db.Get(state)["state"], "play");
    EXPECT_EQ(db.Get(state)["aiCount"], 5);

    // Hit points: 0 to 100, a rise capped by what play can heal in the time since the last
    // beat, the dead stay dead.
    clock.Advance(1);
    EXPECT_EQ(Call(b, "survival-callHeartBeat", {{"uid", "B"}, {"muid", muid}, {"hp", 20.0}})["code"], 0);
    clock.Advance(0.5);
    EXPECT_EQ(Call(b, "survival-callHeartBeat", {{"uid", "B"}, {"muid", muid}, {"hp", 100.0}})["code"], 0);
    EXPECT_EQ(db.Get("survival/" + muid + "/user/B/hp"), 60.0);  // 20 + 20 × 0.5 + 30, not the 100 asked
    const json rank = Call(c, "survival-callHeartBeat", {{"uid", "C"}, {"muid", muid}, {"hp", 40.0}});
    EXPECT_EQ(rank["rank"], 2);
    EXPECT_EQ(rank["isDead"], false);
    EXPECT_EQ(Call(c, "survival-callHeartBeat", {{"uid", "C"}, {"muid", muid}, {"hp", -5.0}})["isDead"], true);
    EXPECT_EQ(Call(c, "survival-callHeartBeat", {{"uid", "C"}, {"muid", muid}, {"hp", 80.0}})["isDead"], true);

    // Ten seconds silent in play: dead.
    for (int i = 0; i < 11; ++i) clock.Advance(1);
    EXPECT_EQ(db.Get("survival/" + muid + "/user/B/state"), "dead");
    EXPECT_EQ(db.Get("survival/" + muid + "/user/B/hp"), 0);
}

// An owner whose device went away mid-game stops beating: once the server
// counts it dead, the room passes to the next person alive, whose writes of
// the AI states the rules then take.
TEST_F(BattleFunctionsTest, ASilentOwnerInPlayHandsTheRoomToTheNextPersonAlive) {
    Game a(backend, "A"), b(backend, "B"), c(backend, "C");
    const std::string muid = Call(a, "survival-callJoinRoom", {{"uid", "A"}, {"userName", "Ann"}})["muid"];
    Call(b, "survival-callJoinRoom", {{"uid", "B"}, {"userName", "Bo"}});
    Call(c, "survival-callJoinRoom", {{"uid", "C"}, {"userName", "Cy"}});
    ASSERT_EQ(Call(a, "survival-callPlayStart", {{"uid", "A"}, {"muid", muid}, {"aiCount", 4}})["code"], 0);
    const std::string state = "survival/" + muid + "/roomState";
    const std::string ai = "survival/" + muid + "/ai";
    auto& db = backend.database();
    EXPECT_EQ(Write(b, ai, {{"aiInfos", json::array()}}), "PermissionDenied") << "only the owner writes the AI states";

    // B is dead already; C keeps beating; A (the owner) falls silent.
    Call(b, "survival-callHeartBeat", {{"uid", "B"}, {"muid", muid}, {"hp", 0.0}});
    for (int i = 0; i < 12; ++i) {
        clock.Advance(1);
        Call(c, "survival-callHeartBeat", {{"uid", "C"}, {"muid", muid}, {"hp", 30.0}});
    }
    EXPECT_EQ(db.Get("survival/" + muid + "/user/A/state"), "dead");
    EXPECT_EQ(db.Get(state)["owner"], "C") << "the dead B is passed over";
    EXPECT_EQ(db.Get(state)["state"], "play");
    EXPECT_EQ(Write(c, ai, {{"aiInfos", json::array()}}), "") << "the new owner writes the AI states";

    // The final rank asked stays on the person's node, where the room can read it.
    const json rank = Call(c, "survival-callGetRank", {{"uid", "C"}, {"muid", muid}});
    EXPECT_EQ(rank["rank"], 1);
    EXPECT_EQ(db.Get("survival/" + muid + "/user/C/rank"), rank["rank"]);
}

// However the owner's game ends in play (dead at 0, left, gone silent), the room passes to a
// person still playing: not one dead or gone, nor one whose device has fallen quiet beyond the
// silence limit though not yet judged. Else nobody would write the AI states.
TEST_F(BattleFunctionsTest, TheOwnerPassedOnInPlayIsAPersonStillPlaying) {
    for (const std::string how : {"dies", "exits", "falls silent"}) {
        SCOPED_TRACE(how);
        Game a(backend, "A"), b(backend, "B"), c(backend, "C"), d(backend, "D");
        const std::string muid = Call(a, "survival-callJoinRoom", {{"uid", "A"}, {"userName", "Ann"}})["muid"];
        for (auto [game, uid] : {std::pair{&b, "B"}, std::pair{&c, "C"}, std::pair{&d, "D"}})
            ASSERT_EQ(Call(*game, "survival-callJoinRoom", {{"uid", uid}, {"userName", uid}})["muid"], muid);
        ASSERT_EQ(Call(a, "survival-callPlayStart", {{"uid", "A"}, {"muid", muid}, {"aiCount", 3}})["code"], 0);
        auto beat = [&](Game& game, const char* uid, double hp) {
            return Call(game, "survival-callHeartBeat", {{"uid", uid}, {"muid", muid}, {"hp", hp}});
        };
        // B is dead; C's device went quiet at the start; A and D play on.
        beat(b, "B", 0);
        for (int i = 0; i < 10; ++i) {
            clock.Advance(1);
            if (how != "falls silent") beat(a, "A", 40);
            beat(d, "D", 40);
        }
        clock.Advance(0.5);  // C silent 10.5 s: past the limit, not yet judged
        if (how == "dies") { EXPECT_EQ(beat(a, "A", 0)["isDead"], true); }
        if (how == "exits") { EXPECT_EQ(Call(a, "survival-callExitRoom", {{"uid", "A"}, {"muid", muid}})["code"], 0); }
        if (how == "falls silent") clock.Advance(1);
        const std::string state = "survival/" + muid + "/roomState";
        EXPECT_EQ(backend.database().Get(state)["owner"], "D");
        EXPECT_EQ(Write(d, "survival/" + muid + "/ai", {{"aiInfos", json::array()}}), "");

        // The last person playing dies: nobody is left to own the room.
        beat(d, "D", 0);
        EXPECT_EQ(backend.database().Get(state)["owner"], "");
        EXPECT_EQ(backend.database().Get(state)["state"], "play");
    }
}

// People out of play all stand at 0 hit points, yet each keeps the place it
// went out at: one who asks for its rank late (its answers slow, or its call
// repeated) is not passed over by those who went out after it.
TEST_F(BattleFunctionsTest, APersonOutOfPlayKeepsThePlaceItWentOutAt) {
    Game a(backend, "A"), b(backend, "B"), c(backend, "C"), d(backend, "D");
    const std::string muid = Call(a, "survival-callJoinRoom", {{"uid", "A"}, {"userName", "Ann"}})["muid"];
    for (auto [game, uid] : {std::pair{&b, "B"}, {&c, "C"}, {&d, "D"}})
        Call(*game, "survival-callJoinRoom", {{"uid", uid}, {"userName", uid}});
    ASSERT_EQ(Call(a, "survival-callPlayStart", {{"uid", "A"}, {"muid", muid}, {"aiCount", 3}})["code"], 0);
    auto beat = [&](Game& game, const char* uid, double hp) {
        return Call(game, "survival-callHeartBeat", {{"uid", uid}, {"muid", muid}, {"hp", hp}})["rank"];
    };
    auto rank = [&](Game& game, const char* uid) {
        return Call(game, "survival-callGetRank", {{"uid", uid}, {"muid", muid}})["rank"];
    };
    clock.Advance(1);
    beat(a, "A", 40);
    beat(c, "C", 30);
    beat(d, "D", 20);
    EXPECT_EQ(beat(b, "B", 0), 4) << "three people still in";
    EXPECT_EQ(beat(b, "B", 0), 4) << "a repeated beat";
    EXPECT_EQ(beat(d, "D", 0), 3);
    EXPECT_EQ(beat(c, "C", 0), 2);
    // Only A is in now; each of those out still has its own place.
    EXPECT_EQ(rank(b, "B"), 4);
    EXPECT_EQ(rank(d, "D"), 3);
    EXPECT_EQ(rank(c, "C"), 2);
    EXPECT_EQ(rank(a, "A"), 1);
    EXPECT_EQ(backend.database().Get("survival/" + muid + "/user/B/rank"), 4);

    // An AI the owner reported dead ranks below everyone, whatever its last state shows.
    backend.database().Set("survival/" + muid + "/ai",
                           {{"aiInfos", json::array({{{"hp", 90.0}}, {{"hp", 10.0}}, {{"hp", 90.0}}})}});
    ASSERT_EQ(Call(a, "survival-callSetAiDead", {{"uid", "A"}, {"muid", muid}, {"indexAi", 0}})["code"], 0);
    EXPECT_EQ(rank(a, "A"), 2) << "only the AI alive at 90 stands above A's 40";
}

// The battle functions on each store a server keeps its tree in: the embedded one (a file
// written before each answer) and PostgreSQL. A restart makes the server anew on what the
// store kept, its clock where the old one stood.
class BattleStoreTest : public ::testing::TestWithParam<server_test::Store> {
protected:
    void SetUp() override {
        platform::Dispatch::Clear();
        platform::Time::Reset();
        backend_test::UseGameStageLists();
        if (GetParam() == server_test::Store::Postgres) {
            static int next = 0;
            conninfo = server_test::SharedCluster().CreateDatabase("battle_store_" + std::to_string(++next));
            ASSERT_TRUE(server_test::SharedCluster().ok()) << server_test::SharedCluster().error();
        }
        Start(0);
    }
    void TearDown() override {
        Stop();
        platform::Dispatch::Clear();
    }

    void Start(double seconds) {
        Database::Options options;
        if (GetParam() == server_test::Store::Embedded) {
            options.file = dir.path() / "tree" / "db.json";
            options.durableWrites = true;
            std::filesystem::create_directories(options.file.parent_path());
        } else {
            std::string error;
            pg = backend::PgStore::Open(conninfo, error);
            ASSERT_TRUE(pg) << error;
            options.store = pg;
        }
        server = std::make_unique<Backend>(options);
        clock = std::make_unique<backend_test::ManualScheduler>();
        clock->Advance(seconds);
        backend::battle::PvpOptions pvp;
        if (pg) pvp.queue = backend::battle::MakePgMatchQueue(*pg);
        backend::battle::RegisterPvp(server->functions(), *clock, pvp, &server->database());
        backend::battle::RegisterSurvival(server->functions(), *clock, {}, &server->database());
        clock->Advance(0);  // what the former run left, armed again
    }
    void Stop() {
        server.reset();
        clock.reset();
        pg.reset();
    }
    void Restart() {
        const double now = clock->Now() - 100;
        Stop();
        Start(now);
    }
    // Every write from now on fails: a file stands where the embedded store's folder was,
    // PostgreSQL refuses.
    void StoreDown() {
        if (!pg) {
            std::filesystem::remove_all(dir.path() / "tree");
            std::ofstream(dir.path() / "tree") << "not a folder";
            return;
        }
        ASSERT_TRUE(pg->Exec("CREATE FUNCTION lumo_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'down'; END $$ "
                             "LANGUAGE plpgsql").ok());
        ASSERT_TRUE(pg->Exec("CREATE TRIGGER lumo_down BEFORE INSERT OR UPDATE OR DELETE ON lumo_nodes "
                             "FOR EACH ROW EXECUTE FUNCTION lumo_refuse()").ok());
    }

    json Call(const std::string& uid, const std::string& name, json params) {
        Game game(*server, uid);
        std::optional<FunctionResult> result;
        game.functions.Call(name, std::move(params), [&](const FunctionResult& r) { result = r; });
        for (int i = 0; i < 3; ++i) {
            platform::Time::BeginFrame(1.0f / 60);
            platform::Dispatch::Drain();
        }
        if (!result) return {{"refused", "no answer"}};
        if (result->error) return {{"refused", std::string(ErrorCodeName(result->error.code))}};
        return json::parse(result->data);
    }
    json Get(const std::string& path) { return server->database().Get(path); }
    // `one` and `two` paired in a room, its deal set; both ready when `ready`.
    std::string Room(const std::string& one, const std::string& two, bool ready = true) {
        Call(one, "pvp-callEnterMatchQueue", {{"uid", one}, {"username", one}, {"grade", 1}});
        const std::string muid = Call(two, "pvp-callEnterMatchQueue", {{"uid", two}, {"username", two}, {"grade", 1}})["muid"];
        EXPECT_FALSE(muid.empty());
        if (!ready) return muid;
        Call(one, "pvp-callSetRoomData", {{"uid", one}, {"muid", muid}, {"stage", 3}, {"seed", 77}, {"difficult", 2}});
        Call(one, "pvp-callSetPlayerReady", {{"uid", one}, {"muid", muid}, {"name", one}, {"grade", 1}});
        Call(two, "pvp-callSetPlayerReady", {{"uid", two}, {"muid", muid}, {"name", two}, {"grade", 1}});
        EXPECT_EQ(Get("pvpmatch/" + muid + "/roomData/state"), "play");
        return muid;
    }
    // A Survival room of `people` (a new one when no other room is gathering), started by the
    // first when `start`.
    std::string Survival(const std::vector<std::string>& people, bool start) {
        std::string muid;
        for (const auto& uid : people) muid = Call(uid, "survival-callJoinRoom", {{"uid", uid}, {"userName", uid}})["muid"];
        if (start) { EXPECT_EQ(Call(people.front(), "survival-callPlayStart", {{"uid", people.front()}, {"muid", muid}, {"aiCount", 5}})["code"], 0); }
        return muid;
    }

    testing_support::TempDir dir;
    std::string conninfo;
    std::shared_ptr<backend::PgStore> pg;
    std::unique_ptr<Backend> server;
    std::unique_ptr<backend_test::ManualScheduler> clock;
};

// A call whose write the store did not take answers a failure, which the device handles as
// a failed step (the queue and the rooms fall back to a game against AI), never success.
TEST_P(BattleStoreTest, ACallWhoseWriteFailedAnswersAFailure) {
    const std::string playing = Room("A", "B");
    const std::string open = Room("G", "H", false);
    const std::string over = Room("K", "L");
    Call("K", "pvp-callSetResult", {{"uid", "K"}, {"muid", over}, {"remainSec", 1.0}, {"remainCard", 52}, {"score", 0}});
    Call("L", "pvp-callSetResult", {{"uid", "L"}, {"muid", over}, {"remainSec", 1.0}, {"remainCard", 52}, {"score", 0}});
    ASSERT_EQ(Get("pvpmatch/" + over + "/roomData/state"), "result");
    Call("F", "pvp-callEnterMatchQueue", {{"uid", "F"}, {"username", "F"}, {"grade", 4}});
    const std::string started = Survival({"P1", "P2"}, true);
    const std::string gathering = Survival({"S1", "S2"}, false);
    StoreDown();
    struct Case {
        const char* what;
        std::string uid;
        const char* function;
        json params;
    };
    const Case cases[] = {
        {"a fresh queue entry", "E", "pvp-callEnterMatchQueue", {{"uid", "E"}, {"username", "E"}, {"grade", 3}}},
        {"a queue entry asked again", "F", "pvp-callSetMatchAll", {{"uid", "F"}}},
        {"a queue entry left", "F", "pvp-callExitMatchQueue", {{"uid", "F"}}},
        {"the room's deal", "G", "pvp-callSetRoomData", {{"uid", "G"}, {"muid", open}, {"stage", 3}, {"seed", 77}, {"difficult", 2}}},
        {"a player ready", "G", "pvp-callSetPlayerReady", {{"uid", "G"}, {"muid", open}, {"name", "G"}, {"grade", 1}}},
        {"a result", "A", "pvp-callSetResult", {{"uid", "A"}, {"muid", playing}, {"remainSec", 1.0}, {"remainCard", 52}, {"score", 0}}},
        {"a room left in play", "B", "pvp-callExitRoom", {{"uid", "B"}, {"muid", playing}}},
        {"a rematch asked", "K", "pvp-callRematchReq", {{"uid", "K"}, {"muid", over}}},
        {"a Survival join", "T", "survival-callJoinRoom", {{"uid", "T"}, {"userName", "T"}}},
        {"a Survival start", "S1", "survival-callPlayStart", {{"uid", "S1"}, {"muid", gathering}, {"aiCount", 5}}},
        {"a heartbeat", "P1", "survival-callHeartBeat", {{"uid", "P1"}, {"muid", started}, {"hp", 40.0}}},
        {"a rank asked", "P1", "survival-callGetRank", {{"uid", "P1"}, {"muid", started}}},
        {"an AI reported dead", "P1", "survival-callSetAiDead", {{"uid", "P1"}, {"muid", started}, {"indexAi", 0}}},
        {"a Survival room left", "P2", "survival-callExitRoom", {{"uid", "P2"}, {"muid", started}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(c.uid, c.function, c.params).value("refused", ""), "WriteFailed");
    }
    EXPECT_TRUE(Get("pvpqueue/E").is_null());
    EXPECT_EQ(Get("pvpmatch/" + playing + "/roomData/state"), "play");
}

// A value left above the queue's entries (an older tree's) is replaced by the first entry:
// on PostgreSQL the entry that would go with the pairing is refused there, and stored alone.
TEST_P(BattleStoreTest, APlayerEntersAndIsPairedWhereAValueLiesAboveTheQueue) {
    ASSERT_FALSE(server->database().Set("pvpqueue", 5));
    const json entered = Call("A", "pvp-callEnterMatchQueue", {{"uid", "A"}, {"username", "A"}, {"grade", 1}});
    EXPECT_EQ(entered.value("code", -1), 0) << entered.dump();
    EXPECT_EQ(entered.value("muid", "?"), "");
    EXPECT_EQ(Get("pvpqueue/A/grade"), 1);
    const std::string muid = Call("B", "pvp-callEnterMatchQueue", {{"uid", "B"}, {"username", "B"}, {"grade", 1}})["muid"];
    EXPECT_FALSE(muid.empty());
    EXPECT_EQ(Get("pvpqueue/A/muid"), muid);
    if (pg) { EXPECT_EQ(pg->Read({"pvpqueue", "B", "muid"}), std::optional<json>(muid)); }
}

// Players entering in one round are paired together (on PostgreSQL in one transaction), in
// the order they came: each with the oldest waiting entry of its grade, the earlier owning the
// room. Where that cannot be stored together (a value above the queue, one entry refused)
// each enters on its own, and only the one refused fails.
TEST_P(BattleStoreTest, PlayersEnteringInOneRoundArePairedInTheOrderTheyCame) {
    struct Case {
        const char* what;
        std::string tag;
        bool above;        // a value lies above the queue's entries
        bool waiting;      // "W" (grade 2) waits already
        std::string refused;  // on PostgreSQL: the player whose entry's row is refused
        std::vector<std::pair<std::string, std::string>> rooms;  // owner, the other
        std::vector<std::string> left;  // waiting at the end
    };
    const Case cases[] = {
        {"one round", "a", false, true, "", {{"W", "X1"}, {"X2", "X4"}}, {"X3", "X5"}},
        {"a value above the queue", "b", true, false, "", {{"X1", "X3"}, {"X2", "X4"}}, {"X5"}},
        {"one entry refused", "c", false, true, "X3", {{"W", "X1"}, {"X2", "X4"}}, {"X5"}},
    };
    const std::vector<std::pair<std::string, int>> arriving = {{"X1", 2}, {"X2", 1}, {"X3", 2}, {"X4", 1}, {"X5", 1}};
    for (const Case& c : cases) {
        if (!c.refused.empty() && !pg) continue;
        SCOPED_TRACE(c.what);
        auto uid = [&](const std::string& name) { return c.tag + name; };
        if (c.above) { ASSERT_FALSE(server->database().Set("pvpqueue", 5)); }
        if (c.waiting) { ASSERT_EQ(Call(uid("W"), "pvp-callEnterMatchQueue", {{"uid", uid("W")}, {"grade", 2}})["muid"], ""); }
        if (!c.refused.empty()) {
            ASSERT_TRUE(pg->Exec("CREATE FUNCTION lumo_refuse_one() RETURNS trigger AS $$ BEGIN IF NEW.path = 'pvpqueue/" +
                                 uid(c.refused) + "' AND NEW.value IS NOT NULL THEN RAISE EXCEPTION 'refused'; END IF; "
                                 "RETURN NEW; END $$ LANGUAGE plpgsql").ok());
            ASSERT_TRUE(pg->Exec("CREATE TRIGGER lumo_refuse_one BEFORE INSERT OR UPDATE ON lumo_nodes "
                                 "FOR EACH ROW EXECUTE FUNCTION lumo_refuse_one()").ok());
        }
        // Every call made before any runs.
        std::vector<std::unique_ptr<Game>> games;
        std::map<std::string, std::optional<FunctionResult>> answers;
        for (const auto& [name, grade] : arriving) {
            games.push_back(std::make_unique<Game>(*server, uid(name)));
            games.back()->functions.Call("pvp-callEnterMatchQueue", {{"uid", uid(name)}, {"username", name}, {"grade", grade}},
                                         [&answers, name](const FunctionResult& r) { answers[name] = r; });
        }
        for (int i = 0; i < 4; ++i) {
            platform::Time::BeginFrame(1.0f / 60);
            platform::Dispatch::Drain();
        }
        if (!c.refused.empty()) {
            ASSERT_TRUE(pg->Exec("DROP TRIGGER lumo_refuse_one ON lumo_nodes").ok());
            ASSERT_TRUE(pg->Exec("DROP FUNCTION lumo_refuse_one()").ok());
        }
        for (const auto& [name, grade] : arriving) {
            ASSERT_TRUE(answers[name]) << name;
            if (name == c.refused) {
                EXPECT_EQ(answers[name]->error.code, ErrorCode::WriteFailed);
                EXPECT_TRUE(Get("pvpqueue/" + uid(name)).is_null());
            } else {
                EXPECT_FALSE(answers[name]->error) << name << ": " << answers[name]->error.message;
            }
        }
        for (const auto& [owner, other] : c.rooms) {
            SCOPED_TRACE(owner + " with " + other);
            // The later of the two hears its room in the answer, the earlier on its entry.
            const std::string muid = json::parse(answers[other]->data).value("muid", "");
            ASSERT_FALSE(muid.empty());
            EXPECT_EQ(Get("pvpqueue/" + uid(owner) + "/muid"), muid);
            EXPECT_EQ(Get("pvpqueue/" + uid(other) + "/muid"), muid);
            EXPECT_EQ(Get("pvpmatch/" + muid + "/roomData/owner"), uid(owner));
            EXPECT_EQ(Get("pvpmatch/" + muid + "/roomData/players").size(), 2u);
            if (pg) { EXPECT_EQ(pg->Read({"pvpqueue", uid(owner), "muid"}), std::optional<json>(muid)); }
        }
        for (const std::string& name : c.left) {
            EXPECT_TRUE(Get("pvpqueue/" + uid(name)).is_object()) << name;
            EXPECT_FALSE(Get("pvpqueue/" + uid(name)).contains("muid")) << name;
            EXPECT_EQ(Call(uid(name), "pvp-callExitMatchQueue", {{"uid", uid(name)}})["code"], 0);
        }
    }
}

// A queue entry whose device stopped asking (the device asks again 2 s after entering and
// leaves 2 s after an answer without a room) is a ghost: never paired, and removed.
TEST_P(BattleStoreTest, AQueueEntryItsDeviceNoLongerAsksForIsNeitherPairedNorKept) {
    EXPECT_EQ(Call("A", "pvp-callEnterMatchQueue", {{"uid", "A"}, {"username", "A"}, {"grade", 1}})["muid"], "");
    clock->Advance(5);  // A's device is gone
    EXPECT_EQ(Call("B", "pvp-callEnterMatchQueue", {{"uid", "B"}, {"username", "B"}, {"grade", 1}})["muid"], "");
    EXPECT_TRUE(Get("pvpqueue/A").is_null());
    EXPECT_EQ(Call("B", "pvp-callExitMatchQueue", {{"uid", "B"}})["code"], 0);

    // A device that asks again in time stays in the queue as long as it asks.
    EXPECT_EQ(Call("C", "pvp-callEnterMatchQueue", {{"uid", "C"}, {"username", "C"}, {"grade", 2}})["muid"], "");
    clock->Advance(3);
    EXPECT_EQ(Call("C", "pvp-callSetMatchAll", {{"uid", "C"}})["muid"], "");
    clock->Advance(3);
    const std::string muid = Call("D", "pvp-callEnterMatchQueue", {{"uid", "D"}, {"username", "D"}, {"grade", 2}})["muid"];
    EXPECT_FALSE(muid.empty());
    EXPECT_EQ(Get("pvpqueue/C/muid"), muid);

    // A ghost that had waited out the queue alone (its leave lost) fell back to a game against
    // AI, counted as it goes; one never asked again for (A's) is no battle.
    auto battles = [&](const std::string& uid) { return BattlesOf(server->database(), uid); };
    EXPECT_EQ(Call("E", "pvp-callEnterMatchQueue", {{"uid", "E"}, {"username", "E"}, {"grade", 3}})["muid"], "");
    clock->Advance(2);
    EXPECT_EQ(Call("E", "pvp-callSetMatchAll", {{"uid", "E"}})["muid"], "");
    clock->Advance(5);
    EXPECT_EQ(Call("F", "pvp-callEnterMatchQueue", {{"uid", "F"}, {"username", "F"}, {"grade", 4}})["muid"], "");
    EXPECT_TRUE(Get("pvpqueue/E").is_null());
    EXPECT_EQ(battles("E"), 1);
    EXPECT_EQ(battles("A"), 0);
}

// The partner is the oldest waiting entry of the caller's grade however full the queue (here
// of paired entries still waiting for their devices' leave), ties to the smaller uid, also
// when an entry was written into the queue by another hand than the pairing's; a ghost among
// them is removed and counted as before.
TEST_P(BattleStoreTest, ThePartnerIsTheOldestWaitingEntryOfItsGradeHoweverFullTheQueue) {
    for (int i = 0; i < 12; ++i) {
        const std::string one = "P" + std::to_string(i) + "a", two = "P" + std::to_string(i) + "b";
        Call(one, "pvp-callEnterMatchQueue", {{"uid", one}, {"username", one}, {"grade", 1 + i % 2}});
        ASSERT_NE(Call(two, "pvp-callEnterMatchQueue", {{"uid", two}, {"username", two}, {"grade", 1 + i % 2}})["muid"], "");
    }
    struct Waiting {
        std::string uid;
        json grade;
        std::optional<double> writtenAt;  // none: entered by its call; else written into the queue, entered then
    };
    struct Caller {
        std::string uid;
        int grade;
        std::string partner;  // "": none
    };
    struct Case {
        const char* what;
        std::vector<Waiting> waiting;  // in this order, 0.1 s apart (times from the case's start)
        std::vector<std::string> pairedElsewhere;  // then given a "muid" by a write into the queue
        std::vector<Caller> callers;
        bool treeOnly;  // how the embedded store's queue takes a value PostgreSQL compares as text
    };
    const Case cases[] = {
        {"the oldest of the grade", {{"a1", 1, {}}, {"a2", 2, {}}, {"a0", 1, -1.0}, {"a3", 1, 0.05}}, {},
         {{"a4", 1, "a0"}, {"a5", 2, "a2"}, {"a6", 1, "a1"}, {"a7", 1, "a3"}, {"a8", 1, ""}}, false},
        {"none of the grade", {{"b1", 2, {}}}, {}, {{"b2", 4, ""}, {"b3", 2, "b1"}}, false},
        {"entered at the same time", {{"c2", 3, 0.0}, {"c1", 3, 0.0}}, {}, {{"c3", 3, "c1"}, {"c4", 3, "c2"}}, false},
        {"written into the queue", {{"d1", 1, {}}, {"d0", 1, -2.0}}, {}, {{"d2", 1, "d0"}, {"d3", 1, "d1"}}, false},
        {"paired by a write into the queue", {{"f1", 2, {}}}, {"f1"}, {{"f2", 2, ""}, {"f3", 2, "f2"}}, false},
        {"a grade that is no number", {{"e0", "1", -3.0}, {"e1", 1, {}}}, {}, {{"e2", 1, "e1"}, {"e3", 1, ""}}, true},
    };
    std::vector<std::string> left;
    for (const Case& c : cases) {
        if (c.treeOnly && pg) continue;
        SCOPED_TRACE(c.what);
        const double start = clock->Wall();
        for (const Waiting& w : c.waiting) {
            if (!w.writtenAt) {
                ASSERT_EQ(Call(w.uid, "pvp-callEnterMatchQueue", {{"uid", w.uid}, {"username", w.uid}, {"grade", w.grade}})["muid"], "");
            } else {
                const double at = start + *w.writtenAt;
                ASSERT_FALSE(server->database().Set("pvpqueue/" + w.uid, {{"uid", w.uid}, {"username", w.uid}, {"grade", w.grade},
                                                                           {"enteredAt", at}, {"seenAt", clock->Wall()}}));
            }
            clock->Advance(0.1);
        }
        for (const std::string& uid : c.pairedElsewhere) {
            ASSERT_FALSE(server->database().Set("pvpqueue/" + uid + "/muid", "elsewhere"));
        }
        for (const Caller& caller : c.callers) {
            SCOPED_TRACE(caller.uid);
            const std::string muid = Call(caller.uid, "pvp-callEnterMatchQueue",
                                          {{"uid", caller.uid}, {"username", caller.uid}, {"grade", caller.grade}})["muid"];
            if (caller.partner.empty()) {
                EXPECT_EQ(muid, "");
                left.push_back(caller.uid);
                continue;
            }
            ASSERT_NE(muid, "");
            EXPECT_EQ(Get("pvpqueue/" + caller.partner + "/muid"), muid);
            EXPECT_EQ(Get("pvpmatch/" + muid + "/roomData/owner"), caller.partner);
            EXPECT_TRUE(Get("pvpmatch/" + muid + "/roomData/players/" + caller.uid).is_object());
        }
        // Those still waiting leave, as their devices do.
        for (const std::string& uid : left) EXPECT_EQ(Call(uid, "pvp-callExitMatchQueue", {{"uid", uid}})["code"], 0);
        left.clear();
        if (c.treeOnly) { ASSERT_FALSE(server->database().Remove("pvpqueue/e0")); }
    }

    // A waiting device gone silent after asking again is a ghost: removed by the next entry,
    // its wait counted as the game against AI it fell back to; the paired entries stay ...
    auto battles = [&](const std::string& uid) { return BattlesOf(server->database(), uid); };
    ASSERT_EQ(Call("G", "pvp-callEnterMatchQueue", {{"uid", "G"}, {"username", "G"}, {"grade", 1}})["muid"], "");
    clock->Advance(2);
    ASSERT_EQ(Call("G", "pvp-callSetMatchAll", {{"uid", "G"}})["muid"], "");
    clock->Advance(5);
    EXPECT_EQ(Call("H", "pvp-callEnterMatchQueue", {{"uid", "H"}, {"username", "H"}, {"grade", 1}})["muid"], "");
    EXPECT_TRUE(Get("pvpqueue/G").is_null());
    EXPECT_EQ(battles("G"), 1);
    EXPECT_TRUE(Get("pvpqueue/P0a").contains("muid"));
    EXPECT_TRUE(Get("pvpqueue/a4").contains("muid"));
    // ... until their rooms' time is up: then the next pairing removes every one of them.
    clock->Advance(46);
    EXPECT_EQ(Call("H", "pvp-callSetMatchAll", {{"uid", "H"}})["muid"], "");
    const json queue = Get("pvpqueue");
    ASSERT_TRUE(queue.is_object());
    EXPECT_EQ(queue.size(), 1u) << queue.dump();
    EXPECT_TRUE(queue.contains("H"));
}

// No room outlives its game: a room never started goes at its open deadline, a room left in
// play is judged at its play deadline (also by a server started again on what the store
// kept), and a room over goes a while after its result, its streams and deadline with it.
TEST_P(BattleStoreTest, NoRoomOutlivesItsGame) {
    const std::string unstarted = Room("A", "B", false);
    clock->Advance(44);
    EXPECT_TRUE(Get("pvpmatch/" + unstarted + "/roomData").is_object());
    clock->Advance(2);
    EXPECT_TRUE(Get("pvpmatch/" + unstarted).is_null());
    EXPECT_TRUE(Get("_battle/pvpmatch/" + unstarted).is_null());

    const std::string left = Room("A", "B");
    {
        Game a(*server, "A");
        std::optional<Error> written;
        a.db.SetValue("pvpmatch/" + left + "/playersAction/A",
                      {{"score", 0}, {"remainSec", 60.0}, {"remainCard", 52}, {"actions", json::array()}},
                      [&](const Error& e) { written = e; });
        for (int i = 0; i < 3; ++i) platform::Dispatch::Drain();
        ASSERT_TRUE(written && !*written);
    }
    clock->Advance(89);
    EXPECT_EQ(Get("pvpmatch/" + left + "/roomData/state"), "play");
    clock->Advance(2);  // 60 s of game and 30 s more: neither reported, neither won
    EXPECT_EQ(Get("pvpmatch/" + left + "/roomData/state"), "result");
    EXPECT_EQ(Get("pvpmatch/" + left + "/roomData/winner/uid"), "draw");
    clock->Advance(57);
    EXPECT_TRUE(Get("pvpmatch/" + left + "/roomData").is_object()) << "kept for the result screen";
    clock->Advance(2);
    EXPECT_TRUE(Get("pvpmatch/" + left).is_null());
    EXPECT_TRUE(Get("_battle/pvpmatch/" + left).is_null());

    // The server killed mid-game and started again: its stored deadline is armed again, and a
    // room an older server left without one gets the deadline of its phase.
    const std::string stored = Room("C", "D");
    const std::string bare = Room("E", "F");
    ASSERT_FALSE(server->database().Remove("_battle/pvpmatch/" + bare));
    clock->Advance(30);
    Restart();
    clock->Advance(59);
    EXPECT_EQ(Get("pvpmatch/" + stored + "/roomData/state"), "play");
    EXPECT_EQ(Get("pvpmatch/" + bare + "/roomData/state"), "play");
    clock->Advance(2);
    EXPECT_EQ(Get("pvpmatch/" + stored + "/roomData/state"), "result");
    EXPECT_EQ(Get("pvpmatch/" + bare + "/roomData/state"), "result");
    clock->Advance(61);
    EXPECT_TRUE(Get("pvpmatch/" + stored).is_null());
    EXPECT_TRUE(Get("pvpmatch/" + bare).is_null());

    // Survival: a room never started goes with its open entry and its seats; a room in play
    // goes a while after its last person is out (here: one dead, one silent).
    const std::string started = Survival({"P1", "P2"}, true);
    const std::string gathering = Survival({"S1", "S2"}, false);
    EXPECT_EQ(Call("P1", "survival-callHeartBeat", {{"uid", "P1"}, {"muid", started}, {"hp", 0.0}})["isDead"], true);
    clock->Advance(12);
    EXPECT_EQ(Get("survival/" + started + "/user/P2/state"), "dead");
    EXPECT_TRUE(Get("survival/" + started + "/roomState").is_object()) << "kept for the ranks asked";
    clock->Advance(50);
    EXPECT_TRUE(Get("survival/" + gathering).is_null());
    EXPECT_TRUE(Get("_battle/survival/" + gathering).is_null());
    EXPECT_TRUE(Get("_battle/survivalOpen/" + gathering).is_null());
    EXPECT_TRUE(Get("_battle/survivalSeat/S1").is_null());
    EXPECT_TRUE(Get("survival/" + started + "/roomState").is_object());
    Restart();
    clock->Advance(12);
    EXPECT_TRUE(Get("survival/" + started).is_null());
    EXPECT_TRUE(Get("_battle/survival/" + started).is_null());
    EXPECT_TRUE(Get("_battle/survivalSeat/P1").is_null());
}

INSTANTIATE_TEST_SUITE_P(Stores, BattleStoreTest,
                         ::testing::Values(server_test::Store::Embedded, server_test::Store::Postgres),
                         server_test::StoreName);

}  // namespace
