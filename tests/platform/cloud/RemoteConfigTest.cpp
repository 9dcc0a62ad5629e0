/*
 * Exercises a configuration store whose values come from a published file. Values pass through
 * stages: defaults apply first, Fetch reads the file and holds the result, and Activate puts it in
 * force. Publish writes that file and FetchAndWait runs frames until the fetch reports, so a test
 * can publish again and refetch with the same config object.
 */
#include "CloudTestSupport.h"

#include <fstream>

#include "platform/cloud/RemoteConfig.h"
#include "support/TempDir.h"

using namespace platform::cloud;
using cloud_test::CloudTest;

namespace {

class RemoteConfigTest : public CloudTest {
protected:
    std::filesystem::path Publish(const std::string& text) {
        const auto file = folder.path() / RemoteConfig::kFileName;
        // Replaces any earlier text. The temporary stream closes at the end of this statement, so
        // the file is complete before a fetch can read it.
        std::ofstream(file) << text;
        return file;
    }
    // Fetches and runs frames until the fetch ends.
    static RemoteConfig::FetchResult FetchAndWait(RemoteConfig& config) {
        std::optional<RemoteConfig::FetchResult> result;
        config.Fetch([&](const RemoteConfig::FetchResult& r) { result = r; });
        EXPECT_FALSE(result) << "completed inside the call";
        for (int i = 0; i < 10 && !result; ++i) Frame();
        return result.value_or(RemoteConfig::FetchResult{RemoteConfig::FetchStatus::Failure, "no answer"});
    }
    testing_support::TempDir folder;
};

TEST_F(RemoteConfigTest, DefaultsHoldUntilFetchedValuesAreActivated) {
    RemoteConfig config(Publish(R"({"config": {"term_interad": 3}, "ad_gap": 12.5, "on": true})"));
    config.SetDefaults({{"config", "{}"}, {"only_default", "7"}});
    EXPECT_EQ(config.GetString("config"), "{}");
    EXPECT_FALSE(config.Activate()) << "nothing fetched yet";

    EXPECT_EQ(FetchAndWait(config).status, RemoteConfig::FetchStatus::Success);
    EXPECT_EQ(config.GetString("config"), "{}") << "fetched values wait for activation";
    EXPECT_TRUE(config.Activate());
    // The first Activate used up the fetched values, so there is nothing new to put in force.
    EXPECT_FALSE(config.Activate());
    // A nested object reads back as compact JSON text, without the space it was published with.
    EXPECT_EQ(config.GetString("config"), R"({"term_interad":3})");
    EXPECT_EQ(config.GetDouble("ad_gap"), 12.5);
    EXPECT_TRUE(config.GetBool("on"));
    // Activation adds to the defaults: a key missing from the fetched values keeps its default.
    EXPECT_EQ(config.GetLong("only_default"), 7);
    EXPECT_EQ(config.GetString("unknown"), "");
}

TEST_F(RemoteConfigTest, ValuesConvertFromTheirText) {
    // No fetch is made here, so the values come from the defaults alone.
    RemoteConfig config(folder.path() / "none.json");
    config.SetDefaults({{"yes", "YES"}, {"one", "1"}, {"off", "off"}, {"long", "-9000000000"}, {"frac", "1.5"},
                        {"junk", "12abc"}, {"empty", ""}});
    struct Case {
        const char* key;
        bool asBool;
        int64_t asLong;
        double asDouble;
    };
    // The whole text must fit the type: "12abc" gives 0, not 12, and "1.5" as a whole number gives
    // 0, not 1. -9000000000 lies below the 32-bit range, so it also shows that the 64-bit width is
    // kept.
    const Case cases[] = {
        {"yes", true, 0, 0},       {"one", true, 1, 1},          {"off", false, 0, 0},
        {"long", false, -9000000000, -9e9}, {"frac", false, 0, 1.5}, {"junk", false, 0, 0},
        {"empty", false, 0, 0},    {"absent", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(config.GetBool(c.key), c.asBool);
        EXPECT_EQ(config.GetLong(c.key), c.asLong);
        EXPECT_EQ(config.GetDouble(c.key), c.asDouble);
    }
}

TEST_F(RemoteConfigTest, AFailedFetchLeavesTheValuesInForce) {
    RemoteConfig config(Publish(R"({"config": "a"})"));
    ASSERT_EQ(FetchAndWait(config).status, RemoteConfig::FetchStatus::Success);
    config.Activate();

    // Unclosed JSON, so the file is found but cannot be parsed.
    Publish("[1, 2");
    EXPECT_EQ(FetchAndWait(config).status, RemoteConfig::FetchStatus::Failure);
    config.SetFetchFails(true);
    // The file is valid this time, so the failure comes from the switch alone.
    Publish(R"({"config": "b"})");
    EXPECT_EQ(FetchAndWait(config).status, RemoteConfig::FetchStatus::Failure);
    // Neither failed fetch may leave anything waiting, and "a" was already activated.
    EXPECT_FALSE(config.Activate());
    EXPECT_EQ(config.GetString("config"), "a");

    // Nothing published is a successful fetch of no values.
    RemoteConfig unpublished(folder.path() / "missing.json");
    unpublished.SetDefaults({{"config", "d"}});
    EXPECT_EQ(FetchAndWait(unpublished).status, RemoteConfig::FetchStatus::Success);
    // The empty set still counts as fetched, so activation succeeds and the default shows through.
    EXPECT_TRUE(unpublished.Activate());
    EXPECT_EQ(unpublished.GetString("config"), "d");
}

}  // namespace
