/*
 * Checks the access rules as a pure decision: access kind, path, identity and the current tree go
 * in, yes or no comes out. The tree is filled with a few rooms first, because match and survival
 * access depends on who is listed there. One table then tries each path with an identity and an
 * access kind.
 */
#include <gtest/gtest.h>

#include "platform/cloud/GameRules.h"
#include "platform/cloud/JsonTree.h"

using namespace platform::cloud;
using nlohmann::json;

namespace {

TEST(GameRules, EachNodeIsOpenOnlyToTheIdentityItBelongsTo) {
    json root = json::object();
    // ParsePath's result is dereferenced unchecked, so paths given here must be valid.
    auto set = [&](const char* path, json value) { tree::Assign(root, *ParsePath(path), std::move(value)); };
    set("pvpmatch/m1/roomData/players", {{"A", {{"uid", "A"}}}, {"B", {{"uid", "B"}}}});
    set("Dev/pvpmatch/m2/roomData/players/A/uid", "A");
    set("survival/s1/roomState", {{"owner", "A"}, {"userUIDs", {"A", "B"}}});

    // A and B belong to rooms, C to none, and nobody is a caller without any id. The second string
    // is the other key under which agree_data is open to its owner.
    const Identity a{"A", "devA"}, b{"B", "devB"}, c{"C", "devC"}, nobody{"", ""};
    constexpr Access R = Access::Read, W = Access::Write;
    struct Case {
        const char* path;
        Identity who;
        Access access;
        bool allowed;
    };
    // Room m2 exists only under Dev and s1 only outside it, so the paired cases show that
    // membership is looked up under the same root as the path. In a match a listed player writes
    // just their own playersAction node; in survival the owner A writes, and member B only reads,
    // even at user/B.
    const Case cases[] = {
        {"save_data/A", a, W, true},
        {"save_data/A/statistics/total_won", a, W, true},
        {"save_data/A", a, R, true},
        {"save_data/B", a, R, false},
        {"save_data/B", a, W, false},
        {"save_data", a, R, false},
        {"Dev/save_data/A", a, W, true},
        {"Dev/save_data/B", a, W, false},
        {"agree_data/devA", a, W, true},
        {"agree_data/A", a, W, true},
        {"agree_data/devB", a, W, false},
        {"config/Battle", a, R, true},
        {"config/Config_List/1", nobody, R, true},
        {"config/Battle", a, W, false},
        {"Dev/config/Battle", a, W, false},
        {"config", a, W, false},
        {"pvpqueue/A", a, R, true},
        {"pvpqueue/A/muid", a, W, false},
        {"pvpqueue/B", a, R, false},
        {"pvpmatch/m1/roomData", a, R, true},
        {"pvpmatch/m1/playersAction/B", a, R, true},
        {"pvpmatch/m1/roomData", c, R, false},
        {"pvpmatch/m1/roomData/state", a, W, false},
        {"pvpmatch/m1/playersAction/A", a, W, true},
        {"pvpmatch/m1/playersAction/B", a, W, false},
        {"pvpmatch/m1/playersAction/C", c, W, false},
        {"pvpmatch/m1", a, W, false},
        {"Dev/pvpmatch/m2/playersAction/A", a, W, true},
        {"pvpmatch/m2/playersAction/A", a, W, false},
        {"survival/s1/roomData", a, W, true},
        {"survival/s1/ai", a, W, true},
        {"survival/s1/roomData", b, W, false},
        {"survival/s1/roomData", b, R, true},
        {"survival/s1/user/B", a, R, true},
        {"survival/s1/user/B", b, W, false},
        {"survival/s1/roomState/owner", b, W, false},
        {"survival/s1/roomState", c, R, false},
        {"Dev/survival/s1/roomData", a, W, false},
        {"other/A", a, R, false},
        {"", a, R, false},
        {"Dev", a, R, false},
    };
    const GameRules rules;
    // This c hides the identity c above; the table has already copied that one.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " as '" + c.who.uid + (c.access == R ? "' read" : "' write"));
        EXPECT_EQ(rules.Allows(c.access, *ParsePath(c.path), c.who, root), c.allowed);
    }
}

}  // namespace
