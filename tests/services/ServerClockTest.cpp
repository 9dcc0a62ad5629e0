// The server-corrected game clock in UTC-8 and the country look-up: the
// correction rule, and the world-time service through the web queue against
// a loopback server, on start-up and on resume.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "../platform/net/LoopbackServer.h"
#include "tests/services/StartedFacade.h"

namespace {

using TimeData = Vexa_AppHelper::TimeData;
using platform::DateTime;

constexpr int64_t kDeviceMillis = services_test::kStartMillis;

DateTime Pst(int64_t unixMillis) { return DateTime::FromUnixMillis(unixMillis).AddHours(-8); }

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::SetTestNow(kDeviceMillis);
        platform::Time::Reset();
    }
    void TearDown() override { platform::Clock::SetTestNow(std::nullopt); }
};

}  // namespace

TEST_F(ClockTest, DeviceWithinThirtySecondsOfTheServerKeepsItsOwnReading) {
    TimeData clock;
    EXPECT_FALSE(clock.isServerTime());
    EXPECT_EQ(clock.now().Ticks(), Pst(kDeviceMillis).Ticks());  // before any answer

    struct Case {
        const char* name;
        int64_t serverOffsetSeconds;  // server minus device
        bool deviceBase;
    };
    const Case cases[] = {
        {"server 29 s ahead", 29, true}, {"server 29 s behind", -29, true},
        {"server 30 s ahead", 30, false}, {"server 31 s ahead", 31, false},
        {"server 31 s behind", -31, false}, {"server a day ahead", 86400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimeData corrected;
        const int64_t server = kDeviceMillis / 1000 + c.serverOffsetSeconds;
        ASSERT_TRUE(corrected.SetServerTime(std::to_string(server)));
        EXPECT_TRUE(corrected.isServerTime());
        EXPECT_EQ(corrected.now().Ticks(), Pst(c.deviceBase ? kDeviceMillis : server * 1000).Ticks());
    }
}

TEST_F(ClockTest, CorrectedClockRunsOnRealTimeNotOnTheDeviceClock) {
    TimeData clock;
    ASSERT_TRUE(clock.SetServerTime(std::to_string(kDeviceMillis / 1000 + 3600)));
    const DateTime corrected = clock.now();
    platform::Clock::AdvanceTestNow(-7 * 24 * 3600 * 1000LL);  // the device clock is moved back a week
    EXPECT_EQ(clock.now(), corrected);
    platform::Time::BeginFrame(10.0f);  // ten seconds of real time pass
    EXPECT_EQ(clock.now(), corrected.AddSeconds(10));
}

TEST_F(ClockTest, TextThatIsNoNumberLeavesTheClockAsItWas) {
    TimeData clock;
    ASSERT_TRUE(clock.SetServerTime(std::to_string(kDeviceMillis / 1000 + 3600)));
    const DateTime before = clock.now();
    for (const char* text : {"", "soon", "12x", "nan", "inf", "1e400"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(clock.SetServerTime(text));
        EXPECT_TRUE(clock.isServerTime());
        EXPECT_EQ(clock.now(), before);
    }
    EXPECT_TRUE(clock.SetServerTime("1615766400.5"));  // a decimal number serves
}

namespace {

// A facade on a phone whose world-time and country services are a loopback
// server answering what the test sets.
class WorldTime : public services_test::StartedFacade {
protected:
    void SetUp() override {
        StartedFacade::SetUp();
        server.server.Get("/api/timezone/Etc/UTC", [this](const httplib::Request&, httplib::Response& r) {
            ++timeRequests;
            std::lock_guard lock(mutex);
            r.set_content(timeBody, "application/json");
        });
        server.server.Get("/api/v1/location/get-country", [this](const httplib::Request&, httplib::Response& r) {
            std::lock_guard lock(mutex);
            r.set_content(countryBody, "application/json");
        });
        server.Start();
        // Stopping a server before it listens leaves it listening for good.
        while (!server.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        StartedFacade::TearDown();
        server.Stop();
    }
    // A fresh facade, data folder and clock; the same server.
    void Restart() {
        StartedFacade::Restart();
        timeRequests = 0;
    }
    void Answer(std::string time, std::string country = R"({"country":"kr"})") {
        std::lock_guard lock(mutex);
        timeBody = std::move(time);
        countryBody = std::move(country);
    }
    Vexa_AppHelper& StartPhone() {
        auto settings = Configured("Android");
        settings.Url_WorldTime = server.Url("/api/timezone/Etc/UTC");
        settings.Url_IpCountry = server.Url("/api/v1/location/get-country");
        Vexa_AppHelper::Instance().SetWebQueueOptions({false});  // the loopback server is plain http
        return Start(settings);
    }
    // Frames until every request sent so far has been answered.
    void Settle(Vexa_AppHelper& helper) {
        ASSERT_TRUE(net_test::PumpUntil([&] {
            engine->RunFrames(1);
            return helper.webQueue().Count() == 0 && !helper.webQueue().InFlight();
        }));
    }

    net_test::LoopbackServer server;
    std::mutex mutex;
    std::string timeBody, countryBody;
    std::atomic<int> timeRequests{0};
};

}  // namespace

TEST_F(WorldTime, StartUpAsksOnceAndOnlyAUsableAnswerCorrectsTheClock) {
    const int64_t server = kDeviceMillis / 1000 + 7200;
    struct Case {
        const char* name;
        std::string body;
        bool corrects;
    };
    const Case cases[] = {
        {"unixtime", R"({"unixtime":)" + std::to_string(server) + "}", true},
        {"unixtime as text", R"({"unixtime":")" + std::to_string(server) + R"("})", true},
        {"not JSON", "<html>busy</html>", false},
        {"no unixtime", R"({"datetime":"2021-03-15T02:00:00"})", false},
        {"unixtime not a number", R"({"unixtime":"soon"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Answer(c.body);
        auto& helper = StartPhone();
        Settle(helper);
        EXPECT_EQ(timeRequests.load(), 1);
        EXPECT_EQ(helper.Time_PST.isServerTime(), c.corrects);
        if (c.corrects) {
            const double drift = (helper.Time_PST.now() - Pst(server * 1000)).TotalSeconds();
            EXPECT_GE(drift, 0.0);
            EXPECT_LT(drift, 5.0);  // the frames the answer took
        }
        // The queue goes on serving whatever the answer was.
        helper.CheckCountryIP();
        Settle(helper);
        EXPECT_EQ(helper.CountryCode(), "kr");
    }
}

TEST_F(WorldTime, ResumeAfterMoreThanThreeMinutesAsksAgain) {
    Answer(R"({"unixtime":)" + std::to_string(kDeviceMillis / 1000 + 7200) + "}");
    auto& helper = StartPhone();
    Settle(helper);
    ASSERT_TRUE(helper.Time_PST.isServerTime());

    struct Case {
        const char* name;
        float pauseSeconds;
        bool asks;
    };
    const Case cases[] = {{"179 s", 179.0f, false}, {"181 s", 181.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = timeRequests.load();
        engine->SendApplicationPause(true);
        platform::Time::BeginFrame(c.pauseSeconds);  // real time runs on in the background
        engine->SendApplicationPause(false);
        EXPECT_EQ(helper.Time_PST.isServerTime(), !c.asks);  // device-based until the answer
        Settle(helper);
        EXPECT_EQ(timeRequests.load(), before + (c.asks ? 1 : 0));
        EXPECT_TRUE(helper.Time_PST.isServerTime());
    }

    // A resume while the clock is device-based always asks.
    Answer("not json");
    engine->SendApplicationPause(true);
    platform::Time::BeginFrame(200.0f);
    engine->SendApplicationPause(false);
    Settle(helper);
    EXPECT_FALSE(helper.Time_PST.isServerTime());
    const int before = timeRequests.load();
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    Settle(helper);
    EXPECT_EQ(timeRequests.load(), before + 1);
}
