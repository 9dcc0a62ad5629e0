// Two lumo-server processes on one PostgreSQL database: sign-in, streams and
// the PvP queue work across them, and a restart loses nothing answered.

#include <httplib.h>

#include <map>
#include <set>

#include "ServerProcess.h"
#include "backend/server/PgStore.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using nlohmann::json;
using server_test::NetGame;
using server_test::PumpUntil;
using server_test::ServerProcess;
using server_test::Store;

namespace {

class SharedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Dispatch::Clear();
        platform::Time::Reset();
    }
    void TearDown() override { platform::Dispatch::Clear(); }

    static json Answer(const FunctionResult& result) {
        if (result.error) return {{"refused", std::string(ErrorCodeName(result.error.code))}};
        json parsed = json::parse(result.data, nullptr, false);
        return parsed.is_object() ? parsed : json{{"unreadable", result.data}};
    }
    // Reads until the node satisfies `want` (the other server hears of a
    // change a moment after it was answered).
    static json ReadUntil(NetGame& game, const std::string& path, const std::function<bool(const json&)>& want) {
        json value;
        PumpUntil([&] {
            const ReadResult read = game.Read(path);
            value = read.error ? json() : read.snapshot.Value();
            // A read just after a reconnection may fail or find nothing yet.
            return value.is_object() && want(value);
        });
        return value.is_object() ? value : json::object();
    }

    testing_support::TempDir dir;
    std::vector<std::string> db = server_test::StoreArgs(Store::Postgres);
    ServerProcess one{(dir.path() / "one").string(), db};
    ServerProcess two{(dir.path() / "two").string(), db};
};

