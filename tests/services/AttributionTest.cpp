// Install attribution: which services start where, the named events' values,
// and the conversion data copied into user properties.

#include <map>

#include "EventsFixture.h"

namespace {

using events_test::EventsFixture;
using platform::analytics::EventParam;
using platform::analytics::NamedEventAttribution;
using platform::analytics::TokenAttribution;

// The settings hold only two tokens, reward and level_20, so the tests can tell a configured token
// from an absent one.
struct Attribution : EventsFixture {
    void SetUp() override {
        EventsFixture::SetUp();
        LoadSettings(R"({"attribution": {"events": {"reward": "rw1234", "level_20": "lv2000"}}})");
    }
    // The user properties recorded, by name.
    static std::map<std::string, std::string> Properties() {
        // The map sorts by name and keeps the last value of a repeated name. It therefore cannot
        // show order or duplicates; a test that needs them reads Records() directly.
        std::map<std::string, std::string> found;
        // std::get throws when a property was recorded as anything but text, so the text type is
        // checked along the way.
        for (const auto& record : Records())
            if (record.kind == "user_property") found[record.name] = std::get<std::string>(record.Find("value")->value);
        return found;
    }
};

TEST_F(Attribution, OffAMobilePlatformOnlyTheTokenServiceStarts) {
    for (const char* platformName : {"Desktop", "Android"}) {
        SCOPED_TRACE(platformName);
        // The services are shared objects. Without the reset, the second platform would see what
        // the first one started.
        ResetStandIns();
        auto& helper = Facade(platformName);
        helper.onAttributionStart();
        // Both services start on Android; on Desktop the named-event service stays off and keeps
        // an empty customer id.
        const bool mobile = std::string(platformName) == "Android";
        EXPECT_EQ(NamedEventAttribution::Instance().started(), mobile);
        EXPECT_EQ(NamedEventAttribution::Instance().customerUserId(), mobile ? "device-1" : "");
        EXPECT_TRUE(TokenAttribution::Instance().started());
        EXPECT_EQ(TokenAttribution::Instance().config().environment, TokenAttribution::Environment::Sandbox);
    }
}

TEST_F(Attribution, NamedEventsSendTheirPairsInOrderWithUnderscoredNames) {
    auto& helper = Facade();
    helper.LogEventAF("first_open");
    // A flat list of names and values: five entries make two pairs and one name left over. Spaces
    // in a name become underscores, so "ad type" is sent as "ad_type", while the hyphen in
    // "user-id" stays.
    helper.LogEventAF("af_ad_clicked", {"user-id", "device-1", "ad type", "interstital banner", "count"});
    const auto& records = NamedEventAttribution::Instance().records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "first_open");
    EXPECT_TRUE(records[0].params.empty());
    // The trailing name without a value is not sent; values keep their spaces.
    EXPECT_EQ(records[1].params, (std::vector<EventParam>{EventParam::String("user-id", "device-1"),
                                                          EventParam::String("ad_type", "interstital banner")}));
}

TEST_F(Attribution, TokensComeFromTheSettingsOnlyForTheMilestones) {
    auto& helper = Facade();
    // An unknown level gives an empty text rather than an error, so a caller has to check for it
    // before using the token.
    EXPECT_EQ(helper.GetLevelMilestoneToken(20), "lv2000");
    EXPECT_EQ(helper.GetLevelMilestoneToken(10), "");  // not configured
    EXPECT_EQ(helper.GetLevelMilestoneToken(25), "");
    EXPECT_EQ(helper.GetLevelMilestoneToken(60), "");
    EXPECT_EQ(helper.GetRewardedViewToken(), "rw1234");
}

