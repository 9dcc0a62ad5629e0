/*
 * Checks what the analytics, attribution and crash services write to a folder, reading the files
 * back line by line as JSON. Each test builds its services on a temporary folder and a fixed
 * clock, makes calls, and drains the dispatch queue where an answer is due later than the call.
 * State that must outlive an object, such as the install time, is tested by building a second
 * object on the same folder. The clock, the queue and the settings are shared by the process, so
 * the fixture resets them.
 */
#include "platform/analytics/Analytics.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/analytics/NamedEventAttribution.h"
#include "platform/analytics/TokenAttribution.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Settings.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace platform::analytics;

namespace {

class AnalyticsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Callbacks in these tests capture locals by reference, so none may stay queued for a
        // later test to drain. The queue is cleared both before and after each test.
        platform::Dispatch::Clear();
        platform::Clock::SetTestNow(1'700'000'000'123);  // 2023-11-14T22:13:20.123Z
    }
    void TearDown() override {
        platform::Clock::SetTestNow(std::nullopt);
        platform::Dispatch::Clear();
        platform::Settings::Reset();
    }

    // Every line of the file, each parsed; a line that is not JSON fails the test.
    std::vector<json> Lines(const std::string& name) const {
        // A missing file gives an empty list, so callers see it as a wrong line count and not as
        // an error here.
        std::ifstream in(dir.path() / name);
        std::vector<json> lines;
        for (std::string line; std::getline(in, line);) {
            // With exceptions off, bad text comes back as a discarded value. It is reported and
            // still added, so the count and the positions of the other lines stay right.
            auto parsed = json::parse(line, nullptr, false);
            EXPECT_FALSE(parsed.is_discarded()) << name << ": " << line;
            lines.push_back(std::move(parsed));
        }
        return lines;
    }

    testing_support::TempDir dir;
};

}  // namespace

TEST_F(AnalyticsFiles, EventsBeforeInitialiseAreDroppedAfterwardsRecordedWithTypedParamsInOrder) {
    Analytics analytics(dir.path());
    // Before Initialise a call returns false and leaves nothing behind: no file is created, and
    // the three lines counted later hold no trace of these two calls.
    EXPECT_FALSE(analytics.LogEvent("init_appHelper_complete"));
    EXPECT_FALSE(analytics.SetUserId("device-1"));
    EXPECT_FALSE(fs::exists(dir.path() / Analytics::kFileName));

    analytics.Initialise();
    ASSERT_TRUE(analytics.LogEvent("play_end", {EventParam::String("user_id", "device-1"),
                                                EventParam::Long("cur_level", -1),
                                                EventParam::Int("err_code", 204),
                                                EventParam::Double("ratio", 0.25),
                                                EventParam::Bool("flag", true)}));
    // An event without a name is refused even after Initialise, so the calls around it make three
    // lines and not four.
    EXPECT_FALSE(analytics.LogEvent(""));
    ASSERT_TRUE(analytics.SetUserId("device-1"));
    ASSERT_TRUE(analytics.SetUserProperty("LANG", "Korean"));

    const auto lines = Lines(Analytics::kFileName);
    ASSERT_EQ(lines.size(), 3u);
    // Parameters are stored as an array because their order matters: JSON comparison ignores the
    // order of object members but not of array elements. Each one carries its type, so the long -1
    // and the int 204 stay distinct in the file.
    EXPECT_EQ(lines[0], json::parse(R"({"kind":"event","name":"play_end","params":[
        {"k":"user_id","t":"string","v":"device-1"},{"k":"cur_level","t":"long","v":-1},
        {"k":"err_code","t":"int","v":204},{"k":"ratio","t":"double","v":0.25},
        {"k":"flag","t":"bool","v":true}],"time":"2023-11-14T22:13:20.123Z"})"));
    EXPECT_EQ(lines[1]["kind"], "user_id");
    EXPECT_EQ(lines[1]["params"][0]["v"], "device-1");
    EXPECT_EQ(lines[2]["kind"], "user_property");
    EXPECT_EQ(lines[2]["name"], "LANG");
    EXPECT_EQ(lines[2]["params"][0]["v"], "Korean");
    // The same records are kept in memory, and Events picks them by name.
    ASSERT_EQ(analytics.records().size(), 3u);
    EXPECT_EQ(analytics.Events("play_end").at(0).params.at(1), EventParam::Long("cur_level", -1));
}