TEST_F(SharedDatabaseTest, AWriteOnOneServerReachesAStreamOnTheOtherAndSignInIsShared) {
    NetGame a(one.url());
    ASSERT_TRUE(a.SignIn("pA"));
    // The same install on the other server: its secret and player id hold there.
    NetGame same(two.url());
    bool done = false;
    Error failure;
    same.link.SignIn(a.credentials, [&](const Error& error, const RemoteLink::Credentials&) { failure = error, done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_FALSE(failure) << failure.message;
    done = false;
    same.link.SignInPlayer(server_test::PlayerAssertion("pA", a.credentials.installId), [&](const Error& error) { failure = error, done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_FALSE(failure) << failure.message;
    // Another install cannot take the player id on either server.
    NetGame other(two.url());
    ASSERT_TRUE(other.SignIn());
    done = false;
    other.link.SignInPlayer(server_test::PlayerAssertion("pA", other.credentials.installId), [&](const Error& error) { failure = error, done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(failure.code, ErrorCode::PermissionDenied);

    std::vector<json> heard;
    same.db.Subscribe("save_data/pA", [&](const ValueChangedEvent& e) {
        if (!e.error) heard.push_back(e.snapshot.Value());
    });
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 1; }));
    EXPECT_TRUE(a.Write("save_data/pA", {{"coins", 3}}).ok());
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard.back(), json({{"coins", 3}}));
    EXPECT_TRUE(a.Write("save_data/pA/coins", 4).ok());
    ASSERT_TRUE(PumpUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard.back(), json({{"coins", 4}}));
}

// A read on one server right after a write answered on the other finds the write: it is read
// from the database, not from a cache that hears of the write a moment later.
TEST_F(SharedDatabaseTest, AReadOnOneServerFindsAWriteAnsweredOnTheOther) {
    httplib::Client first("127.0.0.1", one.port()), second("127.0.0.1", two.port());
    first.set_keep_alive(true);
    second.set_keep_alive(true);
    auto install = first.Post("/auth/install", "", "application/json");
    ASSERT_TRUE(install && install->status == 200);
    auto issued = first.Post("/auth/token", install->body, "application/json");
    ASSERT_TRUE(issued && issued->status == 200);
    const json token = json::parse(issued->body);
    const httplib::Headers auth = {{"Authorization", "Bearer " + token["token"].get<std::string>()}};
    const std::string path = "/save_data/" + token["uid"].get<std::string>() + ".json";
    int stale = 0;
    for (int i = 0; i < 300; ++i) {
        auto written = first.Put(path, auth, json{{"coins", i}}.dump(), "application/json");
        ASSERT_TRUE(written && written->status == 200) << (written ? written->body : "no answer");
        auto read = second.Get(path, auth);
        ASSERT_TRUE(read && read->status == 200);
        if (json::parse(read->body, nullptr, false) != json{{"coins", i}}) ++stale;
    }
    EXPECT_EQ(stale, 0) << "reads that missed the write just answered";
}

TEST_F(SharedDatabaseTest, PlayersEnteringTheQueueOnBothServersAtOnceArePairedOnceEach) {
    constexpr int kPlayers = 12;
    std::vector<std::unique_ptr<NetGame>> games;
    for (int i = 0; i < kPlayers; ++i) {
        games.push_back(std::make_unique<NetGame>(i % 2 ? two.url() : one.url()));
        ASSERT_TRUE(games.back()->SignIn("p" + std::to_string(i)));
    }
    // Every call in flight before any answer.
    std::vector<std::optional<FunctionResult>> answers(kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
        games[i]->functions.Call("pvp-callEnterMatchQueue", {{"uid", games[i]->uid()}, {"grade", 1}},
                                 [&answers, i](const FunctionResult& r) { answers[i] = r; });
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& a : answers) if (!a) return false;
        return true;
    }, 10));
    // Who is left waiting widens the search, as the game does after a while.
    std::vector<std::string> muids(kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
        ASSERT_FALSE(answers[i]->error) << answers[i]->error.message;
        muids[i] = Answer(*answers[i]).value("muid", "");
    }
    for (int i = 0; i < kPlayers; ++i) {
        const std::string path = "pvpqueue/" + games[i]->uid();
        if (muids[i].empty()) {
            const json entry = ReadUntil(*games[i], path, [](const json& v) { return v.contains("muid"); });
            if (entry.contains("muid")) muids[i] = entry["muid"];
        }
        if (muids[i].empty()) muids[i] = Answer(games[i]->Call("pvp-callSetMatchAll", {{"uid", games[i]->uid()}})).value("muid", "");
    }
    for (int i = 0; i < kPlayers; ++i) {
        if (muids[i].empty()) {
            const json entry = ReadUntil(*games[i], "pvpqueue/" + games[i]->uid(), [](const json& v) { return v.contains("muid"); });
            muids[i] = entry.value("muid", "");
        }
        ASSERT_FALSE(muids[i].empty()) << "player " << i << " was never paired";
        // The entry and the answer agree.
        EXPECT_EQ(ReadUntil(*games[i], "pvpqueue/" + games[i]->uid(), [](const json& v) { return v.contains("muid"); })
                      .value("muid", ""),
                  muids[i]);
    }
    std::map<std::string, std::set<std::string>> rooms;
    for (int i = 0; i < kPlayers; ++i) rooms[muids[i]].insert(games[i]->uid());
    EXPECT_EQ(rooms.size(), static_cast<size_t>(kPlayers / 2));
    for (int i = 0; i < kPlayers; ++i) {
        const auto& members = rooms[muids[i]];
        EXPECT_EQ(members.size(), 2u) << muids[i];
        const json room = ReadUntil(*games[i], "pvpmatch/" + muids[i] + "/roomData", [](const json& v) { return v.is_object(); });
        std::set<std::string> listed;
        const json players = room.value("players", json::object());
        for (const auto& [uid, p] : players.items()) listed.insert(uid);
        EXPECT_EQ(listed, members);
    }
}