TEST_F(Attribution, ConversionDataSetsTheTenPropertiesOnlyOnTheFirstLaunch) {
    auto& helper = Facade();
    MakeAnalyticsReady(helper);
    // kept says whether the conversion data is stored at all, which is separate from whether
    // properties are set: valid data of a later launch is stored but sets none.
    struct Case {
        const char* name;
        const char* json;
        bool kept;
        std::map<std::string, std::string> properties;
    };
    // All ten properties are set even when the data holds a single value; the absent ones get
    // "NA".
    const std::map<std::string, std::string> onlyMedia = {
        {"af_status", "NA"}, {"media_source", "ads net"}, {"campaign", "NA"},    {"install_time", "NA"},
        {"is_fb", "NA"},     {"ad_id", "NA"},             {"campaign_id", "NA"}, {"adset", "NA"},
        {"adset_id", "NA"},  {"cost_cents_USD", "NA"}};
    // The number 250 is expected as the text "250", and media_source returns to "NA" because that
    // case does not supply it.
    auto withCost = onlyMedia;
    withCost["cost_cents_USD"] = "250";
    withCost["media_source"] = "NA";
    const Case cases[] = {
        {"not the first launch", R"({"is_first_launch": false, "media_source": "x"})", true, {}},
        {"first launch, one value", R"({"is_first_launch": true, "media_source": "ads net"})", true, onlyMedia},
        {"first launch as text in capitals", R"({"is_first_launch": "TRUE", "cost_cents_USD": 250})", true,
         withCost},
        {"first launch neither true nor false", R"({"is_first_launch": "yes", "media_source": "x"})", true, {}},
        {"not an object", R"([1, 2])", false, {}},
        {"not JSON", "{oops", false, {}},
    };
    // The cases share one helper and their order matters: the two broken inputs come after data
    // that was stored, so an empty result shows that the older data was dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::analytics::Analytics::Instance().ClearRecords();
        helper.onConversionDataSuccess(c.json);
        EXPECT_EQ(helper.AF_ConvDataDic().has_value(), c.kept);
        EXPECT_EQ(Properties(), c.properties);
    }
    // In the order the dashboards list them.
    platform::analytics::Analytics::Instance().ClearRecords();
    // With no other value supplied, all ten are still recorded, and the list itself is read
    // because the map would lose the order.
    helper.onConversionDataSuccess(R"({"is_first_launch": true})");
    ASSERT_EQ(Records().size(), 10u);
    EXPECT_EQ(Records().front().name, "af_status");
    EXPECT_EQ(Records().back().name, "cost_cents_USD");
}

TEST_F(Attribution, TheServiceAnswersItsInstallAfterStartAndThePropertiesFollow) {
    auto& helper = Facade();
    MakeAnalyticsReady(helper);
    platform::analytics::Analytics::Instance().ClearRecords();
    helper.onAttributionStart();
    // The answer does not come inside onAttributionStart; the engine has to be stepped before the
    // conversion data is there.
    Step(2);
    // Stops here when no answer came, since at() below would throw on a missing property.
    ASSERT_TRUE(helper.AF_ConvDataDic().has_value());
    EXPECT_EQ(Properties().at("af_status"), "Organic");
    EXPECT_EQ(Properties().at("campaign"), "NA");
}

// Runs the whole start-up on Android, because the named-event service would not start on Desktop.
TEST_F(Attribution, StartUpStartsBothServicesAndSendsFirstOpenOncePerInstall) {
    auto& helper = Facade("Android");
    helper.LoadSDK();
    // The limit of 300 keeps a start-up that never completes from hanging the test; the assertion
    // after it turns that into a failure.
    engine.RunUntil([&] { return helper.LoadSdkComplete(); }, 300, events_test::kFrame);
    ASSERT_TRUE(helper.LoadSdkComplete());
    EXPECT_TRUE(NamedEventAttribution::Instance().started());
    EXPECT_TRUE(TokenAttribution::Instance().started());
    EXPECT_EQ(NamedEventAttribution::Instance().Events("first_open").size(), 1u);
    EXPECT_EQ(NamedEventAttribution::Instance().customerUserId(), "device-1");
    // The mark is kept in the preferences, which outlive a single run, so it can hold for the
    // whole install.
    EXPECT_EQ(platform::Preferences::GetInt("LGEV_AFFO"), 1);
}

}  // namespace
