// The leaderboard client against a recording sender: what each request puts
// on the wire (URL, method, headers, form) and how replies are read.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/LeaderboardClient.h"
#include "support/LogCapture.h"

namespace {

using Json = nlohmann::json;
using Group = LeaderboardClient::Rank_GroupID;
using Category = LeaderboardClient::Rank_CategoryID;
using Direction = LeaderboardClient::SortingDirection;

// Root, secret and timestamp are fixed so that URLs, headers and signatures come out the same on
// every run. The expected signatures below are literal text, so changing an input they are
// computed from breaks those tests.
constexpr const char* kRoot = "https://lb.example.org";
constexpr const char* kSecret = "test-secret";
constexpr const char* kStamp = "1700000000000";

// Runs the client without a network. Requests are kept in the order they were made, and none is
// answered until a test calls Reply, so each test decides when a reply arrives and what it holds.
// Config and identity are plain members that tests edit between calls.
class LeaderboardClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only stores the request. Its callback stays inside the stored data and runs when Reply
        // picks it by index.
        client.SetSender([this](Vexa::NetRequestUrlData data) { sent.push_back(std::move(data)); });
        // The hooks read the members at the time of the call, so a change to config or identity
        // applies to the next request without installing the hook again.
        client.SetConfig([this] { return config; });
        client.SetIdentity([this] { return identity; });
        client.SetTimestamp([] { return std::string(kStamp); });
        // Records true when the loading overlay is shown and false when it is hidden, which lets
        // tests check the order as well as the count.
        client.SetLoadingHook([this](bool visible) { loading.push_back(visible); });
    }
    // Returns a marker instead of an empty string, so that a missing header can be told from an
    // empty one. The request must have headers, since the optional is read without a check.
    std::string Header(size_t i, const std::string& name) const {
        for (const auto& [key, value] : *sent.at(i).headerData)
            if (key == name) return value;
        return "<none>";
    }
    // Gives the same marker for a request without a form and for a form without the field. Values
    // are compared as the text FormText makes of them, so a score of 4321 is matched as "4321".
    std::string Field(size_t i, const std::string& name) const {
        if (!sent.at(i).sendData) return "<none>";
        for (const auto& [key, value] : *sent.at(i).sendData)
            if (key == name) return Vexa::WebRequestQueue::FormText(value);
        return "<none>";
    }
    // Runs the callback before returning, so results can be checked on the next line. On a failed
    // request the reply is the error text as a JSON string.
    void Reply(size_t i, bool ok, const Json& reply) { sent.at(i).callBack(ok, reply); }

    LeaderboardClient client;
    LeaderboardClient::Config config{kRoot, "client-key", kSecret};
    // The last value is the sign-in token. While it is empty, requests carry no Authorization
    // header.
    LeaderboardClient::Identity identity{"player-1", "Ann", 7, "player-1", ""};
    std::vector<Vexa::NetRequestUrlData> sent;
    std::vector<bool> loading;
};

// The two rows differ only in the prev flag, which swaps lb for lb-prev in the path. That alone
// gives a different signature, while the query stays the same.
TEST_F(LeaderboardClientTest, ListsAreSignedOverThePathOnlyWithHeadersInOrder) {
    struct Case {
        bool prev;
        const char* url;
        const char* signature;
    } cases[] = {
        {false, "https://lb.example.org/oxmire-app-leaderboard/lb/17/board/list?category=battle&minRank=1&maxRank=50&direction=DESC",
         "B4GdobZiMrrdr9nl1G3zKyyCGR1KmHIMEFNGYvAybHQ="},
        {true, "https://lb.example.org/oxmire-app-leaderboard/lb-prev/17/board/list?category=battle&minRank=1&maxRank=50&direction=DESC",
         "RlWMaIIP5O2C8y0lOKXigKjDieyu1JFC1UC+/5yMlRU="},
    };
    for (const Case& c : cases) {
        // Cleared on every pass so that index 0 is always the request of the current row.
        sent.clear();
        client.GetMinMaxRankInfo(1, 50, Group::battle_weekly, Category::battle, Direction::DESC, {}, c.prev, false);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].tag, c.url);
        EXPECT_FALSE(sent[0].sendData.has_value());
        EXPECT_EQ(sent[0].method, Vexa::NetMethod::Auto);
        const auto& headers = *sent[0].headerData;
        // The count is checked along with the order, so an extra header would fail here too.
        ASSERT_EQ(headers.size(), 3u);
        EXPECT_EQ(headers[0], (std::pair<std::string, std::string>{"x-timestamp", kStamp}));
        EXPECT_EQ(headers[1], (std::pair<std::string, std::string>{"x-client-key", "client-key"}));
        EXPECT_EQ(headers[2], (std::pair<std::string, std::string>{"x-signature", c.signature}));
    }
}

