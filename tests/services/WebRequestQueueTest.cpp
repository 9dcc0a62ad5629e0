// The web request queue against a loopback server.

#include <gtest/gtest.h>

#include "../platform/net/LoopbackServer.h"
#include "services/WebRequestQueue.h"

using Vexa::WebRequestQueue;

namespace {

// Runs the queue against a local server with fixed routes. Requests only move on when Update is
// called, so a test decides how much frame time passes, while "/hang" holds its response until the
// gate opens.
struct QueueFixture : ::testing::Test {
    void SetUp() override {
        platform::Dispatch::Clear();
        server.server.Get("/json", [](const httplib::Request&, httplib::Response& r) {
            // The big number is 2^53 + 1, which a double can't hold: read as floating point it
            // would turn into 9007199254740992.
            r.set_content(R"({"big":9007199254740993,"frac":1.5})", "application/json");
        });
        server.server.Get("/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("hi", "text/plain"); });
        // Echoes the request body in quotes, which makes it a JSON string the callback can read
        // back.
        server.server.Post("/form", [](const httplib::Request& q, httplib::Response& r) { r.set_content("\"" + q.body + "\"", "application/json"); });
        server.server.Get("/hang", [this](const httplib::Request&, httplib::Response& r) { gate.Wait(); r.set_content("1", "text/plain"); });
        server.Start();
    }
    // The gate opens first so that a handler still held in "/hang" can return before the server is
    // stopped. The queue goes before the server it talks to.
    void TearDown() override { gate.Open(); queue.reset(); server.Stop(); platform::Dispatch::Clear(); }
    // One frame of `dt` seconds.
    bool PumpUntil(const std::function<bool()>& done, float dt = 0.0f) {
        // Every poll is one Update. With the default of 0 no frame time adds up, so waiting for a
        // real response can't run into the timeout.
        return net_test::PumpUntil([&] { queue->Update(dt); return done(); });
    }
    net_test::LoopbackServer server;
    net_test::Gate gate;
    std::unique_ptr<WebRequestQueue> queue = std::make_unique<WebRequestQueue>(WebRequestQueue::Options{false});
};

TEST_F(QueueFixture, SendsInOrderKeepsIntegersAndReportsNonJsonAsSuccess) {
    std::vector<std::string> order;
    nlohmann::json json;
    queue->NetRequestUrl(server.Url("/json"), std::nullopt, [&](bool ok, const nlohmann::json& v) { order.push_back(ok ? "json" : "fail"); json = v; });
    // An empty address is dropped without a callback, so "empty" must not appear and three answers
    // are expected from four calls.
    queue->NetRequestUrl("", std::nullopt, [&](bool, const nlohmann::json&) { order.push_back("empty"); });
    queue->NetRequestUrl(server.Url("/text"), std::nullopt, [&](bool ok, const nlohmann::json& v) { order.push_back(ok && v.is_null() ? "text" : "bad"); });
    queue->NetRequestUrl(server.Url("/form"), Vexa::FormData{{"z", true}, {"a", int64_t{15}}, {"m", std::string("x y")}},
                         [&](bool, const nlohmann::json& v) { order.push_back(v.get<std::string>()); });
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    // Form fields keep the order they were given in, not an alphabetical one. The boolean is
    // written "True" and the space becomes "%20".
    EXPECT_EQ(order, (std::vector<std::string>{"json", "text", "z=True&a=15&m=x%20y"}));
    EXPECT_TRUE(json["big"].is_number_integer());
    EXPECT_EQ(json["big"].get<int64_t>(), 9007199254740993LL);
    EXPECT_TRUE(json["frac"].is_number_float());
}

TEST_F(QueueFixture, TimesOutOnUnscaledFrameTimeThenSendsTheNext) {
    std::vector<std::string> got;
    queue->NetRequestUrl(server.Url("/hang"), std::nullopt, [&](bool ok, const nlohmann::json& v) { got.push_back(ok ? "ok" : v.get<std::string>()); });
    queue->NetRequestUrl(server.Url("/text"), std::nullopt, [&](bool ok, const nlohmann::json&) { got.push_back(ok ? "next" : "fail"); });
    queue->Update(0);  // sends
    // 1799 frames are just under 30 s, so nothing may have been reported yet; the next one
    // completes the 30 s. The Update(0) before the loop sends the request without using up any
    // time.
    for (int i = 0; i < 1799; ++i) queue->Update(1.0f / 60);
    EXPECT_TRUE(got.empty());
    queue->Update(1.0f / 60);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "NETWORK_TIMEOUT");
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1], "next");
}

TEST_F(QueueFixture, RetryAndClearFromInsideACallback) {
    // The total shows which callbacks ran: 1 for the first, 10 for the request it adds, 100 if
    // that one fails and 1000 for the entry that should be dropped. Only 1 + 10 = 11 is right.
    int calls = 0;
    queue->NetRequestUrl(server.Url("/text"), std::nullopt, [&](bool, const nlohmann::json&) {
        ++calls;
        queue->NetRequestRetry(false);  // drops the waiting entry
        queue->NetRequestUrl(server.Url("/json"), std::nullopt, [&](bool ok, const nlohmann::json&) { calls += ok ? 10 : 100; });
    });
    queue->NetRequestUrl(server.Url("/json"), std::nullopt, [&](bool, const nlohmann::json&) { calls += 1000; });
    queue->NetRequestRetry(true);  // while running: no second sender
    ASSERT_TRUE(PumpUntil([&] { return calls >= 11; }));
    // Gives a stray second send or the dropped entry time to answer, which would push the total
    // past 11.
    net_test::PumpFor(std::chrono::milliseconds(50));
    queue->Update(0);
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(queue->Count(), 0u);
}

TEST(WebRequestQueuePolicy, PlainHttpGoesOnlyToThisMachineAndSchemesDefaultToHttps) {
    platform::Dispatch::Clear();
    WebRequestQueue queue;
    EXPECT_EQ(queue.AddressOf("example.org/x"), "https://example.org/x");
    std::optional<bool> ok;
    nlohmann::json error;
    // The plain http address is refused with a failure whose JSON holds the reason. The ".invalid"
    // domain is reserved and never resolves.
    queue.NetRequestUrl("http://example.invalid/x", std::nullopt, [&](bool s, const nlohmann::json& v) {
        ok = s;
        error = v;
    });
    ASSERT_TRUE(net_test::PumpUntil([&] { queue.Update(0); return ok.has_value(); }));
    EXPECT_FALSE(*ok);
    EXPECT_NE(error.dump().find("not an https URL"), std::string::npos) << error.dump();

    net_test::LoopbackServer server;
    server.server.Delete("/gone", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"resultCode":0})", "application/json");
    });
    server.Start();
    std::optional<bool> deleted;
    Vexa::NetRequestUrlData data(server.Url("/gone"), std::nullopt, [&](bool s, const nlohmann::json&) { deleted = s; });
    // The constructor takes only address, form and callback, so the method is set before the
    // request is moved into the queue.
    data.method = Vexa::NetMethod::Delete;
    queue.NetRequestUrl(std::move(data));
    ASSERT_TRUE(net_test::PumpUntil([&] { queue.Update(0); return deleted.has_value(); }));
    EXPECT_TRUE(*deleted);  // plain http to this machine, sent as DELETE (the server knows no GET there)
    platform::Dispatch::Clear();
}

}  // namespace