TEST_F(SharedDatabaseTest, TwoServersNeverPairOneWaitingPlayerTwice) {
    // Rounds of three: one waits; then one newcomer on each server at once.
    // One pair forms and one player is left waiting, whoever they are.
    for (int round = 0; round < 8; ++round) {
        const std::string tag = std::to_string(round);
        NetGame waiting(one.url()), first(one.url()), second(two.url());
        ASSERT_TRUE(waiting.SignIn("w" + tag));
        ASSERT_TRUE(first.SignIn("f" + tag));
        ASSERT_TRUE(second.SignIn("s" + tag));
        ASSERT_EQ(Answer(waiting.Call("pvp-callEnterMatchQueue", {{"uid", waiting.uid()}, {"grade", 3}})).value("muid", "?"), "");
        std::optional<FunctionResult> a, b;
        first.functions.Call("pvp-callEnterMatchQueue", {{"uid", first.uid()}, {"grade", 3}}, [&](const FunctionResult& r) { a = r; });
        second.functions.Call("pvp-callEnterMatchQueue", {{"uid", second.uid()}, {"grade", 3}}, [&](const FunctionResult& r) { b = r; });
        ASSERT_TRUE(PumpUntil([&] { return a && b; }));
        const std::string muidA = Answer(*a).value("muid", ""), muidB = Answer(*b).value("muid", "");
        ASSERT_FALSE(muidA.empty() && muidB.empty()) << "round " << round << ": no one was paired";

        NetGame* players[] = {&waiting, &first, &second};
        std::map<std::string, std::string> entries;  // uid -> the muid its entry names
        auto look = [&] {
            entries.clear();
            for (NetGame* p : players) {
                const json entry = p->Read("pvpqueue/" + p->uid()).snapshot.Value();
                if (entry.is_object() && entry.contains("muid")) entries[p->uid()] = entry["muid"];
            }
            return entries.size() >= 2;
        };
        ASSERT_TRUE(PumpUntil(look)) << "round " << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        look();
        std::set<std::string> rooms;
        for (const auto& [uid, muid] : entries) rooms.insert(muid);
        EXPECT_EQ(entries.size(), 2u) << "round " << round << ": a player was paired twice";
        EXPECT_EQ(rooms.size(), 1u) << "round " << round << ": a player was paired twice";
        for (const std::string& answered : {muidA, muidB}) {
            if (!answered.empty()) { EXPECT_EQ(answered, *rooms.begin()) << "round " << round; }
        }
        for (NetGame* p : players) EXPECT_EQ(Answer(p->Call("pvp-callExitMatchQueue", {{"uid", p->uid()}}))["code"], 0);
    }
}

// Leaving the queue is answered only once the entry is gone from the
// database: a removal the database refuses answers a failure, and the entry
// stays where both servers and the player find it; once it can be removed it
// is gone for the other server too.
TEST_F(SharedDatabaseTest, AQueueEntryLeftIsGoneForBothServersOrTheLeaveFails) {
    NetGame player(one.url()), watcher(two.url());
    ASSERT_TRUE(player.SignIn("leaving"));
    ASSERT_EQ(Answer(player.Call("pvp-callEnterMatchQueue", {{"uid", player.uid()}, {"grade", 2}})).value("muid", "?"), "");
    const std::string path = "pvpqueue/" + player.uid();
    std::string why;
    auto admin = backend::PgStore::Open(db.at(1), why);
    ASSERT_TRUE(admin) << why;
    ASSERT_TRUE(admin->Exec("CREATE FUNCTION lumo_keep_queue() RETURNS trigger AS $$ BEGIN "
                            "IF OLD.path LIKE 'pvpqueue/%' THEN RAISE EXCEPTION 'kept'; END IF; RETURN OLD; END $$ "
                            "LANGUAGE plpgsql")
                    .ok());
    ASSERT_TRUE(admin->Exec("CREATE TRIGGER lumo_keep BEFORE DELETE ON lumo_nodes FOR EACH ROW "
                            "EXECUTE FUNCTION lumo_keep_queue()")
                    .ok());
    EXPECT_TRUE(Answer(player.Call("pvp-callExitMatchQueue", {{"uid", player.uid()}})).contains("refused"));
    EXPECT_EQ(ReadUntil(player, path, [](const json&) { return true; }).value("grade", 0), 2);
    EXPECT_EQ(admin->Read({"pvpqueue", player.uid()}).value_or(json()).value("grade", 0), 2);

    ASSERT_TRUE(admin->Exec("DROP TRIGGER lumo_keep ON lumo_nodes").ok());
    EXPECT_EQ(Answer(player.Call("pvp-callExitMatchQueue", {{"uid", player.uid()}})).value("code", -1), 0);
    EXPECT_EQ(admin->Read({"pvpqueue", player.uid()}), std::optional<json>(json()));
    // The other server hears of it: a newcomer there waits, unpaired.
    ASSERT_TRUE(watcher.SignIn("newcomer"));
    EXPECT_TRUE(PumpUntil([&] { return player.Read(path).snapshot.Value().is_null(); }));
    EXPECT_EQ(Answer(watcher.Call("pvp-callEnterMatchQueue", {{"uid", watcher.uid()}, {"grade", 2}})).value("muid", "?"), "");
}