TEST_F(LeaderboardClientTest, RankRangesAndPageSizesAreClamped) {
    struct Range {
        // A low minimum is raised to 1, so -4..3 goes out as 1..3, and 0..0 becomes 1..11. A wide
        // range is cut to 100 ranks: 5..300 ends at 104, which is 5 + 99.
        int min, max, sentMin, sentMax;
    } ranges[] = {{0, 0, 1, 11}, {5, 300, 5, 104}, {1, 50, 1, 50}, {-4, 3, 1, 3}};
    for (const Range& r : ranges) {
        sent.clear();
        client.GetRankInfo_MinMaxRank(r.min, r.max, Group::score, Category::level_challenge, Direction::DESC, {}, false);
        ASSERT_EQ(sent.size(), 1u);
        // The search text ends with "&" so that the whole number has to match. Without it an
        // expected 11 would also be found in 110.
        EXPECT_NE(sent[0].tag.find("&minRank=" + std::to_string(r.sentMin) + "&maxRank=" + std::to_string(r.sentMax) +
                                   "&"),
                  std::string::npos)
            << r.min << ".." << r.max << ": " << sent[0].tag;
    }
    struct Page {
        int count, pageSize;
    } pages[] = {{-3, 10}, {250, 100}, {0, 0}, {37, 37}};
    for (const Page& p : pages) {
        sent.clear();
        client.GetRankInfo_UserAroundRank("player-1", p.count, Group::score, Category::daily_challenge, {}, false);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].tag, std::string(kRoot) +
                                   "/oxmire-app-leaderboard/lb/8/board/list-around/player-1?category=daily_challenge&pageSize=" +
                                   std::to_string(p.pageSize));
    }
}

// An empty nickname is replaced by "User" and the last five characters of the id: "player-12345"
// gives "User12345". A shorter id is used whole, so "abc" gives "Userabc".
TEST_F(LeaderboardClientTest, UploadFormsCarryThePayloadAndOnlyBattleUploadsOverwrite) {
    struct Case {
        const char* nickname;
        const char* id;
        bool battle;
        const char* payload;
        const char* overwrite;
    } cases[] = {
        {"Ann", "player-1", false, R"({"nickname":"Ann","tier":7})", "<none>"},
        {"", "player-12345", false, R"({"nickname":"User12345","tier":7})", "<none>"},
        {"", "abc", false, R"({"nickname":"Userabc","tier":7})", "<none>"},
        {"", "device-9f8e7", true, R"({"nickname":"User9f8e7","tier":7})", "True"},
    };
    for (const Case& c : cases) {
        sent.clear();
        identity.nickname = c.nickname;
        // A battle upload goes out under the battle id. Emptying the user id in that row makes the
        // test fail if the client takes the wrong one.
        identity.userId = c.battle ? "" : c.id;
        identity.battleId = c.id;
        AppDefine::RankUploadData upload(4321, Group::score, Category::winning_deal, Direction::DESC);
        if (c.battle) client.UploadBattleRankData(upload, {});
        else client.UploadRankData(upload, {});
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].tag, std::string(kRoot) + "/oxmire-app-leaderboard/lb/8/" + c.id);
        // Names are collected in the order they are sent, so the comparison fixes the order of the
        // form and not just its contents. The overwrite field comes last.
        std::vector<std::string> names;
        for (const auto& field : *sent[0].sendData) names.push_back(field.first);
        std::vector<std::string> expected{"groupId", "uId", "category", "payload", "score", "direction"};
        if (c.battle) expected.push_back("overwrite");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(Field(0, "groupId"), "8");
        EXPECT_EQ(Field(0, "uId"), c.id);
        EXPECT_EQ(Field(0, "category"), "winning_deal");
        // The payload is itself JSON text inside one form field, compared character by character,
        // so the nickname has to come before the tier.
        EXPECT_EQ(Field(0, "payload"), c.payload);
        EXPECT_EQ(Field(0, "score"), "4321");
        EXPECT_EQ(Field(0, "direction"), "DESC");
        EXPECT_EQ(Field(0, "overwrite"), c.overwrite);
    }
}

