/*
 * Checks which writes the database refuses and when a subscriber loses access. The Write helpers
 * send a value through a client and run frames for the answer, while other steps act on the
 * database directly, without a client. The limits are read from tree::Limits, so the tests follow
 * a change to them. A further test saves to a file and opens it again.
 */
#include "CloudTestSupport.h"

#include <string>

#include "platform/cloud/JsonTree.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using cloud_test::CloudTest;
using cloud_test::Game;
using cloud_test::Heard;
using nlohmann::json;

namespace {

class WriteLimitsTest : public CloudTest {
protected:
    // Takes JSON text, which still has to be parsed; the overload below takes a finished value.
    // The argument type picks the route: Nested returns a string, so it comes here.
    Error Write(Game& game, const std::string& path, const std::string& text) {
        Error result = MakeError(ErrorCode::Internal, "no answer");
        game.db.SetRawJsonValue(path, text, [&](const Error& error) { result = error; });
        Frames(2);
        return result;
    }
    Error Write(Game& game, const std::string& path, json value) {
        Error result = MakeError(ErrorCode::Internal, "no answer");
        game.db.SetValue(path, std::move(value), [&](const Error& error) { result = error; });
        Frames(2);
        return result;
    }
};

// Nested(3) is "[[[]]]": the depth equals levels and the text is twice as long.
std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

json ManyChildren(size_t count) {
    json object = json::object();
    for (size_t i = 0; i < count; ++i) object["k" + std::to_string(i)] = 1;
    return object;
}

TEST_F(WriteLimitsTest, ValuesBeyondTheLimitsAreRefusedAndNothingIsStored) {
    Game a(backend, "A");
    const tree::Limits limits;
    EXPECT_EQ(Write(a, "save_data/A", Nested(50000)).code, ErrorCode::InvalidData);  // ~100 KB, no crash
    EXPECT_EQ(Write(a, "save_data/A", Nested(limits.maxDepth + 1)).code, ErrorCode::InvalidData);
    // The byte 0xff occurs nowhere in valid UTF-8. The next case puts a malformed sequence in a
    // key, so keys must be checked as well as values.
    EXPECT_EQ(Write(a, "save_data/A", json{{"s", std::string("ab\xff", 3)}}).code, ErrorCode::InvalidData);
    EXPECT_EQ(Write(a, "save_data/A", json{{std::string("k\xc0\xaf", 3), 1}}).code, ErrorCode::InvalidData);
    EXPECT_EQ(Write(a, "save_data/A", json{{"s", std::string(limits.maxStringBytes + 1, 'x')}}).code,
              ErrorCode::InvalidData);
    EXPECT_EQ(Write(a, "save_data/A", ManyChildren(limits.maxChildren + 1)).code, ErrorCode::InvalidData);
    // The two quotes take the text two bytes over maxWriteBytes.
    EXPECT_EQ(Write(a, "save_data/A", "\"" + std::string(limits.maxWriteBytes, 'x') + "\"").code,
              ErrorCode::InvalidData);
    // All the refused writes went to this one path, so null shows that none was stored even in
    // part.
    EXPECT_TRUE(backend.database().Get("save_data/A").is_null());

    // At the limits the write is taken.
    EXPECT_TRUE(Write(a, "save_data/A", Nested(limits.maxDepth)).ok());
    EXPECT_TRUE(Write(a, "save_data/A", json{{"name", "\xea\xb0\x80\xf0\x9f\x82\xa1"}}).ok());
}

TEST_F(WriteLimitsTest, AnInvalidStringByTheAdminAccessNeverBreaksTheSaveFile) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "db.json";
    Database::Options options;
    options.file = file;
    options.flushInterval = std::chrono::milliseconds(0);
    {
        Database db(options);
        // The JSON library throws when it writes out invalid UTF-8, so a stored string like this
        // would break each later save. It has to be refused on entry.
        EXPECT_EQ(db.Set("a", std::string("\xff\xfe", 2)).code, ErrorCode::InvalidData);
        EXPECT_TRUE(db.Set("b", 1).ok());
        EXPECT_TRUE(db.Flush());
    }  // the destructor saves and must not throw
    // Opened only after the first database has closed. Reading "b" back shows that the file was
    // written and still parses.
    Database again(options);
    EXPECT_EQ(again.Get("b"), 1);
}

TEST_F(WriteLimitsTest, ASubscriberTakenOutOfTheRoomStopsHearingIt) {
    auto& db = backend.database();
    // B may read the room's state only while listed under players, which the removal below undoes.
    db.Set("pvpmatch/m1/roomData", {{"state", "open"}, {"players", {{"A", {{"uid", "A"}}}, {"B", {{"uid", "B"}}}}}});
    Game b(backend, "B");
    Heard heard;
    b.db.Subscribe("pvpmatch/m1/roomData/state", heard.Handler());
    Frames(2);
    ASSERT_EQ(heard.values.size(), 1u);

    // Both changes are made before a frame runs, so the new state must be withheld although B's
    // subscription was valid when it was made.
    db.Remove("pvpmatch/m1/roomData/players/B");
    db.Set("pvpmatch/m1/roomData/state", "play");
    Frames(2);
    EXPECT_EQ(heard.values.size(), 1u);
    ASSERT_EQ(heard.errors.size(), 1u);
    EXPECT_EQ(heard.errors[0], ErrorCode::PermissionDenied);

    // A connection whose identity changes stops hearing the old identity's save.
    db.Set("save_data/B", {{"coins", 1}});
    Heard save;
    b.db.Subscribe("save_data/B", save.Handler());
    Frames(2);
    // The new identity has to be in place before the second write; coins 2 must then not reach the
    // old subscription.
    b.connection.SetIdentity({"C", {}});
    db.Set("save_data/B", {{"coins", 2}});
    Frames(2);
    EXPECT_EQ(save.values, std::vector<json>{json({{"coins", 1}})});
    EXPECT_EQ(save.errors, std::vector<ErrorCode>{ErrorCode::PermissionDenied});
}

}  // namespace
