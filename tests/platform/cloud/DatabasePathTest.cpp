/*
 * Checks how a path string is split into keys and how a JSON tree is read and written by those
 * keys. The path table covers which strings are accepted and which are refused. The tree tests
 * apply a run of assignments to one root and compare the tree along the way, so each step depends
 * on those before it.
 */
#include <gtest/gtest.h>

#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/JsonTree.h"

using namespace platform::cloud;
using nlohmann::json;

namespace {

TEST(DatabasePath, KeysThatCouldNameAnotherNodeAreRefused) {
    struct Case {
        const char* path;
        // No value means that the path is refused. An empty list is a valid result and names the
        // root.
        std::optional<PathKeys> keys;
    };
    // One slash at either end is ignored, while an empty key between two slashes is refused. The
    // malformed UTF-8 entries include stray, cut-off, overlong and surrogate sequences and one
    // beyond the last code point.
    const Case cases[] = {
        {"save_data/u1", PathKeys{"save_data", "u1"}},
        {"/Dev/config/Battle/", PathKeys{"Dev", "config", "Battle"}},
        {"", PathKeys{}},
        {"a//b", std::nullopt},
        {"save_data/..", std::nullopt},
        {"save_data/u.1", std::nullopt},
        {"save_data/u#1", std::nullopt},
        {"save_data/$uid", std::nullopt},
        {"save_data/[0]", std::nullopt},
        {"save_data/u\n1", std::nullopt},
        {".info/connected", std::nullopt},
        // Stored JSON holds only well-formed UTF-8: any other key would come back as another.
        {"save_data/J\xc3\xbcrgen\xe2\x82\xac\xf0\x9f\x83\x8f", PathKeys{"save_data", "J\xc3\xbcrgen\xe2\x82\xac\xf0\x9f\x83\x8f"}},
        {"save_data/\xff\xfe", std::nullopt},
        {"save_data/u\x80", std::nullopt},
        {"save_data/\xe2\x82", std::nullopt},
        {"save_data/\xc0\xaf", std::nullopt},
        {"save_data/\xed\xa0\x80", std::nullopt},
        {"save_data/\xf4\x90\x80\x80", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ParsePath(c.path), c.keys);
    }
    // The characters are all allowed, so this key of 769 bytes is refused for its length.
    EXPECT_FALSE(ParsePath("a/" + std::string(769, 'k')));
}

TEST(JsonTree, WritesReplaceNodesAndLeaveNoEmptyNodes) {
    json root = json::object();
    // The parsed path is used without a check, so `set` may be given valid paths only.
    auto set = [&](const char* path, json value) { tree::Assign(root, *ParsePath(path), std::move(value)); };
    set("a/b/c", 1);
    set("a/b/d", {{"e", nullptr}, {"f", json::array()}});  // nothing to keep
    EXPECT_EQ(root, json({{"a", {{"b", {{"c", 1}}}}}}));
    set("a/b/c", 2);
    set("a/x", "scalar");
    set("a/x/y", true);  // a scalar becomes a parent
    EXPECT_EQ(root, json({{"a", {{"b", {{"c", 2}}}, {"x", {{"y", true}}}}}}));
    set("a/b/c", nullptr);  // b is left empty and goes too
    EXPECT_EQ(root, json({{"a", {{"x", {{"y", true}}}}}}));
    set("a/x/y", nullptr);
    EXPECT_EQ(root, json::object());
    // Members between kept ones go; array elements keep their places.
    set("m", json::parse(R"({"a":1,"b":null,"c":{"d":null},"e":[null,{"f":null},3],"g":[null,{}],"h":{},"i":2})"));
    // In `e` the elements without data become null so that 3 stays at index 2. `g` holds nothing
    // else, so it goes altogether, as do `b`, `c` and `h`.
    EXPECT_EQ(root, json::parse(R"({"m":{"a":1,"e":[null,null,3],"i":2}})"));
}

TEST(JsonTree, ArraysStayArraysUntilWrittenBeyondThem) {
    json root = json::object();
    auto keys = [](const char* path) { return *ParsePath(path); };
    tree::Assign(root, keys("ai/aiInfos"), {{{"hp", 50}}, {{"hp", 40}}});
    // A numeric key selects an array element when the node is an array.
    EXPECT_EQ(tree::ValueAt(root, keys("ai/aiInfos/1/hp")), 40);
    tree::Assign(root, keys("ai/aiInfos/1/hp"), 30);
    EXPECT_TRUE(tree::ValueAt(root, keys("ai/aiInfos")).is_array());
    // The array has elements 0 and 1, so a write to 5 lies beyond it. The node becomes an object
    // with the keys "0", "1" and "5", which avoids filling the gap.
    tree::Assign(root, keys("ai/aiInfos/5"), {{"hp", 1}});
    EXPECT_EQ(tree::ValueAt(root, keys("ai/aiInfos")),
              json({{"0", {{"hp", 50}}}, {"1", {{"hp", 30}}}, {"5", {{"hp", 1}}}}));
    tree::Assign(root, keys("ai/aiInfos/9"), nullptr);  // nothing there: nothing changes
    EXPECT_EQ(tree::ValueAt(root, keys("ai/aiInfos")).size(), 3u);
}

}  // namespace