TEST_F(LeaderboardClientTest, UploadSignatureIsFixedAndWritesCarryTheSignInToken) {
    client.UploadRankData({10, Group::score, Category::level_challenge, Direction::DESC}, {});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Header(0, "x-signature"), "s2U4tpNDvjV4+0A+ioxtHhojRiy8nqcv5bjNFH8iwcM=");
    EXPECT_EQ(Header(0, "Authorization"), "<none>");
    // Set after the first upload, so request 0 has no token while requests 1 to 3 could carry one.
    // The battle upload and the delete do; the read at index 3 leaves it out.
    identity.authToken = "tok-1";
    client.UploadBattleRankData({10, Group::battle_weekly, Category::battle, Direction::DESC}, {});
    client.DeleteRankInfo_UserRank("player-1", true, Group::battle_weekly, Category::battle, {});
    client.GetRankInfo_UserRank("player-1", Group::score, Category::level_challenge, Direction::DESC, {});
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(Header(1, "Authorization"), "Bearer tok-1");
    EXPECT_EQ(Header(2, "Authorization"), "Bearer tok-1");
    EXPECT_EQ(Header(3, "Authorization"), "<none>");  // reads name no one to prove
}

// The result code may be the number 0 or the text "0", but it must be there, and value must be
// true as well. Replies that are not objects, such as an array, a string or null, are refused
// without an exception.
TEST_F(LeaderboardClientTest, UploadsAreAcceptedOnlyForResultCodeZeroAndValueTrue) {
    struct Case {
        bool ok;
        Json reply;
        bool accepted;
    } cases[] = {
        {true, Json{{"resultCode", 0}, {"value", true}}, true},
        {true, Json{{"resultCode", "0"}, {"value", true}}, true},
        {true, Json{{"resultCode", 0}, {"value", false}}, false},
        {true, Json{{"resultCode", 0}}, false},
        {true, Json{{"resultCode", 3}, {"value", true}}, false},
        {true, Json{{"value", true}}, false},
        {true, Json::array({0, true}), false},
        {true, Json("ok"), false},
        {true, Json(), false},
        {false, Json("NETWORK_TIMEOUT"), false},
    };
    for (const Case& c : cases) {
        sent.clear();
        // Starts without a value, so a callback that never ran is not mistaken for a refused
        // upload.
        std::optional<bool> accepted;
        client.UploadRankData({10, Group::time, Category::level_challenge, Direction::ASC},
                              [&](bool a) { accepted = a; });
        ASSERT_EQ(sent.size(), 1u);
        // The callback holds a reference to this pass's local, so the reply has to be given before
        // the pass ends.
        Reply(0, c.ok, c.reply);
        ASSERT_TRUE(accepted.has_value());
        EXPECT_EQ(*accepted, c.accepted) << c.reply.dump();
    }
}