// Both players of a room call on different servers at the same moment: each call reads the
// room as the other left it, so the last of them moves the room on.
TEST_F(SharedDatabaseTest, CallsOnOneRoomFromBothServersAtOnceAreTakenOneAfterTheOther) {
    for (int round = 0; round < 4; ++round) {
        const std::string tag = std::to_string(round);
        NetGame a(one.url()), b(two.url());
        ASSERT_TRUE(a.SignIn("ra" + tag));
        ASSERT_TRUE(b.SignIn("rb" + tag));
        EXPECT_EQ(Answer(a.Call("pvp-callEnterMatchQueue", {{"uid", a.uid()}, {"grade", 4}}))["code"], 0);
        const std::string muid = Answer(b.Call("pvp-callEnterMatchQueue", {{"uid", b.uid()}, {"grade", 4}})).value("muid", "");
        ASSERT_FALSE(muid.empty());
        const std::string room = "pvpmatch/" + muid + "/roomData";
        ASSERT_EQ(Answer(a.Call("pvp-callSetRoomData", {{"uid", a.uid()}, {"muid", muid}, {"stage", 3}, {"seed", 9}, {"difficult", 1}}))["code"], 0);
        ReadUntil(b, room, [](const json& v) { return v.value("init", false); });
        auto both = [&](const std::string& name, json pa, json pb) {
            std::optional<FunctionResult> ra, rb;
            a.functions.Call(name, std::move(pa), [&](const FunctionResult& r) { ra = r; });
            b.functions.Call(name, std::move(pb), [&](const FunctionResult& r) { rb = r; });
            EXPECT_TRUE(PumpUntil([&] { return ra && rb; }));
            EXPECT_EQ(ra ? Answer(*ra).value("code", -1) : -1, 0) << name << " round " << round;
            EXPECT_EQ(rb ? Answer(*rb).value("code", -1) : -1, 0) << name << " round " << round;
        };
        both("pvp-callSetPlayerReady", {{"uid", a.uid()}, {"muid", muid}}, {{"uid", b.uid()}, {"muid", muid}});
        // Answered only once committed: the room is in play at once, on either server.
        const json playing = a.Read(room).snapshot.Value();
        EXPECT_EQ(playing.value("state", ""), "play") << "round " << round << ": " << playing.dump();
        const json result = {{"remainSec", 1.0}, {"remainCard", 52}, {"score", 0}};
        json ra = result, rb = result;
        ra["uid"] = a.uid(), ra["muid"] = muid, rb["uid"] = b.uid(), rb["muid"] = muid;
        both("pvp-callSetResult", ra, rb);
        // Both results in: the winner at once, not after the grace period.
        const json over = b.Read(room).snapshot.Value();
        EXPECT_EQ(over.value("state", ""), "result") << "round " << round << ": " << over.dump();
        EXPECT_TRUE(over.contains("winner")) << "round " << round;
    }
}

