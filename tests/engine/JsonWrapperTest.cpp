/*
 * Pins how JsonWrapper turns JSON nodes into C++ values and what it returns when a node is
 * missing, malformed or of another kind. The tests share one constant document, so they can run in
 * any order. Text that is no number is the case to watch: keyed GetInt and GetLong give 0 for it,
 * while GetULong and the key-less reads give the caller's default.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/util/JsonWrapper.h"

using Json = nlohmann::json;

namespace {

// Indexing a const document with [] requires the key to exist, so absent keys are named only
// through the wrapper. 5000000000 and 9000000000 lie above the 32-bit limit of 2147483647 but fit
// 64 bits.
const Json kDoc = Json::parse(R"({
    "int": 7, "negative": -3, "long": 5000000000, "double": 2.5, "true": true,
    "numberText": "12", "wordText": "twelve", "longText": "9000000000", "boolText": "FALSE",
    "nothing": null, "array": [1, "2", "x", 3000000000, true], "object": {"a": 1}
})");

}  // namespace

TEST(JsonWrapper, ParsingAndKeys) {
    EXPECT_TRUE(JsonWrapper::ToJsonData("").is_null());
    // Broken text gives a null node and no exception, so a caller has to test the result.
    EXPECT_TRUE(JsonWrapper::ToJsonData("{broken").is_null());
    EXPECT_EQ(JsonWrapper::ToJsonData(R"({"a":1})")["a"], 1);
    // A key whose value is null still counts as present.
    EXPECT_TRUE(JsonWrapper::HasKey(kDoc, "nothing"));
    EXPECT_FALSE(JsonWrapper::HasKey(kDoc, "absent"));
    EXPECT_FALSE(JsonWrapper::HasKey(kDoc["array"], "0"));
    EXPECT_EQ(JsonWrapper::KindOf(kDoc["int"]), JsonWrapper::Kind::Int);
    EXPECT_EQ(JsonWrapper::KindOf(kDoc["long"]), JsonWrapper::Kind::Long);
    EXPECT_EQ(JsonWrapper::KindOf(kDoc["double"]), JsonWrapper::Kind::Double);
    EXPECT_EQ(JsonWrapper::KindOf(kDoc["nothing"]), JsonWrapper::Kind::None);
}

// The defaults 99 and dv occur nowhere in the document, so each result shows whether a value was
// read or the fallback taken. Through GetInt the oversized number gives 99, but the oversized
// numeric text gives 0.
TEST(JsonWrapper, KeyedReadsGiveTheDefaultForOtherKinds) {
    struct Case { const char* key; int32_t asInt; int64_t asLong; std::string asString; };
    const Case cases[] = {
        {"int", 7, 7, "7"},
        {"negative", -3, -3, "-3"},
        {"long", 99, 5000000000, "5000000000"},   // beyond 32 bits: GetInt's default
        {"double", 99, 99, "2.5"},
        {"true", 99, 99, "True"},
        {"numberText", 12, 12, "12"},
        {"wordText", 0, 0, "twelve"},             // text that is no number: 0, not the default
        {"longText", 0, 9000000000, "9000000000"},
        {"nothing", 99, 99, "dv"},
        {"absent", 99, 99, "dv"},
        {"", 99, 99, "dv"},
        {"array", 99, 99, "dv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(JsonWrapper::GetInt(kDoc, c.key, 99), c.asInt);
        EXPECT_EQ(JsonWrapper::GetLong(kDoc, c.key, 99), c.asLong);
        EXPECT_EQ(JsonWrapper::GetString(kDoc, c.key, "dv"), c.asString);
    }
    EXPECT_EQ(JsonWrapper::GetInt(kDoc["array"], "int", 5), 5) << "not an object";
}

TEST(JsonWrapper, OtherTypedReads) {
    // The negative value wraps modulo 2^64, so -3 becomes 18446744073709551613 and not the
    // default.
    EXPECT_EQ(JsonWrapper::GetULong(kDoc, "negative", 1), static_cast<uint64_t>(-3));
    EXPECT_EQ(JsonWrapper::GetULong(kDoc, "wordText", 1), 1u) << "an unparsable text gives the default";
    EXPECT_EQ(JsonWrapper::GetULong(kDoc, "longText", 1), 9000000000u);
    EXPECT_DOUBLE_EQ(JsonWrapper::GetDouble(kDoc, "double", 0), 2.5);
    EXPECT_DOUBLE_EQ(JsonWrapper::GetDouble(kDoc, "long", 0), 5e9);
    EXPECT_DOUBLE_EQ(JsonWrapper::GetDouble(kDoc, "wordText", -1), -1);
    EXPECT_DOUBLE_EQ(JsonWrapper::GetDouble(kDoc, "true", -1), -1);
    EXPECT_TRUE(JsonWrapper::GetBoolean(kDoc, "true", false));
    // The default is true, so a false result proves that the upper-case text was read.
    EXPECT_FALSE(JsonWrapper::GetBoolean(kDoc, "boolText", true));
    EXPECT_TRUE(JsonWrapper::GetBoolean(kDoc, "wordText", true));
    EXPECT_TRUE(JsonWrapper::GetBoolean(kDoc, "int", true));

    EXPECT_NE(JsonWrapper::GetArray(kDoc, "array"), nullptr);
    EXPECT_EQ(JsonWrapper::GetArray(kDoc, "object"), nullptr);
    EXPECT_NE(JsonWrapper::GetObject(kDoc, "object"), nullptr);
    EXPECT_EQ(JsonWrapper::GetObject(kDoc, "array"), nullptr);
    EXPECT_EQ(JsonWrapper::GetObject(kDoc["array"], "a"), nullptr) << "an array node holds no keys";
}

TEST(JsonWrapper, ArraysAndNodes) {
    // Unreadable elements become 0 and are not dropped, so positions still match the source:
    // indexes 2 and 4 hold 0.
    EXPECT_EQ(JsonWrapper::GetLongArray(kDoc, "array"), (std::vector<int64_t>{1, 2, 0, 3000000000, 0}));
    EXPECT_EQ(JsonWrapper::GetLongArray(kDoc["array"], ""), JsonWrapper::GetLongArray(kDoc, "array"));
    EXPECT_FALSE(JsonWrapper::GetLongArray(kDoc, "object").has_value());
    EXPECT_FALSE(JsonWrapper::GetLongArray(kDoc, "").has_value());

    const Json& array = kDoc["array"];
    struct Case { int index; int64_t expected; };
    // Here the unreadable elements 2 and 4 give the default -7, where GetLongArray gives 0.
    // Indexes 5 and -1 lie just outside the five elements.
    const Case cases[] = {{0, 1}, {1, 2}, {2, -7}, {3, 3000000000}, {4, -7}, {5, -7}, {-1, -7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(JsonWrapper::GetLongElement(array, c.index, -7), c.expected);
    }
    EXPECT_EQ(JsonWrapper::GetLongElement(kDoc, 0, -7), -7) << "not an array";

    EXPECT_EQ(JsonWrapper::GetInt(Json("12"), 5), 12);
    EXPECT_EQ(JsonWrapper::GetInt(Json("twelve"), 5), 5) << "key-less read keeps its default";
    EXPECT_EQ(JsonWrapper::GetInt(Json(), 5), 5);
    // The default replaces a number that does not fit 32 bits; plain truncation would have given
    // 705032704.
    EXPECT_EQ(JsonWrapper::GetInt(Json(5000000000), 5), 5);
    EXPECT_EQ(JsonWrapper::GetLong(Json(5000000000), 5), 5000000000);
    EXPECT_EQ(JsonWrapper::GetLong(Json("x"), 5), 5);
    EXPECT_EQ(JsonWrapper::GetULong(Json(-1), 5), UINT64_MAX);
}