// Success depends on the result code alone: a value of 5, or none, still succeeds but hands over
// no object. With result code 1 the object in the reply is held back.
TEST_F(LeaderboardClientTest, ReadsHandOverTheValueObjectAndHideTheirOverlay) {
    struct Case {
        bool ok;
        Json reply;
        bool success;
        bool hasValue;
    } cases[] = {
        {true, Json{{"resultCode", 0}, {"value", {{"ranks", Json::array()}}}}, true, true},
        {true, Json{{"resultCode", 0}, {"value", 5}}, true, false},
        {true, Json{{"resultCode", 0}}, true, false},
        {true, Json{{"resultCode", 1}, {"value", Json::object()}}, false, false},
        {true, Json(), false, false},
        {false, Json("HTTP 500"), false, false},
    };
    for (const Case& c : cases) {
        sent.clear();
        loading.clear();
        std::optional<bool> success;
        Json value;
        client.GetRankInfo_MinMaxRank(1, 20, Group::score, Category::daily_challenge, Direction::DESC,
                                      [&](bool s, const Json& v) {
                                          success = s;
                                          value = v;
                                          // Checked inside the callback, because the overlay must
                                          // already be hidden when the caller gets control. A
                                          // check after Reply would also pass if it were hidden
                                          // too late.
                                          EXPECT_EQ(loading, (std::vector<bool>{true, false}));
                                      },
                                      true);
        Reply(0, c.ok, c.reply);
        ASSERT_TRUE(success.has_value());
        EXPECT_EQ(*success, c.success) << c.reply.dump();
        EXPECT_EQ(value.is_object(), c.hasValue) << c.reply.dump();
    }
}

// An unencoded "/" would add a path segment, "?" would start the query early and "#" would cut the
// rest of the URL off. Dots need no encoding, so "x y/../z" becomes "x%20y%2F..%2Fz" and stays one
// segment.
TEST_F(LeaderboardClientTest, IdsArePercentEncodedInPathAndQuery) {
    client.GetRankInfo_UserRank("a/b?c=d&e", Group::time, Category::level_challenge, Direction::ASC, {});
    identity.userId = "x y/../z";
    client.UploadRankData({1, Group::time, Category::level_challenge, Direction::ASC}, {});
    // With the flag false the delete names one category in the query. With true, as in the next
    // test, categoryAll=true takes its place.
    client.DeleteRankInfo_UserRank("g#1", false, Group::battle_weekly, Category::battle, {});
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].tag, std::string(kRoot) +
                               "/oxmire-app-leaderboard/lb/9/board/a%2Fb%3Fc%3Dd%26e?category=level_challenge&direction=ASC");
    EXPECT_EQ(sent[1].tag, std::string(kRoot) + "/oxmire-app-leaderboard/lb/9/x%20y%2F..%2Fz");
    EXPECT_EQ(Field(1, "uId"), "x y/../z");  // the form is encoded by the request itself
    EXPECT_EQ(sent[2].tag, std::string(kRoot) + "/oxmire-app-leaderboard/lb/17/g%231?category=battle");
}

TEST_F(LeaderboardClientTest, DeletesAreSentAsDeleteAndSignedSo) {
    std::optional<std::pair<bool, bool>> result;
    // The callback gets two flags: whether the request succeeded, and the value from the reply.
    // The overlay is shown and hidden around the delete as well.
    client.DeleteRankInfo_UserRank("guest-1", true, Group::battle_weekly, Category::battle,
                                   [&](bool ok, bool value) { result = {ok, value}; });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, Vexa::NetMethod::Delete);
    EXPECT_FALSE(sent[0].sendData.has_value());
    EXPECT_EQ(sent[0].tag, std::string(kRoot) + "/oxmire-app-leaderboard/lb/17/guest-1?categoryAll=true");
    EXPECT_EQ(Header(0, "x-signature"), "Yj99f8qC+LmmyKMyF8U7FsD3QciYB2ry6gwZlRx4x9E=");
    Reply(0, true, Json{{"resultCode", 0}, {"value", true}});
    EXPECT_EQ(result, (std::pair<bool, bool>{true, true}));
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
}