// A room's deadline whose work the database refuses is tried again a second
// later until it is stored, whether the refusal comes with the work's rows or
// only at its COMMIT (which the server does not wait for before its next
// work): the grace after one result ends in "result" once the database takes it.
TEST_F(SharedDatabaseTest, ARoomDeadlineWhoseWorkIsRefusedIsTriedAgainUntilStored) {
    std::string why;
    auto admin = backend::PgStore::Open(db.at(1), why);
    ASSERT_TRUE(admin) << why;
    // Each refusal counted: a sequence outlives the transaction it undoes.
    ASSERT_TRUE(admin->Exec("CREATE SEQUENCE lumo_refusals").ok());
    ASSERT_TRUE(admin->Exec("CREATE FUNCTION lumo_refuse_result() RETURNS trigger AS $$ BEGIN "
                            "PERFORM nextval('lumo_refusals'); RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql")
                    .ok());
    auto refusals = [&] {
        const backend::PgResult count = admin->Exec("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM lumo_refusals");
        return count.ok() && count.rows() == 1 ? std::stoi(count.text(0, 0)) : 0;
    };
    struct Case {
        const char* what;
        const char* trigger;  // made for the room's row in "result"
    };
    const Case cases[] = {
        {"with its rows", "CREATE TRIGGER lumo_refuse BEFORE INSERT OR UPDATE ON lumo_nodes FOR EACH ROW "},
        {"at COMMIT", "CREATE CONSTRAINT TRIGGER lumo_refuse AFTER INSERT OR UPDATE ON lumo_nodes "
                      "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(round++);
        NetGame a(one.url()), b(one.url());
        ASSERT_TRUE(a.SignIn("da" + tag));
        ASSERT_TRUE(b.SignIn("db" + tag));
        EXPECT_EQ(Answer(a.Call("pvp-callEnterMatchQueue", {{"uid", a.uid()}, {"grade", 4}}))["code"], 0);
        const std::string muid = Answer(b.Call("pvp-callEnterMatchQueue", {{"uid", b.uid()}, {"grade", 4}})).value("muid", "");
        ASSERT_FALSE(muid.empty());
        const std::string room = "pvpmatch/" + muid + "/roomData";
        ASSERT_EQ(Answer(a.Call("pvp-callSetRoomData", {{"uid", a.uid()}, {"muid", muid}, {"stage", 3}, {"seed", 9}, {"difficult", 1}}))["code"], 0);
        ASSERT_EQ(Answer(a.Call("pvp-callSetPlayerReady", {{"uid", a.uid()}, {"muid", muid}}))["code"], 0);
        ASSERT_EQ(Answer(b.Call("pvp-callSetPlayerReady", {{"uid", b.uid()}, {"muid", muid}}))["code"], 0);
        ASSERT_TRUE(admin->Exec(std::string(c.trigger) + "WHEN (NEW.path = 'pvpmatch/" + muid +
                                "' AND NEW.value LIKE '%\"state\":\"result\"%') EXECUTE FUNCTION lumo_refuse_result()")
                        .ok());
        const int before = refusals();
        const json result = {{"uid", a.uid()}, {"muid", muid}, {"remainSec", 1.0}, {"remainCard", 52}, {"score", 0}};
        ASSERT_EQ(Answer(a.Call("pvp-callSetResult", result))["code"], 0);
        EXPECT_EQ(a.Read(room).snapshot.Value().value("state", ""), "gameover");
        // The grace (3 s) ends in work refused, and that work comes again.
        EXPECT_TRUE(PumpUntil([&] { return refusals() >= before + 2; }, 10)) << "refused " << refusals() - before << " times";
        EXPECT_EQ(admin->Read({"pvpmatch", muid}).value_or(json()).value("roomData", json()).value("state", ""), "gameover");
        ASSERT_TRUE(admin->Exec("DROP TRIGGER lumo_refuse ON lumo_nodes").ok());
        EXPECT_EQ(ReadUntil(a, room, [](const json& v) { return v.value("state", "") == "result"; }).value("state", ""),
                  "result");
    }
}

TEST_F(SharedDatabaseTest, SurvivalJoinsOnBothServersAtOnceEachTakeOneSeat) {
    constexpr int kPeople = 14;
    std::vector<std::unique_ptr<NetGame>> games;
    for (int i = 0; i < kPeople; ++i) {
        games.push_back(std::make_unique<NetGame>(i % 2 ? two.url() : one.url()));
        ASSERT_TRUE(games.back()->SignIn("j" + std::to_string(i)));
    }
    std::vector<std::optional<FunctionResult>> answers(kPeople);
    for (int i = 0; i < kPeople; ++i)
        games[i]->functions.Call("survival-callJoinRoom", {{"uid", games[i]->uid()}, {"userName", "J"}},
                                 [&answers, i](const FunctionResult& r) { answers[i] = r; });
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& a : answers) if (!a) return false;
        return true;
    }, 10));
    std::map<std::string, std::multiset<std::string>> seated;  // room -> who it lists
    std::map<std::string, std::string> joined;  // uid -> the room it was answered
    for (int i = 0; i < kPeople; ++i) {
        const json answer = Answer(*answers[i]);
        ASSERT_EQ(answer.value("code", -1), 0) << answer.dump();
        joined[games[i]->uid()] = answer.value("muid", "");
    }
    for (int i = 0; i < kPeople; ++i) {
        const std::string muid = joined[games[i]->uid()];
        if (seated.count(muid)) continue;
        // Read by one it seated (only they may); the other server hears of it a moment later.
        const json state = ReadUntil(*games[i], "survival/" + muid + "/roomState",
                                     [&](const json& v) { return v.contains("userUIDs"); });
        for (const auto& id : state.value("userUIDs", json::array())) seated[muid].insert(id.get<std::string>());
        EXPECT_EQ(state.value("userCount", 0), static_cast<int>(seated[muid].size())) << state.dump();
        EXPECT_LE(seated[muid].size(), 10u);
    }
    for (const auto& [uid, muid] : joined) EXPECT_EQ(seated[muid].count(uid), 1u) << uid << " in " << muid;
    size_t total = 0;
    for (const auto& [muid, people] : seated) total += people.size();
    EXPECT_EQ(total, static_cast<size_t>(kPeople));
}

