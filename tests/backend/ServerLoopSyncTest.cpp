#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "backend/server/ServerLoop.h"

namespace {

using namespace std::chrono_literals;

// A loop whose store groups its commits: each round's answers wait for the
// round's sync, and a failed sync gives none of them.
TEST(ServerLoopSync, AnswersWaitForTheRoundsSyncAndAFailedOneGivesNone) {
    const struct {
        const char* what;
        bool synced;
    } cases[] = {{"the sync succeeds", true}, {"the sync fails", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend::ServerLoop loop;
        std::atomic<int> syncs{0};
        std::atomic<bool> answerSeenBeforeSync{false};
        std::atomic<bool> answered{false};
        loop.SetSync([&, synced = c.synced] {
            std::this_thread::sleep_for(20ms);  // the answer, if given early, is out by now
            if (answered) answerSeenBeforeSync = true;
            ++syncs;
            return synced;
        });
        std::thread runner([&] { loop.Run(); });
        const auto asked = std::chrono::steady_clock::now();
        const auto answer = loop.Ask<int>([](auto done) { done(7); }, 5s);
        answered = true;
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "answered at the round's end, not at the timeout";
        EXPECT_EQ(answer, c.synced ? std::optional<int>(7) : std::nullopt);
        EXPECT_FALSE(answerSeenBeforeSync);
        EXPECT_GE(syncs.load(), 1);
        loop.Stop();
        runner.join();
    }
}

}  // namespace
