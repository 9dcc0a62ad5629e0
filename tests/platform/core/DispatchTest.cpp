/*
 * Exercises a shared queue of calls: worker threads hand calls in with Post, and Drain runs them
 * on the thread that calls it and returns how many it took. The queue is static, so the fixture
 * empties it around each test. The tests check order per thread, calls posted from inside a call,
 * a call that throws, and posting while another thread drains.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"

using platform::Dispatch;

namespace {

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { Dispatch::Clear(); }
    void TearDown() override {
        Dispatch::Clear();
        // The logging test installs a sink that refers to its local vector, so the sink has to go
        // before a later log line reaches it.
        platform::log::SetSink({});
    }
};

TEST_F(DispatchTest, CallsPostedFromOtherThreadsRunOnTheDrainingThread) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> ran;  // touched only on the draining thread
    bool allOnMain = true;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 100; ++i)
                Dispatch::Post([&, w, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    // Packs thread and call number into one value: 2005 is call 5 of thread 2,
                    // split again below with / 1000 and % 1000.
                    ran.push_back(w * 1000 + i);
                });
        });
    // Joining first makes the count exact, 4 threads times 100 calls, and lets the plain variables
    // be read without a lock.
    for (auto& t : workers) t.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the drain";
    EXPECT_EQ(Dispatch::Pending(), 400u);
    EXPECT_EQ(Dispatch::Drain(), 400u);
    EXPECT_EQ(ran.size(), 400u);
    EXPECT_TRUE(allOnMain);
    // Each thread's calls keep their order.
    std::vector<int> last(4, -1);
    // The start value of -1 lets call number 0 pass the strict comparison.
    for (int v : ran) {
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
}

TEST_F(DispatchTest, CallsPostedWhileDrainingWaitForTheNextFrame) {
    int runs = 0;
    Dispatch::Post([&] {
        ++runs;
        Dispatch::Post([&] { ++runs; });
    });
    // The inner call arrives while the outer one runs, so this drain counts 1 and leaves the other
    // for the next.
    EXPECT_EQ(Dispatch::Drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Dispatch::Drain(), 1u);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Dispatch::Drain(), 0u);
}

TEST_F(DispatchTest, AThrowingCallIsLoggedAndTheRestStillRun) {
    std::vector<std::string> errors;
    platform::log::SetSink([&](platform::log::Level level, std::string_view text) {
        if (level == platform::log::Level::Error) errors.emplace_back(text);
    });
    bool after = false;
    Dispatch::Post([] { throw std::runtime_error("socket closed"); });
    Dispatch::Post([&] { after = true; });
    // The call that throws is counted too.
    EXPECT_EQ(Dispatch::Drain(), 2u);
    EXPECT_TRUE(after);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("socket closed"), std::string::npos);
}

TEST_F(DispatchTest, PostingDuringADrainFromAnotherThreadIsSafe) {
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    // A plain int is enough because the calls that raise it run inside Drain on this thread, while
    // posted is shared by both threads.
    int ran = 0;
    std::thread poster([&] {
        while (!stop) {
            Dispatch::Post([&] { ++ran; });
            ++posted;
        }
    });
    while (posted < 2000) Dispatch::Drain();
    stop = true;
    poster.join();
    // Picks up what was posted between the loop's last drain and the join; without it ran could
    // fall short of posted.
    Dispatch::Drain();
    EXPECT_EQ(ran, posted.load());
}

}  // namespace