TEST_F(AnalyticsFiles, DependencyCheckAnswersInALaterFrameOrWhenReleased) {
    Analytics analytics(dir.path());
    std::vector<int> answers;
    analytics.CheckDependencies([&](int status) { answers.push_back(status); });
    EXPECT_TRUE(answers.empty());  // never inside the call
    platform::Dispatch::Drain();
    EXPECT_EQ(answers, std::vector<int>{Analytics::kDependencyAvailable});

    // While answers are held, draining the queue delivers nothing, so the count stays at 1. After
    // the release and another drain the 7 arrives, following the 0 of the first check.
    analytics.SetDependencyStatus(7);
    analytics.HoldDependencyAnswers(true);
    analytics.CheckDependencies([&](int status) { answers.push_back(status); });
    platform::Dispatch::Drain();
    EXPECT_EQ(answers.size(), 1u);  // held: a service that has not answered yet
    analytics.ReleaseDependencyAnswers();
    platform::Dispatch::Drain();
    EXPECT_EQ(answers, (std::vector<int>{0, 7}));
}

TEST_F(AnalyticsFiles, FilesAreJsonPerLineAndHoldNoSecretSetting) {
    // Three different marker values, so a failed search at the end tells which setting reached
    // which file.
    const std::string sdkKey = "SDK-SECRET-1111", devKey = "DEV-SECRET-2222", appToken = "APP-SECRET-3333";
    {
        std::ofstream(dir.path() / "settings.json")
            << json{{"ads", {{"sdk_key", sdkKey}}},
                    {"attribution", {{"dev_key", devKey}, {"app_token", appToken}}}}.dump();
    }
    platform::Settings::Instance().Load({}, dir.path() / "settings.json");
    auto& settings = platform::Settings::Instance();

    Analytics analytics(dir.path());
    analytics.Initialise();
    // Hard input for a file of one JSON value per line: a raw line break would split the record,
    // bytes that are not UTF-8 make the JSON library throw by default, and NaN has no JSON form.
    // Exactly one readable line must come out.
    analytics.LogEvent("odd text", {EventParam::String("quote\"key", "line\nbreak \xff\xfe bytes"),
                                    EventParam::Double("nan", std::numeric_limits<double>::quiet_NaN())});
    // Both attribution services get the same folder and append to the same file, so the order of
    // the calls from here on fixes the line numbers checked below.
    NamedEventAttribution named(dir.path());
    ASSERT_TRUE(named.Start(settings.GetString("attribution.dev_key"), "com.example.lumo", {}));
    named.SetCustomerUserId("device-1");
    named.LogEvent("af_ad_clicked", {{"user-id", "device-1"}, {"count", "3"}, {"ad_type", "interstital"}});
    TokenAttribution token(dir.path());
    ASSERT_TRUE(token.Start(settings.GetString("attribution.app_token"), {}));
    token.TrackEvent("abc123");
    token.TrackAdRevenue({TokenAttribution::kSourceAdMediation, 0.0123, "KRW", "Simulated", "unit-r", "reward"});
    CrashReporter crashes(dir.path());
    crashes.SetUserId("device-1");
    crashes.RecordCrash("test crash");
    // Runs whatever the services have queued before the files are read, so the secret search
    // covers its output too.
    platform::Dispatch::Drain();

    EXPECT_EQ(Lines(Analytics::kFileName).size(), 1u);
    const auto attribution = Lines(NamedEventAttribution::kFileName);
    // Three calls on each service make six lines: index 2 is the named event, 3 the start of the
    // token service and 5 its ad revenue.
    ASSERT_EQ(attribution.size(), 6u);  // both services share the file
    EXPECT_EQ(attribution[2]["params"], json::parse(R"([{"k":"user-id","t":"string","v":"device-1"},
        {"k":"count","t":"string","v":"3"},{"k":"ad_type","t":"string","v":"interstital"}])"));
    EXPECT_EQ(attribution[3]["params"][0]["v"], "sandbox");
    EXPECT_EQ(attribution[5]["service"], "token");
    EXPECT_EQ(attribution[5]["params"][0], json::parse(R"({"k":"revenue","t":"double","v":0.0123})"));
    EXPECT_EQ(Lines(CrashReporter::kCrashFileName).size(), 1u);

    // Walks the folder instead of a list of names, so a file added by a service later is searched
    // as well. Only the settings file is passed over, since it holds the keys by design.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename() == "settings.json") continue;
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        for (const auto& secret : {sdkKey, devKey, appToken}) {
            SCOPED_TRACE(entry.path().filename().string() + " / " + secret);
            EXPECT_EQ(text.str().find(secret), std::string::npos);
        }
    }
}