TEST_F(SharedDatabaseTest, ARestartMidMatchKeepsTokensAndRooms) {
    NetGame a(one.url()), b(one.url());
    ASSERT_TRUE(a.SignIn("pA"));
    ASSERT_TRUE(b.SignIn("pB"));
    EXPECT_EQ(Answer(a.Call("pvp-callEnterMatchQueue", {{"uid", "pA"}, {"grade", 2}}))["code"], 0);
    const std::string muid = Answer(b.Call("pvp-callEnterMatchQueue", {{"uid", "pB"}, {"grade", 2}})).value("muid", "");
    ASSERT_FALSE(muid.empty());
    const std::string room = "pvpmatch/" + muid + "/roomData";
    EXPECT_EQ(Answer(a.Call("pvp-callSetRoomData", {{"uid", "pA"}, {"muid", muid}, {"stage", 3}, {"seed", 9}, {"difficult", 1}}))["code"], 0);

    one.Kill(SIGKILL);
    ASSERT_TRUE(PumpUntil([&] { return !a.connection.IsConnected(); }, 3));
    one.Restart();
    ASSERT_TRUE(PumpUntil([&] { return a.connection.IsConnected() && b.connection.IsConnected(); }));
    // The same tokens, the same room, as it was answered.
    EXPECT_EQ(a.uid(), "pA");
    const json kept = ReadUntil(a, room, [](const json& v) { return v.contains("owner"); });
    ASSERT_TRUE(kept.is_object());
    EXPECT_EQ(kept.value("owner", ""), "pA");
    EXPECT_EQ(kept.value("stage", 0), 3);
    EXPECT_EQ(Answer(a.Call("pvp-callSetPlayerReady", {{"uid", "pA"}, {"muid", muid}}))["code"], 0);
    EXPECT_EQ(Answer(b.Call("pvp-callSetPlayerReady", {{"uid", "pB"}, {"muid", muid}}))["code"], 0);
    EXPECT_EQ(ReadUntil(b, room, [](const json& v) { return v.value("state", "") == "play"; }).value("state", ""), "play");
    // And the other server sees the room as it is now.
    NetGame c(two.url());
    bool done = false;
    Error failure;
    c.link.SignIn(b.credentials, [&](const Error& error, const RemoteLink::Credentials&) { failure = error, done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    done = false;
    c.link.SignInPlayer(server_test::PlayerAssertion("pB", b.credentials.installId), [&](const Error& error) { failure = error, done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_FALSE(failure) << failure.message;
    EXPECT_EQ(ReadUntil(c, room, [](const json& v) { return v.value("state", "") == "play"; }).value("state", ""), "play");
}

}  // namespace
