/*
 * Drives HttpClient against a real HTTP server on the loopback interface and checks the URL
 * helpers beside it. Handlers run on the server's threads, while answers reach the test thread
 * through the Dispatch queue, so a callback runs only when a test pumps that queue. The fixture
 * registers the handlers, starts the server, and undoes this in TearDown. Tests steer timing with
 * shared state: `hits` shows that a request has arrived, `gate` holds a slow answer back, and the
 * `together` members make requests wait for one another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

#include "LoopbackServer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpsPolicy.h"
#include "platform/net/UrlEncoding.h"

using namespace platform::net;
using net_test::Gate;
using net_test::LoopbackServer;
using net_test::PumpFor;
using net_test::PumpUntil;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue is shared by the whole process, so callbacks left by an earlier test are
        // dropped here and again in TearDown.
        platform::Dispatch::Clear();
        loopback.server.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            res.set_content("hi " + req.get_header_value("X-Player") + " " + req.get_header_value("X-Client"),
                            "text/plain");
        });
        loopback.server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
        });
        loopback.server.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        loopback.server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the wait, so a test can tell that the request is inside the server
            // while its answer is still held.
            ++hits;
            gate.Wait();
            res.set_content("late", "text/plain");
        });
        loopback.server.Get("/together/(\\d+)", [this](const httplib::Request& req, httplib::Response& res) {
            // Answers 200 only once all requests are in the server at the same time.
            std::unique_lock lock(togetherMutex);
            ++togetherArrived;
            togetherChanged.notify_all();
            // wait_for releases the lock while it waits, which lets the other handlers in to count
            // themselves. The fourth arrival satisfies the condition for all. A client sending one
            // request at a time would leave the first waiting for 10 s and get 500.
            const bool together = togetherChanged.wait_for(lock, std::chrono::seconds(10),
                                                           [this] { return togetherArrived >= kTogether; });
            res.status = together ? 200 : 500;
            res.set_content(req.matches[1], "text/plain");
        });
        loopback.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100, 'x'), "text/plain");
        });
        loopback.Start();
    }
    void TearDown() override {
        // Must come before Stop, which joins the server thread: a handler still held by the gate
        // would delay that join until its own 10 s wait ran out.
        gate.Open();
        loopback.Stop();
        platform::Dispatch::Clear();
    }

    // Sends and waits for the one callback.
    HttpResponse SendAndWait(HttpClient& client, HttpRequest request) {
        // Stays empty until the queue is pumped, which is how the check after Send catches a
        // callback made inside the call. If none arrives in time, the caller gets a failed
        // response with the error "no callback" instead of reading an empty optional.
        std::optional<HttpResponse> response;
        client.Send(std::move(request), [&](const HttpResponse& r) { response = r; });
        EXPECT_FALSE(response) << "called back inside the call";
        EXPECT_TRUE(PumpUntil([&] { return response.has_value(); }));
        return response.value_or(HttpResponse{0, "", "no callback", false});
    }

    static constexpr int kTogether = 4;
    std::mutex togetherMutex;
    std::condition_variable togetherChanged;
    // Guarded by togetherMutex, unlike `hits`, which handlers and tests touch without a lock and
    // is therefore atomic.
    int togetherArrived = 0;

    LoopbackServer loopback;
    Gate gate;
    std::atomic<int> hits{0};
};

TEST_F(HttpClientTest, GetAnswersStatusAndBodyAndSendsTheHeaders) {
    HttpClient client;
    HttpRequest request = HttpRequest::Get(loopback.Url("/hello"));
    request.headers = {{"X-Player", "u1"}, {"X-Client", "key-7"}};
    const HttpResponse response = SendAndWait(client, request);
    EXPECT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hi u1 key-7");
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, PostSendsTheFormUrlEncodedInTheOrderGiven) {
    HttpClient client;
    // z before a shows that fields are not sorted. The name is one character of three UTF-8 bytes,
    // each encoded by itself, and the empty value still keeps its "empty=".
    const Fields form = {{"z", "1"}, {"a", "x y&b=2"}, {"name", "\xED\x95\x9C"}, {"flag", "True"}, {"empty", ""}};
    const HttpResponse response = SendAndWait(client, HttpRequest::PostForm(loopback.Url("/form"), form));
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.body,
              "application/x-www-form-urlencoded\n"
              "z=1&a=x%20y%26b%3D2&name=%ED%95%9C&flag=True&empty=");
}

TEST_F(HttpClientTest, AStatusOtherThan2xxIsAnAnswerNotAnError) {
    HttpClient client;
    for (int status : {404, 500, 503}) {
        SCOPED_TRACE(status);
        const HttpResponse response = SendAndWait(client, HttpRequest::Get(loopback.Url("/status/" + std::to_string(status))));
        EXPECT_EQ(response.status, status);
        // The error text is kept for requests that got no usable answer, so here ok() is false
        // because of the status alone.
        EXPECT_EQ(response.error, "");
        EXPECT_EQ(response.body, "status body");
        EXPECT_FALSE(response.ok());
    }
}

TEST_F(HttpClientTest, ARequestPastItsTimeLimitFailsAsTimedOut) {
    HttpClient client;
    HttpRequest request = HttpRequest::Get(loopback.Url("/slow"));
    // The gate stays shut, and 0.2 s is far below its 10 s wait, so the client's limit is what
    // ends the request.
    request.timeoutSeconds = 0.2;
    const HttpResponse response = SendAndWait(client, request);
    EXPECT_TRUE(response.timedOut);
    EXPECT_NE(response.error, "");
    EXPECT_EQ(response.status, 0);
}

TEST_F(HttpClientTest, AnAbortedRequestNeverCallsBackAndOthersGoOn) {
    HttpClient client;
    bool abortedCalled = false;
    const auto id = client.Send(HttpRequest::Get(loopback.Url("/slow")), [&](const HttpResponse&) { abortedCalled = true; });
    ASSERT_TRUE(PumpUntil([&] { return hits == 1; })) << "the request reached the server";
    client.Abort(id);
    client.Abort(id + 100);  // unknown: ignored
    // The count drops at the Abort call itself, while the handler is still held in the server.
    EXPECT_EQ(client.InFlight(), 0u);
    gate.Open();
    // A full round trip after the gate opens, and then 50 ms more of pumping, give a wrong late
    // callback the time to show itself.
    const HttpResponse next = SendAndWait(client, HttpRequest::Get(loopback.Url("/hello")));
    EXPECT_TRUE(next.ok());
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(abortedCalled);
}

TEST_F(HttpClientTest, RequestsRunSideBySide) {
    HttpClient client;
    // Sized before sending, so the slots do not move while callbacks write to them. Each lambda
    // copies its own `i`; answers may come in any order, and the body check shows that they were
    // not mixed up.
    std::vector<std::optional<HttpResponse>> responses(kTogether);
    for (int i = 0; i < kTogether; ++i) {
        client.Send(HttpRequest::Get(loopback.Url("/together/" + std::to_string(i))),
                    [&responses, i](const HttpResponse& r) { responses[i] = r; });
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& r : responses)
            if (!r) return false;
        return true;
    }));
    for (int i = 0; i < kTogether; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(responses[i]->status, 200) << "the requests were not all in the server at once";
        EXPECT_EQ(responses[i]->body, std::to_string(i));
    }
}

TEST_F(HttpClientTest, FailuresBeforeAnyAnswerCarryAnErrorText) {
    const std::string deadUrl = "http://127.0.0.1:" + std::to_string(net_test::ClosedPort()) + "/hello";

    HttpClient client;
    // The strict client takes https only, with a limit of 32 << 20 = 33,554,432 bytes; the small
    // one allows plain http but just 10 bytes, against the 100 that /big sends.
    HttpClient strict(HttpClient::Options{true, 32u << 20});
    HttpClient small(HttpClient::Options{false, 10});
    HttpRequest badHeader = HttpRequest::Get(loopback.Url("/hello"));
    // The line break would otherwise end this header and start a second one, X-Admin, on the wire.
    badHeader.headers = {{"X-Player", "u1\r\nX-Admin: yes"}};
    struct Case {
        const char* name;
        HttpClient& client;
        HttpRequest request;
        // Where this is empty, find() matches at position 0, so such a case asks only for some
        // error text.
        std::string errorPart;
    };
    Case cases[] = {
        {"nothing listens", client, HttpRequest::Get(deadUrl), ""},
        {"plain http under https only", strict, HttpRequest::Get(loopback.Url("/hello")), "https"},
        {"line break in a header", client, badHeader, "header"},
        {"body over the limit", small, HttpRequest::Get(loopback.Url("/big")), "too large"},
        {"scheme curl must not use", client, HttpRequest::Get("file:///etc/hostname"), ""},
    };
    const int hitsBefore = hits;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse response = SendAndWait(c.client, c.request);
        EXPECT_NE(response.error, "");
        EXPECT_NE(response.error.find(c.errorPart), std::string::npos) << response.error;
        EXPECT_EQ(response.body, "");
        EXPECT_FALSE(response.ok());
    }
    // /big does reach the server, but its handler does not count, so the total holds for that case
    // too.
    EXPECT_EQ(hits, hitsBefore) << "refused requests never reach the server";
}

TEST_F(HttpClientTest, ADestroyedClientCallsNothingBack) {
    bool called = false;
    {
        HttpClient client;
        client.Send(HttpRequest::Get(loopback.Url("/slow")), [&](const HttpResponse&) { called = true; });
        client.Send(HttpRequest::Get(loopback.Url("/hello")), [&](const HttpResponse&) { called = true; });
        // Either request may be the one counted. What matters is that work is under way when the
        // client is destroyed at the end of this block, with the /slow answer still held.
        ASSERT_TRUE(PumpUntil([&] { return hits >= 1; }));
    }
    gate.Open();
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(called);
}

TEST(UrlEncoding, KeepsUnreservedCharactersAndEncodesEveryOtherByte) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"+&=?/#%", "%2B%26%3D%3F%2F%23%25"},
        {"\xED\x95\x9C", "%ED%95%9C"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UrlEncode(c.text), c.encoded);
    }
    // The repeated b stays twice and in its place; fields are a list, not a map.
    EXPECT_EQ(EncodeForm({{"b", "2"}, {"a", "1"}, {"b", "3"}}), "b=2&a=1&b=3");
    EXPECT_EQ(EncodeForm({}), "");
}

TEST(HttpsPolicy, OnlyTheHttpsSchemePasses) {
    EXPECT_TRUE(IsHttpsUrl("https://example.test/api"));
    EXPECT_TRUE(IsHttpsUrl("HTTPS://example.test"));
    EXPECT_FALSE(IsHttpsUrl("http://example.test"));
    EXPECT_FALSE(IsHttpsUrl("example.test"));
    // One slash is not enough, and the leading blank below is not trimmed; only the letter case of
    // the scheme is forgiven.
    EXPECT_FALSE(IsHttpsUrl("https:/example.test"));
    EXPECT_FALSE(IsHttpsUrl(" https://example.test"));
}

}  // namespace