TEST_F(AnalyticsFiles, ConversionDataMarksOnlyTheFirstStartOfAnInstall) {
    std::vector<json> answers;
    auto listener = NamedEventAttribution::Listener{};
    listener.onConversionDataSuccess = [&](const std::string& text) { answers.push_back(json::parse(text)); };
    {
        NamedEventAttribution first(dir.path());
        // The refused start does not use up the first launch: the next start on this object is
        // still reported as the first.
        EXPECT_FALSE(first.Start("", "com.example.lumo", listener));  // no key: stays off
        ASSERT_TRUE(first.Start("dev", "com.example.lumo", listener));
        EXPECT_TRUE(answers.empty());
        // Drained inside the block, while the object that queued the answer still exists. The
        // block then destroys it, so the second object can learn of the install only from the
        // folder.
        platform::Dispatch::Drain();
    }
    // A day in milliseconds. Without the step, equal install times would prove nothing, because a
    // time taken anew would match too.
    platform::Clock::AdvanceTestNow(86'400'000);
    NamedEventAttribution second(dir.path());
    ASSERT_TRUE(second.Start("dev", "com.example.lumo", listener));
    platform::Dispatch::Drain();

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["is_first_launch"], true);
    EXPECT_EQ(answers[1]["is_first_launch"], false);
    EXPECT_EQ(answers[1]["install_time"], answers[0]["install_time"]);
    EXPECT_EQ(answers[0]["af_status"], "Organic");
}

TEST_F(AnalyticsFiles, CrashReporterKeepsTheUserIdAndRecentLogsWithEachCrash) {
    CrashReporter crashes(dir.path());
    ASSERT_TRUE(crashes.SetUserId("device-9"));
    for (size_t i = 0; i < CrashReporter::kMaxLogLines + 2; ++i) crashes.Log("line " + std::to_string(i));
    crashes.RecordCrash("boom");

    // The user id has a file of its own besides the copy stored with each crash.
    std::ifstream user(dir.path() / CrashReporter::kUserFileName);
    EXPECT_EQ(json::parse(user)["user_id"], "device-9");
    ASSERT_EQ(crashes.crashes().size(), 1u);
    const auto& crash = crashes.crashes()[0];
    EXPECT_EQ(crash.userId, "device-9");
    EXPECT_EQ(crash.message, "boom");
    ASSERT_EQ(crash.logs.size(), CrashReporter::kMaxLogLines);
    EXPECT_EQ(crash.logs.front(), "line 2");  // the oldest go first
    const auto lines = Lines(CrashReporter::kCrashFileName);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["user_id"], "device-9");
}