TEST_F(LeaderboardClientTest, EmptyIdsAndAMissingSecretFailAtOnceWithoutSending) {
    identity.userId.clear();
    std::vector<std::string> outcomes;
    client.UploadRankData({1, Group::score, Category::level_challenge, Direction::DESC},
                          [&](bool a) { outcomes.push_back(a ? "upload ok" : "upload failed"); });
    client.GetRankInfo_UserRank("", Group::score, Category::level_challenge, Direction::DESC,
                                [&](bool s, const Json&) { outcomes.push_back(s ? "entry ok" : "entry failed"); });
    // This overload takes no id and uses the one from the identity, which is empty here, so it
    // fails like the other two.
    client.DeleteRankInfo_UserRank(true, Group::score, Category::level_challenge,
                                   [&](bool ok, bool) { outcomes.push_back(ok ? "delete ok" : "delete failed"); });
    // No Reply is given anywhere in this test, so each outcome must have been reported by the
    // client itself before the call returned.
    EXPECT_TRUE(sent.empty());

    identity.userId = "player-1";
    config.clientSecret.clear();
    // Created after the empty-id calls, so the error it finds belongs to the missing secret. The
    // client key must not show up in the logged errors.
    LogCapture log;
    client.UploadRankData({1, Group::score, Category::level_challenge, Direction::DESC},
                          [&](bool a) { outcomes.push_back(a ? "upload ok" : "upload failed"); });
    client.UploadBattleRankData({1, Group::battle_weekly, Category::battle, Direction::DESC},
                                [&](bool a) { outcomes.push_back(a ? "battle ok" : "battle failed"); });
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"upload failed", "entry failed", "delete failed", "upload failed",
                                                  "battle failed"}));
    EXPECT_TRUE(log.HasError("no client secret is set"));
    EXPECT_FALSE(log.HasError("client-key"));
}

// Three rows survive: a, b and i. The others lack a uid, rank, score or payload, have a score that
// is no number, a payload that is not JSON, or are not objects at all. One bad row does not
// discard the rest.
TEST_F(LeaderboardClientTest, ReplyRowsLackingAFieldAreSkipped) {
    const Json value = Json::parse(R"({"ranks":[
        {"uid":"a","rank":1,"score":5000.9,"payload":"{\"nickname\":\"<b>Al</b>\",\"tier\":3}"},
        {"uid":"b","rank":2,"score":-7.8,"payload":"{\"nickname\":\"Bo\",\"tier\":2}"},
        {"rank":3,"score":1,"payload":"{}"},
        {"uid":"d","score":1,"payload":"{}"},
        {"uid":"e","rank":5,"payload":"{}"},
        {"uid":"f","rank":6,"score":"many","payload":"{}"},
        {"uid":"g","rank":7,"score":1},
        {"uid":"h","rank":8,"score":1,"payload":"not json"},
        {"uid":"i","rank":9,"score":"42","payload":"{\"nickname\":\"Ivy\"}"},
        7
    ]})");
    const auto rows = LeaderboardClient::ReadRows(value);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].uid, "a");
    // Fractions are cut toward zero: 5000.9 becomes 5000 and -7.8 becomes -7, where rounding down
    // would give -8.
    EXPECT_EQ(rows[0].value, 5000);
    EXPECT_EQ(rows[0].name, "<b>Al</b>");  // kept as text: the screens show it plain
    EXPECT_EQ(rows[0].tier, 3);
    EXPECT_EQ(rows[1].value, -7);
    EXPECT_EQ(rows[2].uid, "i");
    // A score sent as text is accepted if it reads as a number, so "42" counts while "many" drops
    // its row. A missing tier does not drop the row and reads as 0.
    EXPECT_EQ(rows[2].value, 42);
    EXPECT_EQ(rows[2].tier, 0);
    // A ranks entry that is not an array, or none at all, gives an empty list and not an error.
    EXPECT_TRUE(LeaderboardClient::ReadRows(Json::parse(R"({"ranks":"none"})")).empty());
    EXPECT_TRUE(LeaderboardClient::ReadRows(Json::object()).empty());
}

}  // namespace
